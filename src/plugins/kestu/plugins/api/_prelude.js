// The global API, window.__KESTU__. This file opens the one function that all
// namespace modules share, `build`; _epilogue.js closes it. Each module adds its
// namespace to `ns` and may use what earlier modules put in the shared scope.
//
// Most pages never touch the API, and what its modules make (some five hundred functions
// and classes with their prototypes, and the frozen tables) was most of the heap that the
// injected scripts left on every page, for the collector to walk again and again. So the
// modules run the first time a page reaches for a namespace; _epilogue.js shows how that
// stays out of the page's sight.
;(function () {
  'use strict'

  // This document's bridge, read at load as every injected script reads it.
  const internals = window.__KESTU_INTERNALS__

  // The modules keep their indentation in here, as if each stood on its own.
  function build() {
  const SERIALIZE_TO_IPC_FN = '__KESTU_TO_IPC_KEY__'
  const ns = Object.create(null)

  // Test doubles installed by the mocks namespace. The bridge's own members
  // cannot be replaced, so every namespace reaches the bridge through the two
  // functions below, which honour these first.
  // `invoke` answers instead of the native side; `windows` holds the labels
  // given to mockWindows, for the window namespaces to list.
  const mockState = {
    invoke: null,
    convertFileSrc: null,
    windows: null
  }

  function invoke(cmd, args = {}, options) {
    if (mockState.invoke) {
      return mockState.invoke(cmd, args, options)
    }
    return internals.invoke(cmd, args, options)
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    if (mockState.convertFileSrc) {
      return mockState.convertFileSrc(filePath, protocol)
    }
    return internals.convertFileSrc(filePath, protocol)
  }

  // Bytes given as a typed array or buffer travel as a list of numbers; anything else as it is.
  function byteList(bytes) {
    if (bytes instanceof ArrayBuffer) return Array.from(new Uint8Array(bytes))
    if (ArrayBuffer.isView(bytes)) return Array.from(new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength))
    return bytes
  }

  function transformCallback(callback, once = false) {
    return internals.transformCallback(callback, once)
  }
