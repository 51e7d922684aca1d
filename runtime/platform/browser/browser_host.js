// The page's side of the browser platform (an emscripten JavaScript library): each
// request goes to the host object the page passes to the module as Module.circleHost:
//   readInput(view)        fills the Uint8Array view with the next bytes of circle.in,
//                          returns how many (0 at its end)
//   createOutput()         circle.out is created, empty
//   write(target, bytes)   bytes (a Uint8Array copy) go to target: 1 standard output,
//                          2 circle.out, 3 the error message
mergeInto(LibraryManager.library, {
  CircleHostReadInput: function (bytes, count) {
    return Module['circleHost']['readInput'](HEAPU8.subarray(bytes, bytes + count));
  },
  CircleHostCreateOutput: function () {
    Module['circleHost']['createOutput']();
  },
  CircleHostWrite: function (target, bytes, count) {
    Module['circleHost']['write'](target, HEAPU8.slice(bytes, bytes + count));
  },
});
