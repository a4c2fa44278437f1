// The relay of service_calls.js: in a script world of its own, whose message handler the page
// cannot reach, it passes on that the service's top frame started a call WebRTC cannot carry.
// Only the top frame's own document hears the event: a frame of another origin has a document
// of its own, and no relay.
;(function () {
  if (location.origin !== __TEMPLATE_origin__) return
  const handler = window.webkit.messageHandlers[__TEMPLATE_handler__]
  document.addEventListener(__TEMPLATE_event__, () => handler.postMessage('call'))
})()
