;(function () {
  // This document's bridge object: after a new document commits, `window` leads to that one's.
  const internals = window.__KESTU_INTERNALS__
  // Read once: a page must not be able to switch patterns after start-up.
  const pattern = internals.__KESTU_PATTERN__.pattern
  // Only the isolation pattern, which this build does not offer, would use it.
  const isolationOrigin = __TEMPLATE_isolation_origin__

  let ipc
  if (pattern === 'brownfield') {
    ipc = (message) => internals.postMessage(message)
  } else {
    ipc = (message) => {
      const reason = `the application pattern "${pattern}" is not supported (isolation origin "${isolationOrigin}")`
      console.error(reason)
      internals.runCallback(message.error, reason)
    }
  }
  Object.defineProperty(internals, 'ipc', { value: Object.freeze(ipc) })
})();
