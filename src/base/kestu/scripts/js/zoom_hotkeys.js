// Keyboard and Ctrl+wheel zoom for web views that ask for it.
;(function () {
  const osName = __TEMPLATE_os_name__
  const MIN_ZOOM = 0.2
  const MAX_ZOOM = 10
  const STEP = 0.2
  let zoomLevel = 1

  function setZoom(level) {
    // Rounded so that repeated steps give 1.2, 1.4 ... rather than float drift.
    const rounded = Math.round(level * 1e6) / 1e6
    zoomLevel = Math.min(Math.max(rounded, MIN_ZOOM), MAX_ZOOM)
    window.__KESTU_INTERNALS__.invoke('plugin:webview|set_webview_zoom', { value: zoomLevel })
  }

  function modifierHeld(event) {
    return osName === 'macos' ? event.metaKey : event.ctrlKey
  }

  window.addEventListener('keydown', (event) => {
    if (!modifierHeld(event)) {
      return
    }
    switch (event.key) {
      case '-':
        setZoom(zoomLevel - STEP)
        break
      case '=':
      case '+':
        setZoom(zoomLevel + STEP)
        break
      case '0':
        setZoom(1)
        break
      default:
        break
    }
  })

  window.addEventListener(
    'mousewheel',
    (event) => {
      if (!event.ctrlKey) {
        return
      }
      event.preventDefault()
      setZoom(event.deltaY < 0 ? zoomLevel + STEP : zoomLevel - STEP)
    },
    { passive: false }
  )
})();
