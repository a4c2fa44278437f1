// Runs first in every top frame: marks the page as a Kestu page and creates the
// bridge object that every later script hangs its members on.
;(function () {
  Object.defineProperty(window, 'isKestu', { value: true, enumerable: true })
  if (!('__KESTU_INTERNALS__' in window)) {
    Object.defineProperty(window, '__KESTU_INTERNALS__', { value: { plugins: {} } })
  }
})();
