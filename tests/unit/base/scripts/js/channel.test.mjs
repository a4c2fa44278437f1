import { test } from 'node:test'
import assert from 'node:assert/strict'
import { makePage, settleAll } from './harness.mjs'

function channelPage() {
  const page = makePage()
  const { Channel } = page.window.__KESTU__.core
  const internals = page.window.__KESTU_INTERNALS__
  return { page, Channel, internals }
}

test('a channel hands messages over in index order and ends at the end marker', () => {
  const cases = [
    // [arrivals, messages handed over, unregistered afterwards]
    { arrivals: [{ index: 1, message: 'one' }, { end: true, index: 2 }, { index: 0, message: 'zero' }], handed: ['zero', 'one'], ended: true },
    { arrivals: [{ index: 0, message: 'a' }, { index: 1, message: 'b' }, { end: true, index: 2 }], handed: ['a', 'b'], ended: true },
    { arrivals: [{ end: true, index: 0 }], handed: [], ended: true },
    { arrivals: [{ index: 2, message: 'c' }, { index: 0, message: 'a' }], handed: ['a'], ended: false },
    { arrivals: [{ index: 2, message: 'c' }, { end: true, index: 3 }, { index: 1, message: 'b' }], handed: [], ended: false }
  ]
  for (const c of cases) {
    const { Channel, internals } = channelPage()
    const handed = []
    const channel = new Channel((message) => handed.push(message))
    for (const arrival of c.arrivals) internals.runCallback(channel.id, arrival)
    assert.deepEqual(handed, c.handed, JSON.stringify(c.arrivals))
    assert.equal(!internals.callbacks.has(channel.id), c.ended, JSON.stringify(c.arrivals))
  }
})

test('a message after the end only warns', () => {
  const { page, Channel, internals } = channelPage()
  const handed = []
  const channel = new Channel((message) => handed.push(message))
  internals.runCallback(channel.id, { index: 1, message: 'one' })
  internals.runCallback(channel.id, { end: true, index: 2 })
  internals.runCallback(channel.id, { index: 0, message: 'zero' })
  internals.runCallback(channel.id, { index: 2, message: 'late' })
  assert.deepEqual(handed, ['zero', 'one'])
  assert.equal(page.warnings.length, 1)
  assert.match(page.warnings[0][0], new RegExp(`${channel.id}`))
})

test('a channel travels as its text form and its handler can be replaced', () => {
  const { page, Channel, internals } = channelPage()
  const channel = new Channel()
  assert.equal(JSON.stringify({ handler: channel }), `{"handler":"__CHANNEL__:${channel.id}"}`)
  internals.invoke('plugin:x|y', { onEvent: channel })
  assert.deepEqual(JSON.parse(page.fetches[0].init.body), { onEvent: `__CHANNEL__:${channel.id}` })

  const handed = []
  channel.onmessage = (message) => handed.push(message)
  internals.runCallback(channel.id, { index: 0, message: 'x' })
  assert.deepEqual(handed, ['x'])
  assert.equal(typeof channel.onmessage, 'function')
})

test('addPluginListener falls back to the camel-case command and unregisters by channel id', async () => {
  const page = makePage()
  const { addPluginListener } = page.window.__KESTU__.core
  const pending = addPluginListener('demo', 'tick', () => {})
  await settleAll()
  assert.equal(page.fetches[0].url, 'ipc://localhost/plugin%3Ademo%7Cregister_listener')
  const first = JSON.parse(page.fetches[0].init.body)
  assert.equal(first.event, 'tick')
  assert.match(first.handler, /^__CHANNEL__:\d+$/)
  page.respond(0, { ok: false, contentType: 'text/plain', body: 'plugin demo not found' })
  await settleAll()
  assert.equal(page.fetches[1].url, 'ipc://localhost/plugin%3Ademo%7CregisterListener')
  assert.deepEqual(JSON.parse(page.fetches[1].init.body), first)
  page.respond(1)
  const listener = await pending
  assert.equal(`__CHANNEL__:${listener.channelId}`, first.handler)

  listener.unregister()
  await settleAll()
  assert.equal(page.fetches[2].url, 'ipc://localhost/plugin%3Ademo%7Cremove_listener')
  assert.deepEqual(JSON.parse(page.fetches[2].init.body), { event: 'tick', channelId: listener.channelId })
})
