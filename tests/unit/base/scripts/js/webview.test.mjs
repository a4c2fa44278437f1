import { test } from 'node:test'
import assert from 'node:assert/strict'
import { WEBVIEW_LABEL, WINDOW_LABEL, makePage } from './harness.mjs'

// A page whose every call is recorded and answered by `answer` (cmd, args).
function recordingPage(answer = () => null) {
  const page = makePage()
  const calls = []
  page.window.__KESTU__.mocks.mockIPC((cmd, args) => {
    calls.push([cmd, JSON.parse(JSON.stringify(args))])
    return answer(cmd, args)
  })
  return { api: page.window.__KESTU__, calls, window: page.window }
}

test('each Webview method sends its command with the label and its value', async () => {
  const { api, calls } = recordingPage((cmd) => {
    if (cmd === 'plugin:webview|webview_position') return { x: -2, y: 5 }
    if (cmd === 'plugin:webview|webview_size') return { width: 300, height: 200 }
    return null
  })
  const { Webview } = api.webview
  const { LogicalSize, PhysicalPosition, PhysicalSize, Size } = api.dpi
  const view = new Webview(new api.window.Window('holder', { skip: true }), 'child', { skip: true })
  const position = await view.position()
  assert.ok(position instanceof PhysicalPosition)
  assert.deepEqual([position.x, position.y], [-2, 5])
  const size = await view.size()
  assert.ok(size instanceof PhysicalSize)
  assert.deepEqual([size.width, size.height], [300, 200])
  await view.setSize(new LogicalSize(300, 200))
  await view.setSize(new Size(new PhysicalSize(30, 20)))
  await view.setPosition(new PhysicalPosition(1, 2))
  await view.setFocus()
  await view.setAutoResize(true)
  await view.hide()
  await view.show()
  await view.setZoom(1.5)
  await view.reparent('other')
  await view.reparent(new api.window.Window('third', { skip: true }))
  await view.clearAllBrowsingData()
  await view.setBackgroundColor('#ff0000')
  await view.setBackgroundColor(null)
  await view.setBackgroundColor()
  await view.internalToggleDevtools()
  await view.close()
  const label = 'child'
  assert.deepEqual(calls, [
    ['plugin:webview|webview_position', { label }],
    ['plugin:webview|webview_size', { label }],
    ['plugin:webview|set_webview_size', { label, value: { Logical: { width: 300, height: 200 } } }],
    ['plugin:webview|set_webview_size', { label, value: { Physical: { width: 30, height: 20 } } }],
    ['plugin:webview|set_webview_position', { label, value: { Physical: { x: 1, y: 2 } } }],
    ['plugin:webview|set_webview_focus', { label }],
    ['plugin:webview|set_webview_auto_resize', { label, value: true }],
    ['plugin:webview|webview_hide', { label }],
    ['plugin:webview|webview_show', { label }],
    ['plugin:webview|set_webview_zoom', { label, value: 1.5 }],
    ['plugin:webview|reparent', { label, window: 'other' }],
    ['plugin:webview|reparent', { label, window: 'third' }],
    ['plugin:webview|clear_all_browsing_data', { label }],
    ['plugin:webview|set_webview_background_color', { label, value: '#ff0000' }],
    ['plugin:webview|set_webview_background_color', { label, value: null }],
    ['plugin:webview|set_webview_background_color', { label, value: null }],
    ['plugin:webview|internal_toggle_devtools', { label }],
    ['plugin:webview|webview_close', { label }]
  ])
})

test('the Webview constructor asks for the web view and reports the refusal on its own target', async () => {
  const { api, calls } = recordingPage((cmd) => {
    if (cmd === 'plugin:webview|create_webview') throw 'not in this build'
    return null
  })
  const view = new api.webview.Webview(new api.window.Window('main', { skip: true }), 'child', { url: 'x.html', width: 10 })
  assert.equal(view.label, 'child')
  assert.equal(view.window.label, 'main')
  await new Promise((resolve) => setImmediate(resolve))
  await new Promise((resolve) => setImmediate(resolve))
  assert.deepEqual(calls, [
    ['plugin:webview|create_webview', { windowLabel: 'main', options: { url: 'x.html', width: 10, label: 'child' } }],
    ['plugin:event|emit_to', { target: { kind: 'Webview', label: 'child' }, event: 'kestu://error', payload: 'not in this build' }]
  ])
})

test('the lists map WebviewRefs to objects, and the current ones come from the metadata alone', async () => {
  const refs = [
    { windowLabel: 'main', label: 'main' },
    { windowLabel: 'holder', label: 'child' }
  ]
  const { api, calls } = recordingPage((cmd) => (cmd === 'plugin:webview|get_all_webviews' ? refs : null))
  const { Webview, getAllWebviews, getCurrentWebview } = api.webview
  const { WebviewWindow, getAllWebviewWindows, getCurrentWebviewWindow } = api.webviewWindow
  for (const list of [await getAllWebviews(), await Webview.getAll()]) {
    assert.ok(list.every((w) => w instanceof Webview))
    assert.deepEqual(list.map((w) => [w.window.label, w.label]), [['main', 'main'], ['holder', 'child']])
  }
  assert.equal((await Webview.getByLabel('child')).window.label, 'holder')
  assert.equal(await Webview.getByLabel('nobody'), null)
  // Only a web view with its window's label is its window's content.
  const windows = await getAllWebviewWindows()
  assert.ok(windows.every((w) => w instanceof WebviewWindow))
  assert.deepEqual(windows.map((w) => w.label), ['main'])
  assert.equal(calls.length, 5)
  assert.ok(calls.every(([cmd]) => cmd === 'plugin:webview|get_all_webviews'))

  const current = getCurrentWebview()
  assert.deepEqual([current.window.label, current.label], [WINDOW_LABEL, WEBVIEW_LABEL])
  assert.equal(getCurrentWebviewWindow().label, WEBVIEW_LABEL)
  assert.ok(WebviewWindow.getCurrent() instanceof WebviewWindow)
  assert.equal(calls.length, 5)
})

test('a WebviewWindow is created with its options and answers window and web-view methods', async () => {
  const { api, calls } = recordingPage()
  const { WebviewWindow } = api.webviewWindow
  const created = new WebviewWindow('second', { url: 'second.html', width: 400, parent: new api.window.Window('main', { skip: true }) })
  await new Promise((resolve) => setImmediate(resolve))
  await new Promise((resolve) => setImmediate(resolve))
  assert.deepEqual(calls.splice(0), [
    ['plugin:webview|create_webview_window', { options: { url: 'second.html', width: 400, parent: 'main', label: 'second' } }],
    ['plugin:event|emit_to', { target: { kind: 'WebviewWindow', label: 'second' }, event: 'kestu://created' }]
  ])

  // Every method of either class is there, the window's where both have one.
  for (const source of [api.window.Window, api.webview.Webview]) {
    for (const name of Object.getOwnPropertyNames(source.prototype)) {
      assert.equal(typeof created[name], 'function', name)
    }
  }
  for (const name of Object.getOwnPropertyNames(api.window.Window.prototype)) {
    if (name !== 'constructor' && name !== 'listen' && name !== 'once') {
      assert.equal(WebviewWindow.prototype[name], api.window.Window.prototype[name], name)
    }
  }
  await created.close()
  await created.setZoom(2)
  await created.listen('kestu://resize', () => {})
  assert.deepEqual(calls.map(([cmd, args]) => [cmd, args.label ?? args.target]), [
    ['plugin:window|close', 'second'],
    ['plugin:webview|set_webview_zoom', 'second'],
    ['plugin:event|listen', { kind: 'WebviewWindow', label: 'second' }]
  ])
})
