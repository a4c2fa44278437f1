// The IPC sender: POSTs each message to the ipc scheme, and after the first
// failed request falls back to the web view's script-message channel for the
// rest of the page's life. Fetches of parked channel values go over the scheme
// only.
;(function () {
  const processIpcMessage = __RAW_process_ipc_message_fn__
  const osName = __TEMPLATE_os_name__
  const fetchChannelDataCommand = __TEMPLATE_fetch_channel_data_command__
  // Kept in this closure only: a page script that can reach the key could
  // forge calls from a frame that never received these scripts.
  const invokeKey = __TEMPLATE_invoke_key__
  // This document's own bridge object, read once: `window` is the browsing context's, and once
  // a new document has committed it leads there, while answers to this document's requests may
  // still come in. They must reach this document's callbacks, never the next document's.
  const internals = window.__KESTU_INTERNALS__
  // Made anew for each document and kept in this closure too. Large answers parked for this
  // document's calls go only to calls that present it, so the next document of the web view,
  // whose first requests may be counted for this one, cannot fetch them.
  // 32 hex digits. A random UUID where the page may make one (a secure context) needs no typed
  // array, which the engine would otherwise set up for every page at load.
  const pageToken = window.crypto.randomUUID
    ? window.crypto.randomUUID().replaceAll('-', '')
    : Array.from(window.crypto.getRandomValues(new Uint8Array(16)), (byte) =>
        byte.toString(16).padStart(2, '0')
      ).join('')
  // Android has no usable custom-scheme POST; everywhere else the scheme is tried first.
  const schemeFirst = osName !== 'android'
  let customProtocolIpcFailed = false

  function readBody(response) {
    const contentType = (response.headers.get('Content-Type') || '').split(',')[0]
    switch (contentType) {
      case 'application/json':
        return response.json()
      case 'text/plain':
        return response.text()
      default:
        return response.arrayBuffer()
    }
  }

  function sendOverScheme(message) {
    const { cmd, callback, error, payload, options } = message
    const { contentType, data } = processIpcMessage(payload)
    // A literal unless the caller gave headers of its own, which the protocol's then replace:
    // a Headers object built and set four times through the bindings was a measurable part of
    // a call's cost in the page.
    let headers = {
      'Content-Type': contentType,
      'Kestu-Callback': callback,
      'Kestu-Error': error,
      'Kestu-Invoke-Key': invokeKey,
      'Kestu-Page-Token': pageToken
    }
    if (options && options.headers) {
      const merged = new Headers(options.headers)
      for (const name of Object.keys(headers)) {
        merged.set(name, headers[name])
      }
      headers = merged
    }
    const url = internals.convertFileSrc(cmd, 'ipc')
    fetch(url, { method: 'POST', body: data, headers }).then(
      (response) => {
        // The native side released the call without an answer (a wrong invoke key, or a
        // command that gave none): nothing settles, and nothing is sent again.
        if (response.status === 204) {
          return
        }
        const target = response.headers.get('Kestu-Response') === 'ok' ? callback : error
        // Only a failed request switches transports: re-sending after the
        // command already ran would run it twice.
        readBody(response).then(
          (body) => internals.runCallback(target, body),
          (reason) => internals.runCallback(error, String(reason))
        )
      },
      (reason) => {
        // A document that has been replaced has its requests cancelled, and nothing of it may
        // go out again: the posted message's answer would be run in the document shown now.
        if (window.__KESTU_INTERNALS__ !== internals) {
          return
        }
        // A value parked for this page is never asked for over postMessage: that answer is a
        // script, and one sent while this document is being replaced runs in the next.
        if (cmd === fetchChannelDataCommand) {
          internals.runCallback(error, String(reason))
          return
        }
        if (!customProtocolIpcFailed) {
          console.warn('IPC custom protocol failed, Kestu will now use the postMessage interface instead', reason)
          customProtocolIpcFailed = true
        }
        sendIpcMessage(message)
      }
    )
  }

  // The caller's headers as a plain object, as the posted text carries them, with the page
  // token, which no header of the caller's replaces.
  function postedHeaders(given) {
    const entries =
      given instanceof Headers || Array.isArray(given) ? [...new Headers(given)] : Object.entries(given || {})
    const headers = {}
    for (const [name, value] of entries) {
      if (name.toLowerCase() !== 'kestu-page-token') {
        headers[name] = value
      }
    }
    headers['Kestu-Page-Token'] = pageToken
    return headers
  }

  // The posted text's constant parts when the caller gave no options, written as
  // JSON.stringify writes the general form below: building and walking a second message
  // object was a measurable part of a postMessage call in the page.
  const postedKey = JSON.stringify(invokeKey)
  const postedOptionsHead = '{"headers":{"Kestu-Page-Token":' + JSON.stringify(pageToken) + '},"customProtocolIpcBlocked":'

  function sendOverMessageChannel(message) {
    const { cmd, callback, error, payload, options } = message
    if (options == null && typeof cmd === 'string') {
      const body = processIpcMessage(payload)
      // Bytes and values JSON has no text for take the general form.
      if (body.contentType === 'application/json' && typeof body.data === 'string') {
        window.ipc.postMessage(
          '{"cmd":' + JSON.stringify(cmd) + ',"callback":' + callback + ',"error":' + error + ',"options":' +
            postedOptionsHead + customProtocolIpcFailed + '},"payload":' + body.data + ',"__KESTU_INVOKE_KEY__":' +
            postedKey + '}'
        )
        return
      }
    }
    const { data } = processIpcMessage({
      cmd,
      callback,
      error,
      options: {
        ...options,
        headers: postedHeaders(options && options.headers),
        customProtocolIpcBlocked: customProtocolIpcFailed
      },
      payload,
      __KESTU_INVOKE_KEY__: invokeKey
    })
    window.ipc.postMessage(data)
  }

  function sendIpcMessage(message) {
    if (message.cmd === fetchChannelDataCommand || (!customProtocolIpcFailed && schemeFirst)) {
      sendOverScheme(message)
    } else {
      sendOverMessageChannel(message)
    }
  }

  Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage })
})();
