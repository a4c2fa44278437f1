// Calls on a WebKitGTK built without WebRTC: `RTCPeerConnection` is missing, and a chat page's
// call ends in an error the person never sees. In the service's top frame only, this stands in
// for the constructor: it tells the client (through the event its relay in another world
// listens for) and then throws what the page would have met without it.
;(function () {
  if (location.origin !== __TEMPLATE_origin__ || typeof window.RTCPeerConnection !== 'undefined') return
  const started = __TEMPLATE_event__
  function RTCPeerConnection() {
    document.dispatchEvent(new CustomEvent(started))
    throw new ReferenceError("Can't find variable: RTCPeerConnection")
  }
  Object.defineProperty(window, 'RTCPeerConnection', {
    value: RTCPeerConnection,
    writable: true,
    configurable: true,
    enumerable: false,
  })
})()
