// The callback registry and invoke: every answer from the native side comes
// back as a call of runCallback with the id the page registered.
;(function () {
  const osName = __TEMPLATE_os_name__
  const protocolScheme = __TEMPLATE_protocol_scheme__
  const internals = window.__KESTU_INTERNALS__
  const callbacks = new Map()

  // Ids are drawn in batches: one getRandomValues call per id was a measurable part of a call.
  // The batch is made at the first draw: the engine sets up its typed arrays only when a page
  // first makes one, and a page that never calls would carry them for nothing.
  let ids = null
  let idsLeft = 0
  function uid() {
    if (idsLeft === 0) {
      ids ??= new Uint32Array(64)
      window.crypto.getRandomValues(ids)
      idsLeft = ids.length
    }
    idsLeft -= 1
    return ids[idsLeft]
  }

  function registerCallback(callback) {
    let id = uid()
    // A repeated draw would silently replace a pending caller's callback.
    while (callbacks.has(id)) {
      id = uid()
    }
    callbacks.set(id, callback)
    return id
  }

  function transformCallback(callback, once = false) {
    const id = registerCallback((data) => {
      if (once) {
        unregisterCallback(id)
      }
      return callback && callback(data)
    })
    return id
  }

  function unregisterCallback(id) {
    callbacks.delete(id)
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id)
    if (callback) {
      callback(data)
    } else {
      console.warn(
        `[KESTU] Couldn't find callback id ${id}. This can happen when the page is reloaded while the native side is still working on an asynchronous call.`
      )
    }
  }

  function convertFileSrc(path, protocol = 'asset') {
    const encoded = encodeURIComponent(path)
    return osName === 'windows' || osName === 'android'
      ? `${protocolScheme}://${protocol}.localhost/${encoded}`
      : `${protocol}://localhost/${encoded}`
  }

  // Calls made before the IPC part has run wait here; with the scripts in
  // their normal order it never fills.
  const pending = []
  let polling = false

  function flushWhenReady() {
    if (polling) {
      return
    }
    polling = true
    const timer = setInterval(() => {
      if (!internals.ipc) {
        return
      }
      clearInterval(timer)
      polling = false
      for (const action of pending.splice(0)) {
        action()
      }
    }, 50)
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      // Whichever answer comes first retires both ids. Registered directly rather than through
      // transformCallback: its wrapper per id was a measurable part of a call in the page.
      const callback = registerCallback((result) => {
        unregisterCallback(callback)
        unregisterCallback(error)
        resolve(result)
      })
      const error = registerCallback((reason) => {
        unregisterCallback(callback)
        unregisterCallback(error)
        reject(reason)
      })
      const message = { cmd, callback, error, payload, options }
      if (internals.ipc) {
        internals.ipc(message)
      } else {
        pending.push(() => internals.ipc(message))
        flushWhenReady()
      }
    })
  }

  for (const [name, value] of Object.entries({
    convertFileSrc,
    transformCallback,
    unregisterCallback,
    runCallback,
    callbacks,
    invoke
  })) {
    Object.defineProperty(internals, name, { value })
  }
})();
