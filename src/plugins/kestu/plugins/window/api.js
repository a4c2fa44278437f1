  // window: windows, their monitors and the pointer. Every Window method sends the window's
  // label as `label` and its argument, if any, as `value`.
  // The dpi classes (LogicalSize, PhysicalPosition, ...) are in the shared scope already.

  const UserAttentionType = Object.freeze({ Critical: 1, Informational: 2 })

  const ProgressBarStatus = Object.freeze({
    None: 'none',
    Normal: 'normal',
    Indeterminate: 'indeterminate',
    Paused: 'paused',
    Error: 'error'
  })

  const Effect = Object.freeze({
    AppearanceBased: 'appearanceBased',
    Light: 'light',
    Dark: 'dark',
    MediumLight: 'mediumLight',
    UltraDark: 'ultraDark',
    Titlebar: 'titlebar',
    Selection: 'selection',
    Menu: 'menu',
    Popover: 'popover',
    Sidebar: 'sidebar',
    HeaderView: 'headerView',
    Sheet: 'sheet',
    WindowBackground: 'windowBackground',
    HudWindow: 'hudWindow',
    FullScreenUI: 'fullScreenUI',
    Tooltip: 'tooltip',
    ContentBackground: 'contentBackground',
    UnderWindowBackground: 'underWindowBackground',
    UnderPageBackground: 'underPageBackground',
    Mica: 'mica',
    MicaDark: 'micaDark',
    MicaLight: 'micaLight',
    Tabbed: 'tabbed',
    TabbedDark: 'tabbedDark',
    TabbedLight: 'tabbedLight',
    Blur: 'blur',
    Acrylic: 'acrylic'
  })

  const EffectState = Object.freeze({
    FollowsWindowActiveState: 'followsWindowActiveState',
    Active: 'active',
    Inactive: 'inactive'
  })

  // Raised by the page API itself for the window it asked to create; never sent natively.
  const LOCAL_EVENTS = ['kestu://created', 'kestu://error']

  class CloseRequestedEvent {
    #prevented = false

    constructor(event) {
      this.event = event.event
      this.id = event.id
    }

    preventDefault() {
      this.#prevented = true
    }

    isPreventDefault() {
      return this.#prevented
    }
  }

  function mapMonitor(monitor) {
    if (monitor == null) return null
    return {
      name: monitor.name,
      scaleFactor: monitor.scaleFactor,
      position: new PhysicalPosition(monitor.position),
      size: new PhysicalSize(monitor.size),
      workArea: {
        position: new PhysicalPosition(monitor.workArea.position),
        size: new PhysicalSize(monitor.workArea.size)
      }
    }
  }

  function taggedSize(size) {
    if (size == null) return null
    return size instanceof Size ? size : new Size(size)
  }

  function taggedPosition(position) {
    return position instanceof Position ? position : new Position(position)
  }

  // A limit is a tagged pixel unit; a bare number means logical pixels.
  function pixelUnit(value) {
    if (value == null) return null
    return typeof value === 'number' ? { Logical: value } : value
  }

  // Plain functions rather than private methods, so that classes which take over Window's
  // methods (a window with its web view) can call them on their own objects.
  function windowCall(w, command, args = {}) {
    return invoke('plugin:window|' + command, { label: w.label, ...args })
  }

  function windowSet(w, command, value) {
    return windowCall(w, command, { value })
  }

  // A listener for one of the page API's own events; answers the function that removes it.
  function addLocalListener(w, event, handler) {
    const list = (w.listeners[event] ||= [])
    list.push(handler)
    return () => {
      const at = list.indexOf(handler)
      if (at >= 0) list.splice(at, 1)
    }
  }

  class Window {
    constructor(label, options = {}) {
      this.label = label
      this.listeners = Object.create(null)
      if (!options.skip) {
        const parent = typeof options.parent === 'string' ? options.parent : options.parent?.label
        const config = { ...options, label }
        if (parent === undefined) delete config.parent
        else config.parent = parent
        invoke('plugin:window|create', { options: config })
          .then(() => this.emit('kestu://created'))
          .catch((error) => this.emit('kestu://error', error))
      }
    }

    static async getByLabel(label) {
      return (await getAllWindows()).find((w) => w.label === label) ?? null
    }

    static getCurrent() {
      return getCurrentWindow()
    }

    static async getAll() {
      return getAllWindows()
    }

    static async getFocusedWindow() {
      for (const w of await getAllWindows()) {
        if (await w.isFocused()) return w
      }
      return null
    }

    // Events of this window; the two raised by the page API stay in the page.
    async listen(event, handler) {
      if (LOCAL_EVENTS.includes(event)) {
        const remove = addLocalListener(this, event, handler)
        return async () => remove()
      }
      return ns.event.listen(event, handler, { target: { kind: 'Window', label: this.label } })
    }

    async once(event, handler) {
      if (LOCAL_EVENTS.includes(event)) {
        const remove = addLocalListener(this, event, (e) => {
          remove()
          handler(e)
        })
        return async () => remove()
      }
      return ns.event.once(event, handler, { target: { kind: 'Window', label: this.label } })
    }

    async emit(event, payload) {
      if (LOCAL_EVENTS.includes(event)) {
        for (const handler of (this.listeners[event] || []).slice()) handler({ event, id: -1, payload })
        return
      }
      return ns.event.emit(event, payload)
    }

    async emitTo(target, event, payload) {
      if (LOCAL_EVENTS.includes(event)) {
        for (const handler of (this.listeners[event] || []).slice()) handler({ event, id: -1, payload })
        return
      }
      return ns.event.emitTo(target, event, payload)
    }

    // Queries.
    async scaleFactor() {
      return windowCall(this, 'scale_factor')
    }
    async innerPosition() {
      return new PhysicalPosition(await windowCall(this, 'inner_position'))
    }
    async outerPosition() {
      return new PhysicalPosition(await windowCall(this, 'outer_position'))
    }
    async innerSize() {
      return new PhysicalSize(await windowCall(this, 'inner_size'))
    }
    async outerSize() {
      return new PhysicalSize(await windowCall(this, 'outer_size'))
    }
    async isFullscreen() {
      return windowCall(this, 'is_fullscreen')
    }
    async isMinimized() {
      return windowCall(this, 'is_minimized')
    }
    async isMaximized() {
      return windowCall(this, 'is_maximized')
    }
    async isFocused() {
      return windowCall(this, 'is_focused')
    }
    async isDecorated() {
      return windowCall(this, 'is_decorated')
    }
    async isResizable() {
      return windowCall(this, 'is_resizable')
    }
    async isMaximizable() {
      return windowCall(this, 'is_maximizable')
    }
    async isMinimizable() {
      return windowCall(this, 'is_minimizable')
    }
    async isClosable() {
      return windowCall(this, 'is_closable')
    }
    async isVisible() {
      return windowCall(this, 'is_visible')
    }
    async isEnabled() {
      return windowCall(this, 'is_enabled')
    }
    async isAlwaysOnTop() {
      return windowCall(this, 'is_always_on_top')
    }
    async title() {
      return windowCall(this, 'title')
    }
    async theme() {
      return windowCall(this, 'theme')
    }
    async currentMonitor() {
      return mapMonitor(await windowCall(this, 'current_monitor'))
    }
    async primaryMonitor() {
      return mapMonitor(await windowCall(this, 'primary_monitor'))
    }
    async monitorFromPoint(x, y) {
      return mapMonitor(await windowCall(this, 'monitor_from_point', { x, y }))
    }
    async availableMonitors() {
      return (await windowCall(this, 'available_monitors')).map(mapMonitor)
    }
    async cursorPosition() {
      return new PhysicalPosition(await windowCall(this, 'cursor_position'))
    }
    // Not answered on this platform; the command fails as unknown.
    async activityName() {
      return windowCall(this, 'activity_name')
    }
    async sceneIdentifier() {
      return windowCall(this, 'scene_identifier')
    }

    // Actions and setters.
    async center() {
      return windowCall(this, 'center')
    }
    async requestUserAttention(requestType) {
      let value = null
      if (requestType === UserAttentionType.Critical) value = { type: 'Critical' }
      else if (requestType === UserAttentionType.Informational) value = { type: 'Informational' }
      return windowSet(this, 'request_user_attention', value)
    }
    async setEnabled(enabled) {
      return windowSet(this, 'set_enabled', enabled)
    }
    async setResizable(resizable) {
      return windowSet(this, 'set_resizable', resizable)
    }
    async setMaximizable(maximizable) {
      return windowSet(this, 'set_maximizable', maximizable)
    }
    async setMinimizable(minimizable) {
      return windowSet(this, 'set_minimizable', minimizable)
    }
    async setClosable(closable) {
      return windowSet(this, 'set_closable', closable)
    }
    async setTitle(title) {
      return windowSet(this, 'set_title', title)
    }
    async maximize() {
      return windowCall(this, 'maximize')
    }
    async unmaximize() {
      return windowCall(this, 'unmaximize')
    }
    async toggleMaximize() {
      return windowCall(this, 'toggle_maximize')
    }
    async minimize() {
      return windowCall(this, 'minimize')
    }
    async unminimize() {
      return windowCall(this, 'unminimize')
    }
    async show() {
      return windowCall(this, 'show')
    }
    async hide() {
      return windowCall(this, 'hide')
    }
    async close() {
      return windowCall(this, 'close')
    }
    async destroy() {
      return windowCall(this, 'destroy')
    }
    async setDecorations(decorations) {
      return windowSet(this, 'set_decorations', decorations)
    }
    async setShadow(enable) {
      return windowSet(this, 'set_shadow', enable)
    }
    async setEffects(effects) {
      return windowSet(this, 'set_effects', effects)
    }
    async clearEffects() {
      return windowSet(this, 'set_effects', null)
    }
    async setAlwaysOnTop(alwaysOnTop) {
      return windowSet(this, 'set_always_on_top', alwaysOnTop)
    }
    async setAlwaysOnBottom(alwaysOnBottom) {
      return windowSet(this, 'set_always_on_bottom', alwaysOnBottom)
    }
    async setVisibleOnAllWorkspaces(visible) {
      return windowSet(this, 'set_visible_on_all_workspaces', visible)
    }
    async setContentProtected(protected_) {
      return windowSet(this, 'set_content_protected', protected_)
    }
    async setSize(size) {
      return windowSet(this, 'set_size', taggedSize(size))
    }
    async setMinSize(size) {
      return windowSet(this, 'set_min_size', taggedSize(size))
    }
    async setMaxSize(size) {
      return windowSet(this, 'set_max_size', taggedSize(size))
    }
    async setSizeConstraints(constraints) {
      return windowSet(this, 'set_size_constraints', {
        minWidth: pixelUnit(constraints?.minWidth),
        minHeight: pixelUnit(constraints?.minHeight),
        maxWidth: pixelUnit(constraints?.maxWidth),
        maxHeight: pixelUnit(constraints?.maxHeight)
      })
    }
    async setPosition(position) {
      return windowSet(this, 'set_position', taggedPosition(position))
    }
    async setFullscreen(fullscreen) {
      return windowSet(this, 'set_fullscreen', fullscreen)
    }
    async setSimpleFullscreen(fullscreen) {
      return windowSet(this, 'set_simple_fullscreen', fullscreen)
    }
    async setFocus() {
      return windowCall(this, 'set_focus')
    }
    async setFocusable(focusable) {
      return windowSet(this, 'set_focusable', focusable)
    }
    async setIcon(icon) {
      return windowSet(this, 'set_icon', ns.image.transformImage(icon))
    }
    async setSkipTaskbar(skip) {
      return windowSet(this, 'set_skip_taskbar', skip)
    }
    async setCursorGrab(grab) {
      return windowSet(this, 'set_cursor_grab', grab)
    }
    async setCursorVisible(visible) {
      return windowSet(this, 'set_cursor_visible', visible)
    }
    async setCursorIcon(icon) {
      return windowSet(this, 'set_cursor_icon', icon)
    }
    async setCursorPosition(position) {
      return windowSet(this, 'set_cursor_position', taggedPosition(position))
    }
    async setIgnoreCursorEvents(ignore) {
      return windowSet(this, 'set_ignore_cursor_events', ignore)
    }
    async setBadgeCount(count) {
      return windowSet(this, 'set_badge_count', count ?? null)
    }
    // Not answered on this platform; the command fails as unknown.
    async setBadgeLabel(label) {
      return windowSet(this, 'set_badge_label', label ?? null)
    }
    async setOverlayIcon(icon) {
      return windowSet(this, 'set_overlay_icon', icon == null ? null : ns.image.transformImage(icon))
    }
    async setProgressBar(state) {
      return windowSet(this, 'set_progress_bar', state)
    }
    async setTitleBarStyle(style) {
      return windowSet(this, 'set_title_bar_style', style)
    }
    async setTheme(theme) {
      return windowSet(this, 'set_theme', theme ?? null)
    }
    async setBackgroundColor(color) {
      return windowSet(this, 'set_background_color', color ?? null)
    }
    async startDragging() {
      return windowCall(this, 'start_dragging')
    }
    async startResizeDragging(direction) {
      return windowSet(this, 'start_resize_dragging', direction)
    }

    // Window events under their built-in names.
    async onResized(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_RESIZED, (e) => {
        e.payload = new PhysicalSize(e.payload)
        handler(e)
      })
    }
    async onMoved(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_MOVED, (e) => {
        e.payload = new PhysicalPosition(e.payload)
        handler(e)
      })
    }
    async onFocusChanged(handler) {
      const unlistenFocus = await this.listen(ns.event.KestuEvent.WINDOW_FOCUS, (e) => handler({ ...e, payload: true }))
      const unlistenBlur = await this.listen(ns.event.KestuEvent.WINDOW_BLUR, (e) => handler({ ...e, payload: false }))
      return async () => {
        await unlistenFocus()
        await unlistenBlur()
      }
    }
    async onScaleChanged(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_SCALE_FACTOR_CHANGED, handler)
    }
    async onThemeChanged(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_THEME_CHANGED, handler)
    }

    // While a page listens, closing the window waits for its handler. The answer goes back to
    // the native side, which lets the window go unless the handler called preventDefault();
    // the page itself needs no permission to close or destroy it.
    async onCloseRequested(handler) {
      return this.listen(ns.event.KestuEvent.WINDOW_CLOSE_REQUESTED, async (event) => {
        const request = new CloseRequestedEvent(event)
        try {
          await handler(request)
        } finally {
          // The native side lets the window go unless the page prevented it; it takes the
          // answer from this page only, the one the request was delivered to.
          await invoke('plugin:window|internal_answer_close_request', {
            id: event.id,
            prevented: request.isPreventDefault()
          })
        }
      })
    }
  }

  function getCurrentWindow() {
    return new Window(window.__KESTU_INTERNALS__.metadata.currentWindow.label, { skip: true })
  }

  async function getAllWindows() {
    const labels = await invoke('plugin:window|get_all_windows')
    return labels.map((label) => new Window(label, { skip: true }))
  }

  async function currentMonitor() {
    return mapMonitor(await invoke('plugin:window|current_monitor'))
  }
  async function primaryMonitor() {
    return mapMonitor(await invoke('plugin:window|primary_monitor'))
  }
  async function monitorFromPoint(x, y) {
    return mapMonitor(await invoke('plugin:window|monitor_from_point', { x, y }))
  }
  async function availableMonitors() {
    return (await invoke('plugin:window|available_monitors')).map(mapMonitor)
  }
  async function cursorPosition() {
    return new PhysicalPosition(await invoke('plugin:window|cursor_position'))
  }

  ns.window = Object.freeze({
    CloseRequestedEvent,
    Effect,
    EffectState,
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    Position,
    ProgressBarStatus,
    Size,
    UserAttentionType,
    Window,
    availableMonitors,
    currentMonitor,
    cursorPosition,
    getAllWindows,
    getCurrentWindow,
    monitorFromPoint,
    primaryMonitor
  })
