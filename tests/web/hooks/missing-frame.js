// The missing-image test page: loaded before page.js, it takes Bitmap/FieldFrame.png out of
// the game's files once they are loaded, just before the game starts. It sees the Module
// that page.js sets up by standing in for window.Module, and wraps its start-up callback.
(function () {
  'use strict';
  var module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: function () { return module; },
    set: function (value) {
      if (value && value !== module && typeof value.onRuntimeInitialized === 'function') {
        var ready = value.onRuntimeInitialized;
        value.onRuntimeInitialized = function () {
          value.FS_unlink('/Bitmap/FieldFrame.png');
          ready();
        };
      }
      module = value;
    }
  });
})();
