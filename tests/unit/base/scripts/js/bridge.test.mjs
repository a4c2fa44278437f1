import { test } from 'node:test'
import assert from 'node:assert/strict'
import { INVOKE_KEY, coreScript, makePage, settleAll } from './harness.mjs'

test('the bootstrap marks the page and the bridge members are fixed', () => {
  const { window } = makePage()
  assert.equal(window.isKestu, true)
  const internals = window.__KESTU_INTERNALS__
  for (const name of ['postMessage', 'metadata', '__KESTU_PATTERN__', 'ipc', 'invoke', 'runCallback', 'callbacks']) {
    const descriptor = Object.getOwnPropertyDescriptor(internals, name)
    assert.ok(descriptor, name)
    assert.equal(descriptor.writable, false, name)
    assert.equal(descriptor.enumerable, false, name)
  }
  assert.deepEqual(Object.keys(internals), ['plugins'])
  assert.ok(Object.isFrozen(internals.__KESTU_PATTERN__))
  assert.equal(internals.__KESTU_PATTERN__.pattern, 'brownfield')
  assert.deepEqual(internals.metadata, { currentWindow: { label: 'main' }, currentWebview: { label: 'main' } })
})

test('invoke POSTs to the ipc scheme with the four headers and settles by Kestu-Response', async () => {
  const page = makePage()
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const greeting = invoke('greet', { name: 'Ada' })
  const failure = invoke('plugin:event|listen', { event: 'x' })
  assert.equal(page.fetches.length, 2)

  const [greet, listen] = page.fetches
  assert.equal(greet.url, 'ipc://localhost/greet')
  assert.equal(listen.url, 'ipc://localhost/plugin%3Aevent%7Clisten')
  assert.equal(greet.init.method, 'POST')
  assert.equal(greet.init.body, '{"name":"Ada"}')
  const headers = greet.init.headers
  assert.equal(headers.get('Content-Type'), 'application/json')
  assert.equal(headers.get('Kestu-Invoke-Key'), INVOKE_KEY)
  assert.match(headers.get('Kestu-Callback'), /^\d+$/)
  assert.match(headers.get('Kestu-Error'), /^\d+$/)
  assert.notEqual(headers.get('Kestu-Callback'), headers.get('Kestu-Error'))

  page.respond(0, { body: '"Hello, Ada!"' })
  page.respond(1, { ok: false, contentType: 'text/plain', body: 'not allowed' })
  assert.equal(await greeting, 'Hello, Ada!')
  await assert.rejects(failure, (reason) => reason === 'not allowed')
  // Both callbacks of each call are gone once it has settled.
  assert.equal(page.window.__KESTU_INTERNALS__.callbacks.size, 0)
})

test("a caller's headers go with the call and cannot replace the protocol's", async () => {
  const page = makePage()
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const forged = { 'X-Extra': 'yes', 'Kestu-Callback': '7', 'Kestu-Invoke-Key': 'forged', 'Content-Type': 'text/html' }
  const cases = [forged, new Headers(forged), Object.entries(forged)]
  for (const [index, headers] of cases.entries()) {
    const answer = invoke('greet', { name: 'Ada' }, { headers })
    const sent = page.fetches[index].init.headers
    assert.equal(sent.get('X-Extra'), 'yes')
    assert.equal(sent.get('Content-Type'), 'application/json')
    assert.equal(sent.get('Kestu-Invoke-Key'), INVOKE_KEY)
    assert.notEqual(sent.get('Kestu-Callback'), '7')
    assert.match(sent.get('Kestu-Callback'), /^\d+$/)
    page.respond(index, { body: '"hi"' })
    assert.equal(await answer, 'hi')
  }
  assert.equal(page.window.__KESTU_INTERNALS__.callbacks.size, 0)
})

test('every call of a document presents its one page token, which no caller header replaces', async () => {
  const tokenOf = (headers) => headers.get('Kestu-Page-Token')
  const page = makePage()
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const forged = { 'kestu-page-token': 'forged', 'X-Extra': 'yes' }
  for (const headers of [undefined, forged, new Headers(forged), Object.entries(forged)]) {
    invoke('greet', null, { headers })
  }
  const tokens = page.fetches.map((f) => tokenOf(f.init.headers))
  assert.match(tokens[0], /^[0-9a-f]{32}$/)
  assert.deepEqual(tokens, Array(tokens.length).fill(tokens[0]))

  // Another document makes another token; on the fallback path too, a caller's header is replaced.
  const other = makePage({ blockScheme: true })
  const otherInvoke = other.window.__KESTU_INTERNALS__.invoke
  otherInvoke('first')
  await settleAll()
  const otherToken = tokenOf(other.fetches[0].init.headers)
  assert.notEqual(otherToken, tokens[0])
  for (const headers of [forged, new Headers(forged), Object.entries(forged)]) {
    otherInvoke('greet', null, { headers })
  }
  for (const text of other.posted) {
    const posted = JSON.parse(text).options.headers
    const names = Object.keys(posted).filter((name) => name.toLowerCase() === 'kestu-page-token')
    assert.deepEqual(names, ['Kestu-Page-Token'])
    assert.equal(posted['Kestu-Page-Token'], otherToken)
  }

  // Like the invoke key, the token is not reachable from the bridge object or the window.
  const internals = page.window.__KESTU_INTERNALS__
  for (const name of Reflect.ownKeys(internals)) {
    assert.ok(!JSON.stringify(internals[name] ?? null)?.includes(tokens[0]), String(name))
  }
  assert.ok(!Object.values(page.window).some((v) => v === tokens[0]))
})

test('a fetch of a parked value is never sent over postMessage', async () => {
  const page = makePage({ blockScheme: true })
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const fetchCommand = 'plugin:__KESTU_CHANNEL__|fetch'
  const options = { headers: { 'Kestu-Channel-Id': '3' } }
  // Its own failure does not send it again, nor does an earlier failure of another call.
  await assert.rejects(invoke(fetchCommand, null, options), /Load failed/)
  invoke('greet')
  await settleAll()
  const later = invoke(fetchCommand, null, options)
  await assert.rejects(later, /Load failed/)
  const fetchUrl = 'ipc://localhost/plugin%3A__KESTU_CHANNEL__%7Cfetch'
  assert.deepEqual(
    page.fetches.map((f) => f.url),
    [fetchUrl, 'ipc://localhost/greet', fetchUrl]
  )
  assert.deepEqual(
    page.posted.map((text) => JSON.parse(text).cmd),
    ['greet']
  )
})

test('answers are decoded by content type', async () => {
  const cases = [
    { contentType: 'application/json', body: '{"a":[1,2]}', expected: { a: [1, 2] } },
    { contentType: 'text/plain', body: 'plain words', expected: 'plain words' },
    { contentType: 'application/octet-stream', body: new Uint8Array([7, 8]), expected: new Uint8Array([7, 8]).buffer }
  ]
  for (const c of cases) {
    const page = makePage()
    const answer = page.window.__KESTU_INTERNALS__.invoke('cmd')
    page.respond(0, c)
    assert.deepEqual(await answer, c.expected, c.contentType)
  }
})

test('the payload encoder sends bytes raw at the top level and as numbers inside JSON', async () => {
  const page = makePage()
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const bytes = new Uint8Array([1, 2, 255])
  class Tagged {
    __KESTU_TO_IPC_KEY__() {
      return 'tagged!'
    }
  }
  invoke('raw', bytes)
  invoke('buffer', bytes.buffer)
  invoke('nested', { data: bytes, buffer: new Uint8Array([9]).buffer, map: new Map([['k', 1]]), tagged: new Tagged() })
  invoke('empty')
  // Values that need converting are found however deep they sit, also behind plain data.
  invoke('deep', { plain: [1, 'two', null, { three: true }], list: [[{ m: new Map([['a', 2]]) }]] })
  invoke('dated', { at: new Date(0) })

  assert.equal(page.fetches[0].init.headers.get('Content-Type'), 'application/octet-stream')
  assert.equal(page.fetches[0].init.body, bytes)
  assert.equal(page.fetches[1].init.headers.get('Content-Type'), 'application/octet-stream')
  assert.equal(page.fetches[1].init.body, bytes.buffer)
  assert.equal(page.fetches[2].init.headers.get('Content-Type'), 'application/json')
  assert.deepEqual(JSON.parse(page.fetches[2].init.body), { data: [1, 2, 255], buffer: [9], map: { k: 1 }, tagged: 'tagged!' })
  assert.equal(page.fetches[3].init.body, '{}')
  assert.deepEqual(JSON.parse(page.fetches[4].init.body), {
    plain: [1, 'two', null, { three: true }],
    list: [[{ m: { a: 2 } }]]
  })
  assert.equal(page.fetches[5].init.body, '{"at":"1970-01-01T00:00:00.000Z"}')
})

test('after one failed request every call goes through window.ipc.postMessage', async () => {
  const page = makePage({ blockScheme: true })
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  const first = invoke('greet', { name: 'Ada', bytes: new Uint8Array([3]) }, { headers: { 'X-Extra': 'yes' } })
  await settleAll()
  invoke('second')
  await settleAll()

  assert.equal(page.fetches.length, 1, 'the scheme is tried only once')
  assert.equal(page.warnings.length, 1)
  assert.match(page.warnings[0][0], /^IPC custom protocol failed, Kestu will now use the postMessage interface instead/)
  assert.equal(page.posted.length, 2)
  const message = JSON.parse(page.posted[0])
  assert.deepEqual(Object.keys(message), ['cmd', 'callback', 'error', 'options', 'payload', '__KESTU_INVOKE_KEY__'])
  assert.equal(message.cmd, 'greet')
  assert.deepEqual(message.payload, { name: 'Ada', bytes: [3] })
  // The fallback carries the same page token as the failed scheme request.
  const token = page.fetches[0].init.headers.get('Kestu-Page-Token')
  assert.deepEqual(message.options, {
    headers: { 'X-Extra': 'yes', 'Kestu-Page-Token': token },
    customProtocolIpcBlocked: true
  })
  assert.equal(message.__KESTU_INVOKE_KEY__, INVOKE_KEY)
  assert.equal(JSON.parse(page.posted[1]).options.customProtocolIpcBlocked, true)

  // The native side answers by evaluating a runCallback call.
  page.window.__KESTU_INTERNALS__.runCallback(message.callback, 'Hello')
  assert.equal(await first, 'Hello')
})

test('a posted call is the one text the native side scans: its members in order, written as JSON.stringify writes them', async () => {
  const page = makePage({ blockScheme: true })
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  invoke('first')
  await settleAll()
  const token = page.fetches[0].init.headers.get('Kestu-Page-Token')
  // (payload, options, the payload as it is written)
  const cases = [
    [{ name: 'n1' }, undefined, { name: 'n1' }],
    ['text "quoted" é\u2028', undefined, 'text "quoted" é\u2028'],
    [42, null, 42],
    [null, undefined, null],
    [new Map([['k', new Uint8Array([1, 2])]]), undefined, { k: [1, 2] }],
    [{ at: new Date(0) }, undefined, { at: '1970-01-01T00:00:00.000Z' }],
    [{ deep: [[{ m: new Map([['a', 2]]) }]] }, undefined, { deep: [[{ m: { a: 2 } }]] }],
    [new Uint8Array([7, 8]), undefined, [7, 8]],
    [[1, 'two'], undefined, [1, 'two']],
    [{ name: 'n2' }, { headers: { 'X-Extra': 'yes' } }, { name: 'n2' }]
  ]
  for (const [payload, options] of cases) invoke('plugin:event|listen', payload, options)
  await settleAll()
  assert.equal(page.posted.length, cases.length + 1)
  cases.forEach(([, options, written], i) => {
    const text = page.posted[i + 1]
    const { callback, error } = JSON.parse(text)
    const expected = JSON.stringify({
      cmd: 'plugin:event|listen',
      callback,
      error,
      options: { headers: { ...options?.headers, 'Kestu-Page-Token': token }, customProtocolIpcBlocked: true },
      payload: written,
      __KESTU_INVOKE_KEY__: INVOKE_KEY
    })
    assert.equal(text, expected, `case ${i}`)
  })
})

test('a call released unanswered neither settles nor goes out again, and the scheme stays in use', async () => {
  const page = makePage()
  const invoke = page.window.__KESTU_INTERNALS__.invoke
  let settled = false
  invoke('dropped').then(
    () => (settled = true),
    () => (settled = true)
  )
  page.respondUnanswered(0)
  await settleAll()
  assert.equal(settled, false)
  assert.equal(page.posted.length, 0, 'the call was sent again over postMessage')
  assert.equal(page.warnings.length, 0)
  assert.equal(page.window.__KESTU_INTERNALS__.callbacks.size, 2, 'its callbacks wait for an answer that never comes')

  const next = invoke('greet')
  assert.equal(page.fetches.length, 2, 'later calls still use the scheme')
  page.respond(1, { body: '"hi"' })
  assert.equal(await next, 'hi')
  // A failed request is still what switches transports.
  const third = invoke('third')
  page.fetches[2].reject(new TypeError('Load failed'))
  await settleAll()
  assert.equal(page.posted.length, 1)
  assert.equal(JSON.parse(page.posted[0]).cmd, 'third')
  page.window.__KESTU_INTERNALS__.runCallback(JSON.parse(page.posted[0]).callback, 3)
  assert.equal(await third, 3)
})

test('the invoke key is not reachable from the bridge object', () => {
  const { window } = makePage()
  const internals = window.__KESTU_INTERNALS__
  for (const name of Reflect.ownKeys(internals)) {
    const value = internals[name]
    assert.ok(!JSON.stringify(value ?? null)?.includes(INVOKE_KEY), String(name))
  }
  assert.ok(!Object.values(window).some((v) => v === INVOKE_KEY))
})

test('the callback registry runs, forgets and warns about unknown ids', () => {
  const page = makePage()
  const internals = page.window.__KESTU_INTERNALS__
  const seen = []
  const many = internals.transformCallback((data) => seen.push(['many', data]))
  const once = internals.transformCallback((data) => seen.push(['once', data]), true)
  internals.runCallback(many, 1)
  internals.runCallback(many, 2)
  internals.runCallback(once, 3)
  internals.runCallback(once, 4)
  assert.deepEqual(seen, [['many', 1], ['many', 2], ['once', 3]])
  assert.equal(page.warnings.length, 1)
  assert.match(page.warnings[0][0], new RegExp(`callback id ${once}\\b.*reloaded`))
  assert.ok(internals.callbacks.has(many))
  internals.unregisterCallback(many)
  assert.equal(internals.callbacks.size, 0)
})

test('convertFileSrc builds scheme URLs from encoded paths', () => {
  const { window } = makePage()
  const { convertFileSrc } = window.__KESTU_INTERNALS__
  assert.equal(convertFileSrc('/home/a b/c#d.png'), 'asset://localhost/%2Fhome%2Fa%20b%2Fc%23d.png')
  assert.equal(convertFileSrc('greet', 'ipc'), 'ipc://localhost/greet')
})

test('event deliveries reach the listed listeners and the event plugin forgets them', () => {
  const page = makePage()
  const { window } = page
  const internals = window.__KESTU_INTERNALS__
  const seen = []
  const handlerA = internals.transformCallback((e) => seen.push(['a', e.id, e.payload]))
  const handlerB = internals.transformCallback((e) => seen.push(['b', e.id, e.payload]))
  // What the event plugin's registration script leaves in the page.
  window.__internal_unstable_listeners_object_id__ = { ping: { 4: { handlerId: handlerA }, 7: { handlerId: handlerB } } }
  const deliver = window.__internal_unstable_listeners_function_id__
  deliver({ event: 'ping', payload: 1 }, [7, 4, 99])
  deliver({ event: 'other', payload: 2 }, [4])
  window.__KESTU_EVENT_PLUGIN_INTERNALS__.unregisterListener('ping', 4)
  deliver({ event: 'ping', payload: 3 }, [4, 7])
  assert.deepEqual(seen, [['b', 7, 1], ['a', 4, 1], ['b', 7, 3]])
  assert.equal(page.warnings.length, 1, 'the forgotten callback only warns')
})

test('a list of deliveries runs in order, and a listener that throws costs no other listener or event', () => {
  const page = makePage()
  const { window } = page
  const internals = window.__KESTU_INTERNALS__
  const seen = []
  const throwing = internals.transformCallback((e) => {
    seen.push(['t', e.id, e.payload])
    throw new Error('listener broke')
  })
  const quiet = internals.transformCallback((e) => seen.push(['q', e.id, e.event, e.payload]))
  window.__internal_unstable_listeners_object_id__ = {
    ping: { 1: { handlerId: throwing }, 2: { handlerId: quiet } },
    pong: { 3: { handlerId: quiet } }
  }
  const deliver = window.__internal_unstable_listeners_function_id__
  deliver([
    ['ping', { n: 1 }, [1, 2]],
    ['nobody', 0, [1]],
    ['pong', null, [3]],
    ['ping', [2], [2, 1]]
  ])
  assert.deepEqual(seen, [
    ['t', 1, { n: 1 }],
    ['q', 2, 'ping', { n: 1 }],
    ['q', 3, 'pong', null],
    ['q', 2, 'ping', [2]],
    ['t', 1, [2]]
  ])
  assert.equal(page.errors.length, 2, 'each throw is reported')
  assert.equal(page.errors[0][0].message, 'listener broke')
})

test('invoke calls made before ipc exists wait and then go out in order', async (t) => {
  t.mock.timers.enable({ apis: ['setInterval'] })
  const window = { __KESTU_INTERNALS__: { plugins: {} }, crypto: globalThis.crypto }
  new Function('window', coreScript)(window)
  const internals = window.__KESTU_INTERNALS__
  const first = internals.invoke('first')
  internals.invoke('second', { n: 2 })
  t.mock.timers.tick(50)

  const sent = []
  Object.defineProperty(internals, 'ipc', { value: (message) => sent.push(message) })
  assert.deepEqual(sent, [])
  t.mock.timers.tick(50)
  assert.deepEqual(sent.map((m) => [m.cmd, m.payload]), [['first', {}], ['second', { n: 2 }]])
  internals.invoke('third')
  assert.equal(sent.length, 3, 'once ipc exists, calls go out at once')
  internals.runCallback(sent[0].callback, 'done')
  assert.equal(await first, 'done')
})
