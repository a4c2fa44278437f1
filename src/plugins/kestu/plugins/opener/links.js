// Clicks on links meant for another window (target "_blank", or Ctrl or Shift held) go to the
// desktop's handler through the opener instead of replacing this page.
window.addEventListener('click', function (event) {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) {
    return
  }
  const link = event
    .composedPath()
    .find((el) => typeof el.tagName === 'string' && el.tagName.toUpperCase() === 'A')
  if (!link || !link.href) {
    return
  }
  if (!(link.target === '_blank' || event.ctrlKey || event.shiftKey)) {
    return
  }
  let url
  try {
    url = new URL(link.href)
  } catch (_) {
    return
  }
  if (['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) {
    event.preventDefault()
    window.__KESTU_INTERNALS__.invoke('plugin:opener|open_url', { url: url.toString() }).catch(function (error) {
      console.warn('the link could not be opened:', error)
    })
  }
})
