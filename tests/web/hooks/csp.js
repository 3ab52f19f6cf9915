// The test page of every engine: loaded before page.js, it keeps what the browser reports
// against the page's Content-Security-Policy in window.kelmoCspViolations, for engines
// whose driver hands the test no console (fill_test.py).
(function () {
  'use strict';
  window.kelmoCspViolations = [];
  document.addEventListener('securitypolicyviolation', function (e) {
    window.kelmoCspViolations.push(e.violatedDirective + ' ' + (e.blockedURI || '') + ' ' + (e.sourceFile || '') + ':' +
        (e.lineNumber || 0));
  });
})();
