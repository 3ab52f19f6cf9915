// The gamepad test page: loaded before page.js, a standard gamepad that the test presses
// through window.kelmoPad(button, down).
(function () {
  'use strict';
  var pad = { id: 'Kelmo test pad', index: 0, connected: true, mapping: 'standard',
    timestamp: 1, axes: [0, 0, 0, 0], buttons: [] };
  for (var b = 0; b < 17; ++b) pad.buttons.push({ pressed: false, touched: false, value: 0 });
  navigator.getGamepads = function () { return [pad]; };
  window.kelmoPad = function (button, down) {
    pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
    pad.timestamp += 1;
  };
})();
