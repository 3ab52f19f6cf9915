// How the picture is shown on the page: the canvas's size, its backing store, and on a phone
// the part of the picture that play needs.
//
// The picture fills the largest rectangle of its shape that the room allows (the stage:
// what the line below, or the touch controls, leave). It stays crisp at any size: the game
// draws it sharp at the whole multiple at or just above the size shown, into the canvas's
// backing store (Module._kelmo_canvas_multiple, platform/web/page_canvas.h), and the
// browser's own smooth scaling brings it down to the canvas's CSS size, so every game pixel
// comes out the same size and an edge blurs over one screen pixel at most. At a whole
// multiple the backing store is the size shown, pixel for pixel. Below 1x (a short window,
// a phone's view) the picture is shown whole, smaller, with sharp pixels.
//
// With the touch controls, the room is small: the page shows only the part of the picture
// the game says play needs (Module.onKelmoView, platform/web/page_view.h), as large as the
// room allows. #view clips the canvas to that part; the canvas is the whole picture, moved
// and scaled under it. The game draws nothing outside that part.
//
// index.html loads it after touch.js and before page.js, which starts it.
(function () {
  'use strict';
  var stage = document.getElementById('stage');
  var view = document.getElementById('view');
  var canvas = document.getElementById('canvas');
  var touch = window.KelmoTouch;
  var module = null;
  var picture = null;   // the picture's size, from the game
  var wanted = null;    // the part of the picture play needs, from the game
  var state = null;     // what fit() chose, for the page's tests

  function fit() {
    if (!picture) return;
    var ratio = window.devicePixelRatio || 1;
    var touching = !!(touch && touch.shown());
    var part = touching && wanted ? wanted : { x: 0, y: 0, width: picture.width, height: picture.height };
    var room = stage.getBoundingClientRect();
    // Screen pixels a game pixel takes: the part fills the room, below 1x too (a short
    // window shows the whole picture smaller, as the desktop's window does).
    var scale = Math.min(room.width * ratio / part.width, room.height * ratio / part.height);
    if (!(scale > 0)) return; // no room at all (a hidden page)
    var whole = Math.abs(scale - Math.round(scale)) < 1e-6;
    if (whole) scale = Math.round(scale);
    var multiple = scale <= 1 ? 1 : Math.ceil(scale - 1e-6);
    // Whole screen pixels for the part shown, within the room.
    var css = scale / ratio;
    view.style.width = (Math.floor(part.width * scale + 1e-6) / ratio) + 'px';
    view.style.height = (Math.floor(part.height * scale + 1e-6) / ratio) + 'px';
    canvas.style.width = (picture.width * css) + 'px';
    canvas.style.height = (picture.height * css) + 'px';
    canvas.style.left = (-part.x * css) + 'px';
    canvas.style.top = (-part.y * css) + 'px';
    // The game keeps to the largest backing store it allows (page_canvas.h); beyond it the
    // browser scales up smoothly.
    if (module && typeof module._kelmo_canvas_multiple === 'function') multiple = module._kelmo_canvas_multiple(multiple);
    // Sharp pixels where the backing store is what is shown, and below 1x, where the
    // game's one-pixel strokes would blur away; the browser's smooth scaling between whole
    // multiples.
    canvas.classList.toggle('whole', (whole && multiple === scale) || scale < 1);
    state = { scale: scale, multiple: multiple, x: part.x, y: part.y, width: part.width, height: part.height };
  }

  // theModule is the game's Module, whose runtime is ready: the picture's size comes from the
  // game (Kit_PictureWidth x Kit_PictureHeight, page_size.h), and so does the view.
  function start(theModule) {
    module = theModule;
    // SDL's software renderer puts its whole picture into a 2D canvas each frame and draws
    // nothing else there: a canvas kept in memory (willReadFrequently) suits that. WebKitGTK
    // also scales only such a 2D canvas smoothly; one kept on the GPU it scales with nearest
    // neighbour, whatever image-rendering says. WebGL canvases it scales smoothly.
    var make = module.createContext;
    if (typeof make === 'function') {
      module.createContext = function (target, webgl) {
        if (!webgl) target.getContext('2d', { willReadFrequently: true });
        return make.apply(this, arguments);
      };
    }
    picture = { width: module._kelmo_picture_width(), height: module._kelmo_picture_height() };
    module.onKelmoView = function (scene, x, y, width, height, over) {
      wanted = { scene: scene, x: x, y: y, width: width, height: height, over: !!over };
      if (touch) touch.scene(scene, !!over);
      fit();
    };
    fit();
  }

  window.addEventListener('resize', fit);
  // The room can change without the window changing (controls shown, safe areas).
  if (window.ResizeObserver) new ResizeObserver(function () { fit(); }).observe(stage);

  window.KelmoFit = {
    start: start,
    fit: fit,
    // What the page shows now: the screen pixels a game pixel takes (scale), the backing
    // store's multiple, and the part of the picture shown (x, y, width, height).
    state: function () { return state; }
  };
})();
