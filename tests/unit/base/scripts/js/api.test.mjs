import { test } from 'node:test'
import assert from 'node:assert/strict'
import { WINDOW_LABEL, makePage, settleAll } from './harness.mjs'

test('window.__KESTU__ has its namespaces in order, then the opener', () => {
  const { window } = makePage()
  assert.deepEqual(Object.keys(window.__KESTU__), ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'path', 'tray', 'webview', 'webviewWindow', 'window', 'opener'])
  assert.equal(window.__KESTU__.core.isKestu(), true)
  assert.equal(window.__KESTU__.core.SERIALIZE_TO_IPC_FN, '__KESTU_TO_IPC_KEY__')
})

test('mockIPC answers every call of the API until clearMocks', async () => {
  const page = makePage()
  const { core, mocks, opener } = page.window.__KESTU__
  const calls = []
  mocks.mockIPC((cmd, args) => {
    calls.push([cmd, args])
    if (cmd === 'fail') throw new Error('refused')
    return 42
  })
  assert.equal(await core.invoke('anything', { a: 1 }), 42)
  await assert.rejects(core.invoke('fail'), /refused/)
  assert.deepEqual(calls, [
    ['anything', { a: 1 }],
    ['fail', {}]
  ])
  assert.equal(page.fetches.length, 0)

  // The opener's functions call the bridge itself: a page's test double does not answer them.
  opener.revealItemInDir('/tmp/file')
  opener.openUrl('https://example.org')
  opener.openPath('/tmp/file', 'vim')
  assert.equal(calls.length, 2)
  assert.deepEqual(
    page.fetches.map((f) => [decodeURIComponent(f.url.replace('ipc://localhost/', '')), JSON.parse(f.init.body)]),
    [
      ['plugin:opener|reveal_item_in_dir', { paths: ['/tmp/file'] }],
      ['plugin:opener|open_url', { url: 'https://example.org' }],
      ['plugin:opener|open_path', { path: '/tmp/file', with: 'vim' }]
    ]
  )
  page.fetches.length = 0

  mocks.clearMocks()
  core.invoke('real')
  assert.equal(page.fetches.length, 1)
})

test('mocked events reach listeners by target, once listens one time', async () => {
  const { window } = makePage()
  const { event, mocks } = window.__KESTU__
  mocks.mockIPC(() => null, { shouldMockEvents: true })
  const seen = []
  const unlistenAll = await event.listen('ping', (e) => seen.push(['all', e.payload]))
  await event.listen('ping', (e) => seen.push(['main', e.payload]), { target: 'main' })
  await event.once('ping', (e) => seen.push(['once', e.payload]))
  await event.emit('ping', 1)
  await event.emitTo('other', 'ping', 2)
  await event.emitTo({ kind: 'Window', label: 'main' }, 'ping', 3)
  await unlistenAll()
  await event.emit('ping', 4)
  assert.deepEqual(seen, [
    ['all', 1], ['main', 1], ['once', 1],
    ['all', 2],
    ['all', 3], ['main', 3],
    ['main', 4]
  ])
})

test('listen, emit and emitTo send the event commands with shaped targets', async () => {
  const page = makePage()
  const { event } = page.window.__KESTU__
  event.listen('kestu://resize', () => {})
  event.listen('x', () => {}, { target: 'main' })
  event.emit('x', { n: 1 })
  event.emitTo('main', 'x')
  event.emitTo({ kind: 'App' }, 'x', 2)
  await settleAll()
  const sent = page.fetches.map((f) => [decodeURIComponent(f.url.slice('ipc://localhost/'.length)), JSON.parse(f.init.body)])
  assert.equal(sent[0][0], 'plugin:event|listen')
  assert.deepEqual(sent[0][1].target, { kind: 'Any' })
  assert.equal(typeof sent[0][1].handler, 'number')
  assert.deepEqual(sent[1][1].target, { kind: 'AnyLabel', label: 'main' })
  assert.deepEqual(sent.slice(2), [
    ['plugin:event|emit', { event: 'x', payload: { n: 1 } }],
    ['plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'main' }, event: 'x' }],
    ['plugin:event|emit_to', { target: { kind: 'App' }, event: 'x', payload: 2 }]
  ])
  assert.equal(event.KestuEvent.WINDOW_CLOSE_REQUESTED, 'kestu://close-requested')
})

test('mockWindows and mockConvertFileSrc change what the page sees until cleared', async () => {
  const { window } = makePage()
  const { core, mocks } = window.__KESTU__
  mocks.mockWindows('second', 'third')
  assert.equal(window.__KESTU_INTERNALS__.metadata.currentWindow.label, 'second')
  assert.deepEqual(await core.invoke('plugin:window|get_all_windows'), ['second', 'third'])
  mocks.mockConvertFileSrc('windows')
  assert.equal(core.convertFileSrc('a b'), 'http://asset.localhost/a%20b')
  mocks.clearMocks()
  assert.equal(window.__KESTU_INTERNALS__.metadata.currentWindow.label, WINDOW_LABEL)
  assert.equal(core.convertFileSrc('a b'), 'asset://localhost/a%20b')
})

test('dpi values convert and serialise as the commands expect', () => {
  const { window } = makePage()
  const { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position } = window.__KESTU__.dpi
  const logical = new LogicalSize(100, 50)
  assert.deepEqual(JSON.parse(JSON.stringify(logical)), { width: 100, height: 50 })
  assert.deepEqual(logical.toPhysical(2), new PhysicalSize(200, 100))
  assert.deepEqual(new PhysicalPosition(30, -10).toLogical(2), new LogicalPosition(15, -5))
  assert.deepEqual(new LogicalSize({ Logical: { width: 1, height: 2 } }), new LogicalSize(1, 2))
  assert.deepEqual(JSON.parse(JSON.stringify({ size: new Size(logical), at: new Position(new PhysicalPosition(1, 2)) })), {
    size: { Logical: { width: 100, height: 50 } },
    at: { Physical: { x: 1, y: 2 } }
  })
  assert.deepEqual(new Size(new PhysicalSize(10, 20)).toLogical(2), new LogicalSize(5, 10))
})

test('zoom hotkeys step by 0.2 within [0.2, 10] and send every change', () => {
  const page = makePage({ zoomHotkeys: true })
  const sent = () => page.fetches.map((f) => JSON.parse(f.init.body).value)
  const key = (k, ctrlKey = true) => page.dispatch('keydown', { key: k, ctrlKey, metaKey: false })
  key('=')
  key('+')
  assert.deepEqual(sent(), [1.2, 1.4])
  assert.equal(page.fetches[0].url, 'ipc://localhost/plugin%3Awebview%7Cset_webview_zoom')
  key('=', false)
  key('a')
  assert.equal(page.fetches.length, 2, 'other keys and keys without Ctrl do nothing')
  for (let i = 0; i < 60; i++) key('+')
  assert.equal(sent().at(-1), 10)
  assert.ok(sent().every((v) => v <= 10))
  key('0')
  assert.equal(sent().at(-1), 1)
  for (let i = 0; i < 10; i++) key('-')
  assert.equal(sent().at(-1), 0.2)
  assert.ok(sent().every((v) => v >= 0.2))

  let prevented = 0
  const wheel = (deltaY) => page.dispatch('mousewheel', { deltaY, ctrlKey: true, preventDefault: () => prevented++ })
  wheel(-1)
  assert.equal(sent().at(-1), 0.4)
  wheel(3)
  assert.equal(sent().at(-1), 0.2)
  assert.equal(prevented, 2)
})

test('resources and permissions reach their plugin commands', async () => {
  const { window } = makePage()
  const { core, mocks } = window.__KESTU__
  const calls = []
  mocks.mockIPC((cmd, args) => calls.push([cmd, args]))
  class Menu extends core.Resource {}
  const menu = new Menu(7)
  await menu.close()
  await core.checkPermissions('demo')
  await core.requestPermissions('demo')
  assert.equal(menu.rid, 7)
  assert.deepEqual(calls, [
    ['plugin:resources|close', { rid: 7 }],
    ['plugin:demo|check_permissions', {}],
    ['plugin:demo|request_permissions', {}]
  ])
})

test('path sends every directory by its number and the text functions unchanged', async () => {
  const page = makePage()
  const { path } = page.window.__KESTU__
  const numbers = {
    audioDir: 1, cacheDir: 2, configDir: 3, dataDir: 4, localDataDir: 5, documentDir: 6,
    downloadDir: 7, pictureDir: 8, publicDir: 9, videoDir: 10, resourceDir: 11, tempDir: 12,
    appConfigDir: 13, appDataDir: 14, appLocalDataDir: 15, appCacheDir: 16, appLogDir: 17,
    desktopDir: 18, executableDir: 19, fontDir: 20, homeDir: 21, runtimeDir: 22, templateDir: 23
  }
  for (const name of Object.keys(numbers)) path[name]()
  path.resolveResource('../icons/a.png')
  path.normalize('a/./b/')
  path.join('a', '', 'b')
  path.resolve('/x', 'y')
  path.dirname('/a/b')
  path.extname('a.tar.gz')
  path.basename('/x/file.txt', '.txt')
  path.basename('/x/file.txt')
  path.isAbsolute('/a')
  await settleAll()
  const sent = page.fetches.map((f) => [decodeURIComponent(f.url.slice('ipc://localhost/'.length)), JSON.parse(f.init.body)])
  const directories = Object.values(numbers).map((directory) => ['plugin:path|resolve_directory', { directory }])
  assert.deepEqual(sent, [
    ...directories,
    ['plugin:path|resolve_directory', { directory: 11, path: '../icons/a.png' }],
    ['plugin:path|normalize', { path: 'a/./b/' }],
    ['plugin:path|join', { paths: ['a', '', 'b'] }],
    ['plugin:path|resolve', { paths: ['/x', 'y'] }],
    ['plugin:path|dirname', { path: '/a/b' }],
    ['plugin:path|extname', { path: 'a.tar.gz' }],
    ['plugin:path|basename', { path: '/x/file.txt', ext: '.txt' }],
    ['plugin:path|basename', { path: '/x/file.txt' }],
    ['plugin:path|is_absolute', { path: '/a' }]
  ])
  // The answer of a directory call is the native side's text.
  const home = path.homeDir()
  await settleAll()
  page.respond(page.fetches.length - 1, { body: '"/home/u"' })
  assert.equal(await home, '/home/u')
  assert.equal(path.BaseDirectory.AppLog, 17)
})

test('the path plugin script gives the separators that sep and delimiter read', () => {
  const { window } = makePage()
  assert.deepEqual({ ...window.__KESTU_INTERNALS__.plugins.path }, { sep: '/', delimiter: ':' })
  assert.equal(Object.isFrozen(window.__KESTU_INTERNALS__.plugins.path), true)
  assert.equal(window.__KESTU__.path.sep(), '/')
  assert.equal(window.__KESTU__.path.delimiter(), ':')
})

test('the link-click script sends links meant for another window to the opener', () => {
  const anchor = (href, target = '') => ({ tagName: 'a', href, target })
  const cases = [
    { what: 'a _blank https link', link: anchor('https://example.org/x', '_blank'), opens: 'https://example.org/x' },
    { what: 'ctrl on a plain link', link: anchor('https://example.org/'), ctrlKey: true, opens: 'https://example.org/' },
    { what: 'shift on a mailto link', link: anchor('mailto:a@example.org'), shiftKey: true, opens: 'mailto:a@example.org' },
    { what: 'a _blank tel link', link: anchor('tel:+123', '_blank'), opens: 'tel:+123' },
    { what: 'a plain left click', link: anchor('https://example.org/') },
    { what: 'the middle button', link: anchor('https://example.org/', '_blank'), button: 1 },
    { what: 'meta held', link: anchor('https://example.org/', '_blank'), metaKey: true },
    { what: 'alt held', link: anchor('https://example.org/', '_blank'), altKey: true },
    { what: 'already prevented', link: anchor('https://example.org/', '_blank'), defaultPrevented: true },
    { what: 'another protocol', link: anchor('ftp://example.org/', '_blank') },
    { what: 'no href', link: anchor('', '_blank') },
    { what: 'no link in the path', link: { tagName: 'SPAN', href: 'https://example.org/', target: '_blank' } }
  ]
  for (const c of cases) {
    const page = makePage()
    let prevented = false
    page.dispatch('click', {
      button: c.button ?? 0,
      ctrlKey: !!c.ctrlKey,
      shiftKey: !!c.shiftKey,
      metaKey: !!c.metaKey,
      altKey: !!c.altKey,
      defaultPrevented: !!c.defaultPrevented,
      composedPath: () => [{ tagName: 'SPAN' }, c.link, { tagName: 'BODY' }],
      preventDefault: () => { prevented = true }
    })
    const sent = page.fetches.map((f) => [decodeURIComponent(f.url.replace('ipc://localhost/', '')), JSON.parse(f.init.body)])
    if (c.opens) {
      assert.equal(prevented, true, c.what)
      assert.deepEqual(sent, [['plugin:opener|open_url', { url: c.opens }]], c.what)
    } else {
      assert.equal(prevented, false, c.what)
      assert.deepEqual(sent, [], c.what)
    }
  }
})
