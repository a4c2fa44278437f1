// The event plugin's page half: forgetting a listener's callback, before the
// unlisten command removes the native record.
Object.defineProperty(window, '__KESTU_EVENT_PLUGIN_INTERNALS__', {
  value: Object.freeze({
    unregisterListener(event, eventId) {
      const registry = window[__TEMPLATE_listeners_object_name__]
      const listeners = registry && registry[event]
      const listener = listeners && listeners[eventId]
      if (listener) {
        window.__KESTU_INTERNALS__.unregisterCallback(listener.handlerId)
      }
    }
  })
})
