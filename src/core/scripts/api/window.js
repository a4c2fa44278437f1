  // window: the page's window. So far its label, closing, and the close-request decision;
  // the rest of the window commands join it.
  class CloseRequestedEvent {
    #prevented = false

    constructor(event) {
      this.event = event.event
      this.id = event.id
    }

    preventDefault() {
      this.#prevented = true
    }

    isPreventDefault() {
      return this.#prevented
    }
  }

  class Window {
    constructor(label) {
      this.label = label
    }

    async close() {
      return invoke('plugin:window|close', { label: this.label })
    }

    async destroy() {
      return invoke('plugin:window|destroy', { label: this.label })
    }

    async listen(event, handler) {
      return ns.event.listen(event, handler, { target: { kind: 'Window', label: this.label } })
    }

    // While a page listens, closing the window is its decision: the window is destroyed once
    // the handler has run, unless the handler called preventDefault().
    async onCloseRequested(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event)
        await handler(request)
        if (!request.isPreventDefault()) {
          await this.destroy()
        }
      })
    }
  }

  function getCurrentWindow() {
    return new Window(window.__KESTU_INTERNALS__.metadata.currentWindow.label)
  }

  ns.window = Object.freeze({ CloseRequestedEvent, Window, getCurrentWindow })
