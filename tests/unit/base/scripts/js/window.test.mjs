import { test } from 'node:test'
import assert from 'node:assert/strict'
import { makePage, settleAll, WINDOW_LABEL } from './harness.mjs'

// Every call the page makes, its arguments as they go on the wire, answered by `answer`.
function recording(page, answer = () => null) {
  const calls = []
  page.window.__KESTU__.mocks.mockIPC((cmd, args) => {
    calls.push([cmd, JSON.parse(JSON.stringify(args))])
    return answer(cmd, args)
  })
  return calls
}

const monitorWire = {
  name: 'Xvfb',
  size: { width: 1920, height: 1080 },
  position: { x: 0, y: 0 },
  workArea: { position: { x: 0, y: 27 }, size: { width: 1920, height: 1053 } },
  scaleFactor: 1
}

function answerFor(cmd) {
  if (cmd.endsWith('_monitor') || cmd.endsWith('monitor_from_point')) return monitorWire
  if (cmd.endsWith('available_monitors')) return [monitorWire]
  if (cmd.endsWith('_position')) return { x: 3, y: 4 }
  if (cmd.endsWith('_size')) return { width: 5, height: 6 }
  if (cmd.endsWith('get_all_windows')) return ['main', 'second']
  return null
}

test('each Window method sends its command with the label and its value', async () => {
  const page = makePage()
  const calls = recording(page, answerFor)
  const { window: api, image, dpi } = page.window.__KESTU__
  const w = new api.Window('other', { skip: true })
  const L = { label: 'other' }
  const v = (value) => ({ label: 'other', value })
  const queries = [
    'scaleFactor', 'innerPosition', 'outerPosition', 'innerSize', 'outerSize', 'isFullscreen', 'isMinimized',
    'isMaximized', 'isFocused', 'isDecorated', 'isResizable', 'isMaximizable', 'isMinimizable', 'isClosable',
    'isVisible', 'isEnabled', 'isAlwaysOnTop', 'title', 'theme', 'currentMonitor', 'primaryMonitor',
    'availableMonitors', 'cursorPosition', 'activityName', 'sceneIdentifier', 'center', 'maximize', 'unmaximize',
    'toggleMaximize', 'minimize', 'unminimize', 'show', 'hide', 'close', 'destroy', 'setFocus', 'startDragging'
  ]
  const snake = (name) => name.replace(/[A-Z]/g, (c) => '_' + c.toLowerCase())
  const cases = queries.map((name) => [() => w[name](), [`plugin:window|${snake(name)}`, L]])
  cases.push(
    [() => w.monitorFromPoint(10, 20), ['plugin:window|monitor_from_point', { label: 'other', x: 10, y: 20 }]],
    [() => w.requestUserAttention(api.UserAttentionType.Critical), ['plugin:window|request_user_attention', v({ type: 'Critical' })]],
    [() => w.requestUserAttention(api.UserAttentionType.Informational), ['plugin:window|request_user_attention', v({ type: 'Informational' })]],
    [() => w.requestUserAttention(null), ['plugin:window|request_user_attention', v(null)]],
    [() => w.setEnabled(false), ['plugin:window|set_enabled', v(false)]],
    [() => w.setResizable(false), ['plugin:window|set_resizable', v(false)]],
    [() => w.setMaximizable(false), ['plugin:window|set_maximizable', v(false)]],
    [() => w.setMinimizable(false), ['plugin:window|set_minimizable', v(false)]],
    [() => w.setClosable(false), ['plugin:window|set_closable', v(false)]],
    [() => w.setTitle('Tovra'), ['plugin:window|set_title', v('Tovra')]],
    [() => w.setDecorations(true), ['plugin:window|set_decorations', v(true)]],
    [() => w.setShadow(true), ['plugin:window|set_shadow', v(true)]],
    [() => w.setEffects({ effects: [api.Effect.Blur] }), ['plugin:window|set_effects', v({ effects: ['blur'] })]],
    [() => w.clearEffects(), ['plugin:window|set_effects', v(null)]],
    [() => w.setAlwaysOnTop(true), ['plugin:window|set_always_on_top', v(true)]],
    [() => w.setAlwaysOnBottom(true), ['plugin:window|set_always_on_bottom', v(true)]],
    [() => w.setVisibleOnAllWorkspaces(true), ['plugin:window|set_visible_on_all_workspaces', v(true)]],
    [() => w.setContentProtected(true), ['plugin:window|set_content_protected', v(true)]],
    [() => w.setSize(new dpi.LogicalSize(300, 200)), ['plugin:window|set_size', v({ Logical: { width: 300, height: 200 } })]],
    [() => w.setSize(new dpi.Size(new dpi.PhysicalSize(3, 2))), ['plugin:window|set_size', v({ Physical: { width: 3, height: 2 } })]],
    [() => w.setMinSize(new dpi.PhysicalSize(30, 20)), ['plugin:window|set_min_size', v({ Physical: { width: 30, height: 20 } })]],
    [() => w.setMinSize(null), ['plugin:window|set_min_size', v(null)]],
    [() => w.setMaxSize(new dpi.LogicalSize(1, 2)), ['plugin:window|set_max_size', v({ Logical: { width: 1, height: 2 } })]],
    [() => w.setMaxSize(), ['plugin:window|set_max_size', v(null)]],
    [() => w.setSizeConstraints({ minWidth: 100, maxHeight: { Physical: 900 } }),
      ['plugin:window|set_size_constraints', v({ minWidth: { Logical: 100 }, minHeight: null, maxWidth: null, maxHeight: { Physical: 900 } })]],
    [() => w.setPosition(new dpi.PhysicalPosition(7, 8)), ['plugin:window|set_position', v({ Physical: { x: 7, y: 8 } })]],
    [() => w.setFullscreen(true), ['plugin:window|set_fullscreen', v(true)]],
    [() => w.setSimpleFullscreen(true), ['plugin:window|set_simple_fullscreen', v(true)]],
    [() => w.setFocusable(false), ['plugin:window|set_focusable', v(false)]],
    [() => w.setIcon(new image.Image(12)), ['plugin:window|set_icon', v(12)]],
    [() => w.setIcon(new Uint8Array([1, 2])), ['plugin:window|set_icon', v([1, 2])]],
    [() => w.setSkipTaskbar(true), ['plugin:window|set_skip_taskbar', v(true)]],
    [() => w.setCursorGrab(true), ['plugin:window|set_cursor_grab', v(true)]],
    [() => w.setCursorVisible(false), ['plugin:window|set_cursor_visible', v(false)]],
    [() => w.setCursorIcon('nwseResize'), ['plugin:window|set_cursor_icon', v('nwseResize')]],
    [() => w.setCursorPosition(new dpi.LogicalPosition(1, 2)), ['plugin:window|set_cursor_position', v({ Logical: { x: 1, y: 2 } })]],
    [() => w.setIgnoreCursorEvents(true), ['plugin:window|set_ignore_cursor_events', v(true)]],
    [() => w.setBadgeCount(3), ['plugin:window|set_badge_count', v(3)]],
    [() => w.setBadgeCount(), ['plugin:window|set_badge_count', v(null)]],
    [() => w.setBadgeLabel('3'), ['plugin:window|set_badge_label', v('3')]],
    [() => w.setOverlayIcon(new image.Image(4)), ['plugin:window|set_overlay_icon', v(4)]],
    [() => w.setProgressBar({ status: api.ProgressBarStatus.Paused, progress: 40 }),
      ['plugin:window|set_progress_bar', v({ status: 'paused', progress: 40 })]],
    [() => w.setTitleBarStyle('overlay'), ['plugin:window|set_title_bar_style', v('overlay')]],
    [() => w.setTheme('dark'), ['plugin:window|set_theme', v('dark')]],
    [() => w.setTheme(), ['plugin:window|set_theme', v(null)]],
    [() => w.setBackgroundColor('#102030'), ['plugin:window|set_background_color', v('#102030')]],
    [() => w.setBackgroundColor(null), ['plugin:window|set_background_color', v(null)]],
    [() => w.startResizeDragging('SouthEast'), ['plugin:window|start_resize_dragging', v('SouthEast')]],
    [() => api.getAllWindows(), ['plugin:window|get_all_windows', {}]],
    [() => api.currentMonitor(), ['plugin:window|current_monitor', {}]],
    [() => api.primaryMonitor(), ['plugin:window|primary_monitor', {}]],
    [() => api.availableMonitors(), ['plugin:window|available_monitors', {}]],
    [() => api.monitorFromPoint(5, 6), ['plugin:window|monitor_from_point', { x: 5, y: 6 }]],
    [() => api.cursorPosition(), ['plugin:window|cursor_position', {}]]
  )
  for (const [call, expected] of cases) {
    calls.length = 0
    await call()
    assert.deepEqual(calls, [expected], `${expected[0]}`)
  }
})

test('results come back as the dpi classes, monitors with their work area', async () => {
  const page = makePage()
  recording(page, answerFor)
  const { window: api, dpi } = page.window.__KESTU__
  const w = api.getCurrentWindow()
  assert.equal(w.label, WINDOW_LABEL)
  const size = await w.innerSize()
  assert.ok(size instanceof dpi.PhysicalSize)
  assert.deepEqual([size.width, size.height], [5, 6])
  const position = await api.cursorPosition()
  assert.ok(position instanceof dpi.PhysicalPosition)
  assert.deepEqual([position.x, position.y], [3, 4])
  const monitor = await w.currentMonitor()
  assert.equal(monitor.name, 'Xvfb')
  assert.ok(monitor.workArea.size instanceof dpi.PhysicalSize)
  assert.deepEqual([monitor.workArea.position.y, monitor.workArea.size.height], [27, 1053])
  const all = await api.getAllWindows()
  assert.deepEqual(all.map((x) => x.label), ['main', 'second'])
  assert.ok(all.every((x) => x instanceof api.Window))
  // The dpi classes are the same ones the dpi namespace has.
  assert.equal(api.LogicalSize, dpi.LogicalSize)
})

test('the Window constructor sends create and raises kestu://created, or kestu://error with the reason', async () => {
  const page = makePage()
  let refuse = false
  const calls = recording(page, (cmd) => {
    if (refuse) throw 'a window with label `second` already exists'
    return null
  })
  const { Window } = page.window.__KESTU__.window
  const parent = new Window('main', { skip: true })
  assert.equal(calls.length, 0)
  const created = []
  const second = new Window('second', { title: 'Second', width: 300, parent })
  await second.once('kestu://created', (e) => created.push(e.event))
  await settleAll()
  assert.deepEqual(calls, [['plugin:window|create', { options: { title: 'Second', width: 300, parent: 'main', label: 'second' } }]])
  assert.deepEqual(created, ['kestu://created'])

  refuse = true
  const errors = []
  const again = new Window('second')
  await again.listen('kestu://error', (e) => errors.push(e.payload))
  await settleAll()
  assert.deepEqual(errors, ['a window with label `second` already exists'])
  // Neither local event went to the event plugin.
  assert.ok(calls.every(([cmd]) => !cmd.startsWith('plugin:event|')))
})

test('a close request is answered to the native side with the listener id, prevented or not', async () => {
  const page = makePage()
  const calls = []
  let nextId = 40
  page.window.__KESTU__.mocks.mockIPC((cmd, args) => {
    calls.push([cmd, args])
    return cmd === 'plugin:event|listen' ? nextId++ : null
  })
  const w = page.window.__KESTU__.window.getCurrentWindow()
  await w.onCloseRequested((event) => event.preventDefault())
  await w.onCloseRequested(() => {})
  const listens = calls.filter(([cmd]) => cmd === 'plugin:event|listen')
  assert.deepEqual(listens.map(([, a]) => a.target), [
    { kind: 'Window', label: WINDOW_LABEL },
    { kind: 'Window', label: WINDOW_LABEL }
  ])
  calls.length = 0
  // The native side delivers the request to both listeners.
  listens.forEach(([, args], i) =>
    page.window.__KESTU_INTERNALS__.runCallback(args.handler, { event: 'kestu://close-requested', id: 40 + i, payload: null })
  )
  await settleAll()
  // Each answer goes through the window set's internal command, which tells the native side
  // which page answered; neither destroy nor close: the page closes nothing itself.
  assert.deepEqual(calls, [
    ['plugin:window|internal_answer_close_request', { id: 40, prevented: true }],
    ['plugin:window|internal_answer_close_request', { id: 41, prevented: false }]
  ])
})
