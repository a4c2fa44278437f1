// The entry point of event deliveries: the native side evaluates a call of this
// function with the event and the ids of this page's listeners that should hear it.
;(function () {
  const functionName = __TEMPLATE_listeners_function_name__
  const listenersObjectName = __TEMPLATE_listeners_object_name__

  Object.defineProperty(window, functionName, {
    value: (eventData, ids) => {
      const registry = window[listenersObjectName]
      const listeners = (registry && registry[eventData.event]) || []
      for (const id of ids) {
        const listener = listeners[id]
        if (listener) {
          eventData.id = id
          window.__KESTU_INTERNALS__.runCallback(listener.handlerId, eventData)
        }
      }
    }
  })
})();
