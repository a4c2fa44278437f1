import { test } from 'node:test'
import assert from 'node:assert/strict'
import { makePage } from './harness.mjs'

// Every call the page makes, with its arguments as they would be serialised.
function recording(page, answer = () => null) {
  const calls = []
  page.window.__KESTU__.mocks.mockIPC((cmd, args) => {
    calls.push([cmd, JSON.parse(JSON.stringify(args))])
    return answer(cmd, args)
  })
  return calls
}

test('new sends the kind, the options with actions as channels, and a handler channel', async () => {
  const page = makePage()
  const calls = recording(page, () => [5, 'm'])
  const { menu } = page.window.__KESTU__
  const existing = new menu.CheckMenuItem(9, 'c')
  const made = await menu.Menu.new({
    items: [
      existing,
      { id: 'a', text: 'A', action: () => {} },
      { text: 'Sub', items: [{ item: 'Copy' }] },
      { text: 'I', icon: 'Add' }
    ]
  })
  assert.ok(made instanceof menu.Menu)
  assert.equal(made.rid, 5)
  assert.equal(made.id, 'm')
  const [[cmd, args]] = calls
  assert.equal(cmd, 'plugin:menu|new')
  assert.equal(args.kind, 'Menu')
  assert.match(args.handler, /^__CHANNEL__:\d+$/)
  const [first, second, third, fourth] = args.options.items
  assert.deepEqual(first, [9, 'Check'])
  assert.match(second.handler, /^__CHANNEL__:\d+$/)
  assert.equal('action' in second, false)
  assert.deepEqual(third, { text: 'Sub', items: [{ item: 'Copy' }] })
  assert.deepEqual(fourth, { text: 'I', icon: 'Add' })

  await menu.MenuItem.new({ text: 'x', action: () => {} })
  assert.equal('handler' in calls[1][1].options, false, 'the action of new goes to the handler argument only')
})

test('returned triples become objects of their kind, and default sends create_default', async () => {
  const page = makePage()
  const { menu } = page.window.__KESTU__
  const calls = recording(page, (cmd) => {
    if (cmd === 'plugin:menu|create_default') return [1, 'root']
    if (cmd === 'plugin:menu|items') {
      return [[2, 's', 'Submenu'], [3, 'p', 'Predefined'], [4, 'c', 'Check'], [5, 'i', 'Icon'], [6, 'm', 'MenuItem']]
    }
    return null
  })
  const root = await menu.Menu.default()
  assert.deepEqual(calls[0], ['plugin:menu|create_default', {}])
  const items = await root.items()
  const classes = [menu.Submenu, menu.PredefinedMenuItem, menu.CheckMenuItem, menu.IconMenuItem, menu.MenuItem]
  items.forEach((item, i) => assert.ok(item instanceof classes[i], `item ${i}`))
  assert.deepEqual(items.map((i) => [i.rid, i.id, i.kind]), [
    [2, 's', 'Submenu'], [3, 'p', 'Predefined'], [4, 'c', 'Check'], [5, 'i', 'Icon'], [6, 'm', 'MenuItem']
  ])
  assert.equal(await root.get('nothing'), null)
})

test('menu functions send their commands', async () => {
  const page = makePage()
  const calls = recording(page)
  const { menu } = page.window.__KESTU__
  const root = new menu.Menu(1, 'r')
  const sub = new menu.Submenu(2, 's')
  const check = new menu.CheckMenuItem(3, 'c')
  const cases = [
    [() => root.append({ text: 'a' }), ['plugin:menu|append', { rid: 1, kind: 'Menu', items: [{ text: 'a' }] }]],
    [() => sub.prepend([check]), ['plugin:menu|prepend', { rid: 2, kind: 'Submenu', items: [[3, 'Check']] }]],
    [() => root.insert([sub], 2), ['plugin:menu|insert', { rid: 1, kind: 'Menu', items: [[2, 'Submenu']], position: 2 }]],
    [() => root.remove(check), ['plugin:menu|remove', { rid: 1, kind: 'Menu', item: [3, 'Check'] }]],
    [() => root.removeAt(0), ['plugin:menu|remove_at', { rid: 1, kind: 'Menu', position: 0 }]],
    [() => root.popup(), ['plugin:menu|popup', { rid: 1, kind: 'Menu', window: null, at: null }]],
    [() => sub.popup({ Logical: { x: 3, y: 4 } }, 'w'),
      ['plugin:menu|popup', { rid: 2, kind: 'Submenu', window: 'w', at: { Logical: { x: 3, y: 4 } } }]],
    [() => root.setAsAppMenu(), ['plugin:menu|set_as_app_menu', { rid: 1 }]],
    [() => root.setAsWindowMenu('main'), ['plugin:menu|set_as_window_menu', { rid: 1, window: 'main' }]],
    [() => check.setChecked(true), ['plugin:menu|set_checked', { rid: 3, checked: true }]],
    [() => check.isChecked(), ['plugin:menu|is_checked', { rid: 3 }]],
    [() => check.setAccelerator(), ['plugin:menu|set_accelerator', { rid: 3, kind: 'Check', accelerator: null }]],
    [() => check.setText('t'), ['plugin:menu|set_text', { rid: 3, kind: 'Check', text: 't' }]],
    [() => sub.setEnabled(false), ['plugin:menu|set_enabled', { rid: 2, kind: 'Submenu', enabled: false }]],
    [() => sub.setIcon(null), ['plugin:menu|set_icon', { rid: 2, kind: 'Submenu', icon: null }]]
  ]
  for (const [call, expected] of cases) {
    calls.length = 0
    await call()
    assert.deepEqual(calls, [expected])
  }
})
