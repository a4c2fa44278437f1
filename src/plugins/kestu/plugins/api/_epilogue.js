  // Pages see the namespaces in this order, whichever order they were built in.
  const NAMESPACE_ORDER = [
    'app',
    'core',
    'dpi',
    'event',
    'image',
    'menu',
    'mocks',
    'path',
    'tray',
    'webview',
    'webviewWindow',
    'window'
  ]
  const api = {}
  for (const name of NAMESPACE_ORDER) {
    if (name in ns) {
      api[name] = ns[name]
    }
  }
  // Not frozen: plugins add their own members (opener) after this script.
  Object.defineProperty(window, '__KESTU__', { value: api, enumerable: true })
})();
