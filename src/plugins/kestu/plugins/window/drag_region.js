// The window plugin's page half: elements marked with data-kestu-drag-region move the window
// when pressed and toggle its maximized state when double-clicked.
const osName = __TEMPLATE_os_name__
const MARKER = 'data-kestu-drag-region'
const CLICKABLE_TAGS = ['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']
const CLICKABLE_ROLES = ['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']

function isClickable(element) {
  if (CLICKABLE_TAGS.includes(element.tagName)) return true
  if (element.hasAttribute('contenteditable') && element.getAttribute('contenteditable') !== 'false') return true
  if (element.hasAttribute('tabindex') && element.getAttribute('tabindex') !== '-1') return true
  return CLICKABLE_ROLES.includes(element.getAttribute('role'))
}

// Walks from the target up: an unmarked control ends the walk, "deep" covers everything
// below it, and "" / "true" count only where the press itself landed.
function isDragRegion(event) {
  const path = event.composedPath()
  for (let i = 0; i < path.length; i++) {
    const element = path[i]
    if (!(element instanceof HTMLElement)) continue
    const marker = element.getAttribute(MARKER)
    if (marker === null) {
      if (isClickable(element)) return false
      continue
    }
    if (marker === 'false') return false
    if (marker === 'deep') return true
    if (marker === '' || marker === 'true') return i === 0
  }
  return false
}

// Neither command is in every page's permissions; a refusal leaves the page as it was.
function windowCommand(command) {
  window.__KESTU_INTERNALS__.invoke('plugin:window|' + command).catch(() => {})
}

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) return
  // macOS toggles on the release of the second click instead (below).
  if (osName === 'macos' && event.detail === 2) return
  event.preventDefault()
  event.stopImmediatePropagation()
  windowCommand(event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging')
})

if (osName === 'macos') {
  let pressedAt = null
  document.addEventListener('mousedown', (event) => {
    if (event.detail === 2) pressedAt = [event.clientX, event.clientY]
  })
  document.addEventListener('mouseup', (event) => {
    const at = pressedAt
    pressedAt = null
    if (event.button !== 0 || event.detail !== 2 || !at) return
    if (at[0] === event.clientX && at[1] === event.clientY && isDragRegion(event)) {
      windowCommand('internal_toggle_maximize')
    }
  })
}
