// Files dropped on the service's page reach its drop listeners, as in other browsers.
// WebKitGTK gives web content no file list on a drop, only a URI list whose text it hides. In
// a script world of its own, this holds such a drop before any page listener sees it, asks
// the native side for the files that this drop delivered, and gives the drop again at the same
// target with them. The page's world sees neither this script nor its message handler.
;(function () {
  if (location.origin !== __TEMPLATE_origin__) return
  const handler = window.webkit.messageHandlers[__TEMPLATE_handler__]

  function isFileDrop(event) {
    const data = event.dataTransfer
    if (!event.isTrusted || !data || data.files.length > 0) return false
    return [...data.types].includes('text/uri-list') && data.getData('text/uri-list') === ''
  }

  // A file field takes a dropped file by itself.
  function isFileField(node) {
    return node instanceof HTMLInputElement && node.type === 'file'
  }

  function bytesOf(base64) {
    const text = atob(base64)
    const bytes = new Uint8Array(text.length)
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i)
    return bytes
  }

  async function droppedFiles() {
    try {
      return JSON.parse(await handler.postMessage('files'))
    } catch (e) {
      return []
    }
  }

  window.addEventListener(
    'drop',
    (event) => {
      const target = event.composedPath()[0] || event.target
      if (isFileField(target) || !isFileDrop(event)) return
      event.stopImmediatePropagation()
      event.preventDefault()
      const init = {
        bubbles: true,
        cancelable: true,
        composed: true,
        clientX: event.clientX,
        clientY: event.clientY,
        screenX: event.screenX,
        screenY: event.screenY,
        ctrlKey: event.ctrlKey,
        shiftKey: event.shiftKey,
        altKey: event.altKey,
        metaKey: event.metaKey,
        button: event.button,
        buttons: event.buttons,
      }
      const effects = { dropEffect: event.dataTransfer.dropEffect, effectAllowed: event.dataTransfer.effectAllowed }
      droppedFiles().then((files) => {
        const data = new DataTransfer()
        for (const f of files) data.items.add(new File([bytesOf(f.data)], f.name, { type: f.type }))
        try {
          data.effectAllowed = effects.effectAllowed
          data.dropEffect = effects.dropEffect
        } catch (e) {}
        target.dispatchEvent(new DragEvent('drop', { ...init, dataTransfer: data }))
      })
    },
    true,
  )
})()
