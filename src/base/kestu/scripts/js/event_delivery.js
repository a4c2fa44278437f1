// The entry point of event deliveries. The native side calls this function with a list of
// deliveries in the order they were emitted, each [event, payload, ids] with the ids of this
// page's listeners that should hear the event; a burst of events comes as one list. Nothing
// around the call runs what comes after an exception, so a listener that throws is kept from
// costing the listeners and the events after it theirs. Called as (eventData, ids), it delivers
// that one event.
;(function () {
  const functionName = __TEMPLATE_listeners_function_name__
  const listenersObjectName = __TEMPLATE_listeners_object_name__

  function deliver(eventData, ids) {
    const registry = window[listenersObjectName]
    const listeners = registry && registry[eventData.event]
    if (!listeners) {
      return
    }
    for (const id of ids) {
      const listener = listeners[id]
      if (listener) {
        eventData.id = id
        try {
          window.__KESTU_INTERNALS__.runCallback(listener.handlerId, eventData)
        } catch (e) {
          console.error(e)
        }
      }
    }
  }

  Object.defineProperty(window, functionName, {
    value: (deliveries, ids) => {
      if (ids !== undefined) {
        return deliver(deliveries, ids)
      }
      for (let i = 0; i < deliveries.length; i++) {
        const delivery = deliveries[i]
        try {
          deliver({ event: delivery[0], payload: delivery[1] }, delivery[2])
        } catch (e) {
          console.error(e)
        }
      }
    }
  })
})();
