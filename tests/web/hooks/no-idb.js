// The refused-storage test page: loaded before page.js, it makes IndexedDB refuse the page,
// as private windows and some cross-origin frames do: opening a database throws.
(function () {
  'use strict';
  var refuse = function () { throw new DOMException('The page may not keep anything here.', 'SecurityError'); };
  Object.defineProperty(window, 'indexedDB', { configurable: true, get: function () { return { open: refuse }; } });
})();
