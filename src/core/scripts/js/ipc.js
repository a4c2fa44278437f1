;(function () {
  // Read once: a page must not be able to switch patterns after start-up.
  const pattern = window.__KESTU_INTERNALS__.__KESTU_PATTERN__.pattern
  // Only the isolation pattern, which this build does not offer, would use it.
  const isolationOrigin = __TEMPLATE_isolation_origin__

  let ipc
  if (pattern === 'brownfield') {
    ipc = (message) => window.__KESTU_INTERNALS__.postMessage(message)
  } else {
    ipc = (message) => {
      const reason = `the application pattern "${pattern}" is not supported (isolation origin "${isolationOrigin}")`
      console.error(reason)
      window.__KESTU_INTERNALS__.runCallback(message.error, reason)
    }
  }
  Object.defineProperty(window.__KESTU_INTERNALS__, 'ipc', { value: Object.freeze(ipc) })
})();
