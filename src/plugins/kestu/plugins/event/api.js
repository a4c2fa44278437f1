  // event: listening to and emitting events through the event plugin.
  const KestuEvent = Object.freeze({
    WINDOW_RESIZED: 'kestu://resize',
    WINDOW_MOVED: 'kestu://move',
    WINDOW_CLOSE_REQUESTED: 'kestu://close-requested',
    WINDOW_DESTROYED: 'kestu://destroyed',
    WINDOW_FOCUS: 'kestu://focus',
    WINDOW_BLUR: 'kestu://blur',
    WINDOW_SCALE_FACTOR_CHANGED: 'kestu://scale-change',
    WINDOW_THEME_CHANGED: 'kestu://theme-changed',
    WINDOW_CREATED: 'kestu://window-created',
    WEBVIEW_CREATED: 'kestu://webview-created',
    DRAG_ENTER: 'kestu://drag-enter',
    DRAG_OVER: 'kestu://drag-over',
    DRAG_DROP: 'kestu://drag-drop',
    DRAG_LEAVE: 'kestu://drag-leave',
    SUSPENDED: 'kestu://suspended',
    RESUMED: 'kestu://resumed'
  })

  // A bare label means any window or web view of that name.
  function toEventTarget(target) {
    if (target === undefined || target === null) {
      return { kind: 'Any' }
    }
    return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target
  }

  async function unlistenEvent(event, eventId) {
    const eventPlugin = window.__KESTU_EVENT_PLUGIN_INTERNALS__
    if (eventPlugin) {
      eventPlugin.unregisterListener(event, eventId)
    }
    return invoke('plugin:event|unlisten', { event, eventId })
  }

  async function listen(event, handler, options = {}) {
    const eventId = await invoke('plugin:event|listen', {
      event,
      target: toEventTarget(options.target),
      handler: transformCallback(handler)
    })
    return async () => unlistenEvent(event, eventId)
  }

  async function once(event, handler, options = {}) {
    return listen(
      event,
      (eventData) => {
        unlistenEvent(event, eventData.id).catch(() => {})
        handler(eventData)
      },
      options
    )
  }

  async function emit(event, payload) {
    await invoke('plugin:event|emit', { event, payload })
  }

  async function emitTo(target, event, payload) {
    await invoke('plugin:event|emit_to', { target: toEventTarget(target), event, payload })
  }

  ns.event = Object.freeze({ KestuEvent, emit, emitTo, listen, once })
