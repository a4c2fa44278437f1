// Notification.requestPermission() answers at once and asks nobody: the service's origin holds
// the notification permission from the start, and every other origin is refused. WebKit shows
// the native question only during a user gesture and answers "denied" otherwise, even where
// Notification.permission already reads "granted", and many chat pages give up on "denied".
;(function () {
  if (typeof Notification !== 'function') return
  const answer = location.origin === __TEMPLATE_origin__ ? 'granted' : 'denied'
  function requestPermission(callback) {
    const settled = Promise.resolve(answer)
    // The older form hands the answer to a callback as well.
    if (typeof callback === 'function') settled.then(callback)
    return settled
  }
  Object.defineProperty(Notification, 'requestPermission', {
    value: requestPermission,
    writable: true,
    configurable: true,
    enumerable: true
  })
})()
