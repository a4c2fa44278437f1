    return ns
  }

  // Pages see the namespaces in this order, whichever order they were built in. Every
  // namespace that a module of the bundle defines is listed here: the names are known before
  // the modules run.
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

  // window.__KESTU__ is a proxy of `api`, the object a page sees through it. `api` holds the
  // namespaces' names in their order from the start, with a placeholder under each until the
  // modules have run. The first operation that could show a namespace or change one runs the
  // modules, puts each namespace in its place and removes every trap, so that from then on
  // the proxy hands each operation to `api` as it is. Until then, listing the names, asking
  // whether one is there and defining a member of another name (the opener plugin's, just
  // after this script) go to `api` without running them. `api` is a plain extensible object
  // whose every operation succeeds, so a trap that answers one changes no outcome and raises
  // no error of its own; the namespaces are the frozen objects the modules make, unproxied.
  const placeholder = Object.freeze({})
  const api = {}
  for (const name of NAMESPACE_ORDER) {
    api[name] = placeholder
  }

  const handler = {
    get: materializing('get'),
    set: materializing('set'),
    getOwnPropertyDescriptor: materializing('getOwnPropertyDescriptor'),
    deleteProperty: materializing('deleteProperty'),
    preventExtensions: materializing('preventExtensions'),
    defineProperty(target, key, descriptor) {
      if (holdsPlaceholder(key)) {
        materialize()
      }
      return Reflect.defineProperty(target, key, descriptor)
    }
  }

  function holdsPlaceholder(name) {
    const descriptor = Object.getOwnPropertyDescriptor(api, name)
    return descriptor !== undefined && descriptor.value === placeholder
  }

  function materialize() {
    for (const trap of Reflect.ownKeys(handler)) {
      delete handler[trap]
    }
    const built = build()
    for (const name of NAMESPACE_ORDER) {
      api[name] = built[name]
    }
  }

  function materializing(trap) {
    return (target, ...args) => {
      materialize()
      return Reflect[trap](target, ...args)
    }
  }

  // Not frozen: plugins add their own members (opener) after this script.
  Object.defineProperty(window, '__KESTU__', { value: new Proxy(api, handler), enumerable: true })
})();
