import { test } from 'node:test'
import assert from 'node:assert/strict'
import { makePage } from './harness.mjs'

// Every call the page makes, with its arguments, answered by `answer` (cmd, args).
function recording(page, answer = () => null) {
  const calls = []
  page.window.__KESTU__.mocks.mockIPC((cmd, args) => {
    calls.push([cmd, args])
    return answer(cmd, args)
  })
  return calls
}

test('each app function sends its command with its arguments', async () => {
  const page = makePage()
  const calls = recording(page)
  const { app } = page.window.__KESTU__
  const cases = [
    [() => app.fetchDataStoreIdentifiers(), ['plugin:app|fetch_data_store_identifiers', {}]],
    [() => app.getBundleType(), ['plugin:app|bundle_type', {}]],
    [() => app.getIdentifier(), ['plugin:app|identifier', {}]],
    [() => app.getName(), ['plugin:app|name', {}]],
    [() => app.getKestuVersion(), ['plugin:app|kestu_version', {}]],
    [() => app.getVersion(), ['plugin:app|version', {}]],
    [() => app.hide(), ['plugin:app|app_hide', {}]],
    [() => app.show(), ['plugin:app|app_show', {}]],
    [() => app.supportsMultipleWindows(), ['plugin:app|supports_multiple_windows', {}]],
    [() => app.setTheme('dark'), ['plugin:app|set_app_theme', { theme: 'dark' }]],
    [() => app.setTheme(), ['plugin:app|set_app_theme', { theme: null }]],
    [() => app.setDockVisibility(false), ['plugin:app|set_dock_visibility', { visible: false }]],
    [() => app.removeDataStore(new Uint8Array(16).fill(7)), ['plugin:app|remove_data_store', { uuid: Array(16).fill(7) }]],
    [() => app.removeDataStore([1, 2]), ['plugin:app|remove_data_store', { uuid: [1, 2] }]]
  ]
  for (const [call, expected] of cases) {
    calls.length = 0
    await call()
    assert.deepEqual(calls, [expected])
  }
})

test('defaultWindowIcon wraps the id in an Image, and null stays null', async () => {
  const page = makePage()
  const { app, image } = page.window.__KESTU__
  let answer = 417
  const calls = recording(page, (cmd) => (cmd === 'plugin:app|default_window_icon' ? answer : [4, 4]))
  const icon = await app.defaultWindowIcon()
  assert.ok(icon instanceof image.Image)
  assert.equal(icon.rid, 417)
  await icon.size()
  assert.deepEqual(calls.at(-1), ['plugin:image|size', { rid: 417 }])
  answer = null
  assert.equal(await app.defaultWindowIcon(), null)
})

test('onBackButtonPress asks for the app plugin listener under both names, and drops its channel when both fail', async () => {
  const page = makePage()
  const calls = recording(page, (cmd) => {
    throw new Error(`Command ${cmd} not found`)
  })
  const heard = []
  await assert.rejects(page.window.__KESTU__.app.onBackButtonPress((m) => heard.push(m)), /registerListener not found/)
  assert.deepEqual(calls.map(([cmd, args]) => [cmd, args.event]), [
    ['plugin:app|register_listener', 'back-button'],
    ['plugin:app|registerListener', 'back-button']
  ])
  // Both calls carried the one channel; nothing may reach its handler any more.
  const id = calls[0][1].handler.id
  assert.equal(calls[1][1].handler.id, id)
  page.window.__KESTU_INTERNALS__.runCallback(id, { index: 0, message: 'late' })
  assert.deepEqual(heard, [])
  assert.match(String(page.warnings.at(-1)), new RegExp(`callback id ${id}\\b`))
})

test('a plugin listener whose first name answers keeps its channel', async () => {
  const page = makePage()
  const calls = recording(page, (cmd) => {
    if (cmd.endsWith('|registerListener')) throw new Error('not asked for')
    return null
  })
  const heard = []
  const listener = await page.window.__KESTU__.core.addPluginListener('app', 'back-button', (m) => heard.push(m))
  assert.equal(calls.length, 1)
  page.window.__KESTU_INTERNALS__.runCallback(listener.channelId, { index: 0, message: 'pressed' })
  assert.deepEqual(heard, ['pressed'])
})

test('tray icons send the tray commands with the resource id and shaped arguments', async () => {
  const page = makePage()
  const { tray, image } = page.window.__KESTU__
  const calls = recording(page, (cmd, args) => {
    if (cmd === 'plugin:tray|new') return [9, 'main-tray']
    if (cmd === 'plugin:tray|get_by_id') return args.id === 'main-tray' ? 9 : null
    return null
  })
  const icon = await tray.TrayIcon.new({ id: 'main-tray', tooltip: 'Tovra', icon: new image.Image(5), menu: { rid: 6, kind: 'Menu' } })
  assert.equal(icon.rid, 9)
  assert.equal(icon.id, 'main-tray')
  const [cmd, args] = calls[0]
  assert.equal(cmd, 'plugin:tray|new')
  assert.equal(args.options.id, 'main-tray')
  assert.equal(args.options.tooltip, 'Tovra')
  assert.equal(args.options.icon, 5)
  assert.deepEqual(args.options.menu, [6, 'Menu'])
  assert.match(JSON.parse(JSON.stringify(args.options.handler)), /^__CHANNEL__:\d+$/)

  calls.length = 0
  assert.equal((await tray.TrayIcon.getById('main-tray')).rid, 9)
  assert.equal(await tray.TrayIcon.getById('other'), null)
  assert.deepEqual(calls, [
    ['plugin:tray|get_by_id', { id: 'main-tray' }],
    ['plugin:tray|get_by_id', { id: 'other' }]
  ])
  calls.length = 0
  await tray.TrayIcon.removeById('main-tray')
  await icon.setIcon(new image.Image(5))
  await icon.setMenu(null)
  await icon.setTooltip('t')
  await icon.setTitle()
  await icon.setVisible(true)
  await icon.setTempDirPath('/tmp/x')
  await icon.setIconAsTemplate(true)
  await icon.setIconWithAsTemplate(new image.Image(5), false)
  await icon.setShowMenuOnLeftClick(false)
  assert.deepEqual(calls, [
    ['plugin:tray|remove_by_id', { id: 'main-tray' }],
    ['plugin:tray|set_icon', { rid: 9, icon: 5 }],
    ['plugin:tray|set_menu', { rid: 9, menu: null }],
    ['plugin:tray|set_tooltip', { rid: 9, tooltip: 't' }],
    ['plugin:tray|set_title', { rid: 9, title: null }],
    ['plugin:tray|set_visible', { rid: 9, visible: true }],
    ['plugin:tray|set_temp_dir_path', { rid: 9, path: '/tmp/x' }],
    ['plugin:tray|set_icon_as_template', { rid: 9, asTemplate: true }],
    ['plugin:tray|set_icon_with_as_template', { rid: 9, icon: 5, asTemplate: false }],
    ['plugin:tray|set_show_menu_on_left_click', { rid: 9, onLeft: false }]
  ])
})
