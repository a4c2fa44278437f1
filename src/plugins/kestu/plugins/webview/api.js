  // webview: the web views of the application. A Webview is a label and the window that holds
  // it; every method sends the label to the web-view command set.
  const { PhysicalPosition: WebviewPhysicalPosition, PhysicalSize: WebviewPhysicalSize } = ns.dpi

  function webviewCommand(command, args) {
    return invoke('plugin:webview|' + command, args)
  }

  // Creation answers through events on the new object's own target, since a constructor
  // cannot hand back a promise: "kestu://created", or "kestu://error" with the reason.
  function announceCreation(promise, target) {
    promise
      .then(() => ns.event.emitTo(target, 'kestu://created'))
      .catch((error) => ns.event.emitTo(target, 'kestu://error', error))
  }

  function sizeValue(size) {
    return size instanceof ns.dpi.Size ? size : new ns.dpi.Size(size)
  }

  function positionValue(position) {
    return position instanceof ns.dpi.Position ? position : new ns.dpi.Position(position)
  }

  class Webview {
    constructor(window, label, options = {}) {
      this.window = window
      this.label = label
      if (!options.skip) {
        const { skip, ...rest } = options
        announceCreation(
          webviewCommand('create_webview', { windowLabel: window.label, options: { ...rest, label } }),
          { kind: 'Webview', label }
        )
      }
    }

    static async getByLabel(label) {
      return (await getAllWebviews()).find((w) => w.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWebview()
    }

    static async getAll() {
      return getAllWebviews()
    }

    async listen(event, handler) {
      return ns.event.listen(event, handler, { target: { kind: 'Webview', label: this.label } })
    }

    async once(event, handler) {
      return ns.event.once(event, handler, { target: { kind: 'Webview', label: this.label } })
    }

    async emit(event, payload) {
      return ns.event.emit(event, payload)
    }

    async emitTo(target, event, payload) {
      return ns.event.emitTo(target, event, payload)
    }

    async position() {
      const { x, y } = await webviewCommand('webview_position', { label: this.label })
      return new WebviewPhysicalPosition(x, y)
    }

    async size() {
      const { width, height } = await webviewCommand('webview_size', { label: this.label })
      return new WebviewPhysicalSize(width, height)
    }

    async close() {
      return webviewCommand('webview_close', { label: this.label })
    }

    async setSize(size) {
      return webviewCommand('set_webview_size', { label: this.label, value: sizeValue(size) })
    }

    async setPosition(position) {
      return webviewCommand('set_webview_position', { label: this.label, value: positionValue(position) })
    }

    async setFocus() {
      return webviewCommand('set_webview_focus', { label: this.label })
    }

    async setAutoResize(autoResize) {
      return webviewCommand('set_webview_auto_resize', { label: this.label, value: autoResize })
    }

    async hide() {
      return webviewCommand('webview_hide', { label: this.label })
    }

    async show() {
      return webviewCommand('webview_show', { label: this.label })
    }

    async setZoom(scaleFactor) {
      return webviewCommand('set_webview_zoom', { label: this.label, value: scaleFactor })
    }

    // `window`: a window object or its label.
    async reparent(window) {
      return webviewCommand('reparent', { label: this.label, window: typeof window === 'string' ? window : window.label })
    }

    async clearAllBrowsingData() {
      return webviewCommand('clear_all_browsing_data', { label: this.label })
    }

    // `color`: hex text, [r, g, b(, a)], {red, green, blue, alpha}, or null for the default.
    async setBackgroundColor(color) {
      return webviewCommand('set_webview_background_color', { label: this.label, value: color ?? null })
    }

    async internalToggleDevtools() {
      return webviewCommand('internal_toggle_devtools', { label: this.label })
    }
  }

  async function getAllWebviews() {
    const refs = await webviewCommand('get_all_webviews')
    return refs.map((ref) => new Webview(new ns.window.Window(ref.windowLabel, { skip: true }), ref.label, { skip: true }))
  }

  // From the page's own metadata: no call to the native side.
  function getCurrentWebview() {
    const metadata = internals.metadata
    return new Webview(ns.window.getCurrentWindow(), metadata.currentWebview.label, { skip: true })
  }

  ns.webview = Object.freeze({ Webview, getAllWebviews, getCurrentWebview })
