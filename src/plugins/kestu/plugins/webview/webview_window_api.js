  // webviewWindow: a window created together with its web view, under one label. It answers
  // both the window methods and the web-view methods; where both have a method of one name,
  // the window's is taken, since the web view fills the window. Its own listeners aim at the
  // WebviewWindow target, which reaches the window's events and the web view's alike.
  class WebviewWindow {
    constructor(label, options = {}) {
      this.label = label
      if (!options.skip) {
        const { skip, ...rest } = options
        if (rest.parent !== undefined && rest.parent !== null && typeof rest.parent !== 'string') {
          rest.parent = rest.parent.label
        }
        announceCreation(webviewCommand('create_webview_window', { options: { ...rest, label } }), {
          kind: 'WebviewWindow',
          label
        })
      }
    }

    static async getByLabel(label) {
      return (await getAllWebviewWindows()).find((w) => w.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWebviewWindow()
    }

    static async getAll() {
      return getAllWebviewWindows()
    }

    async listen(event, handler) {
      return ns.event.listen(event, handler, { target: { kind: 'WebviewWindow', label: this.label } })
    }

    async once(event, handler) {
      return ns.event.once(event, handler, { target: { kind: 'WebviewWindow', label: this.label } })
    }
  }

  // Whatever the two classes offer now or later, without a list kept here.
  for (const source of [ns.window.Window, ns.webview.Webview]) {
    for (const name of Object.getOwnPropertyNames(source.prototype)) {
      if (name === 'constructor' || Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) {
        continue
      }
      Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(source.prototype, name))
    }
  }

  // The web views that share their window's label: each is its window's content.
  async function getAllWebviewWindows() {
    const refs = await webviewCommand('get_all_webviews')
    return refs.filter((ref) => ref.windowLabel === ref.label).map((ref) => new WebviewWindow(ref.label, { skip: true }))
  }

  function getCurrentWebviewWindow() {
    return new WebviewWindow(internals.metadata.currentWebview.label, { skip: true })
  }

  ns.webviewWindow = Object.freeze({ WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow })
