// Runs the figures named in the query (fig=seq,par,pm,bytes,json,emit,sweep,grow,mem,winmem,
// stream, and bench/instructions' count_seq,count_pm,count_emit,count_bytes; n calls, m rounds,
// e events, l listener counts, w windows, g invoke counts, c window cycles, s stream MiB, ops
// and reps for the counted regions) over the transport the page installed as window.__benchTransport,
// checks every answer, and reports {figure: {value, ok}} through the transport's done(). A
// figure of several values reports each under a name of its own (sweep: bytes_1k, ...).
// Each figure times itself with the page's clock, so nothing outside the page adds to it.
;(function () {
  const q = new URLSearchParams(location.search)
  const figures = (q.get('fig') || '').split(',').filter(Boolean)
  const calls = Number(q.get('n') || 5000)
  const rounds = Number(q.get('m') || 20)
  const events = Number(q.get('e') || 10000)
  const [fewListeners, manyListeners] = (q.get('l') || '100,10000').split(',').map(Number)
  const windows = Number(q.get('w') || 10)
  const [fewInvokes, manyInvokes] = (q.get('g') || '1000,100000').split(',').map(Number)
  const cycles = Number(q.get('c') || 1000)
  const streamMiB = Number(q.get('s') || 64)
  const MiB = 1 << 20
  const greeting = (name) => `Hello, ${name}! You've been greeted from C++!`

  function bytesRight(buffer) {
    if (!(buffer instanceof ArrayBuffer)) return false
    const b = new Uint8Array(buffer)
    if (b.length !== 8 * MiB) return false
    for (const i of [0, 1, 250, 251, 4321987, b.length - 1]) if (b[i] !== i % 251) return false
    return true
  }
  function jsonRight(a) {
    return Array.isArray(a) && a.length > 100000 && a[0] === 0 && a[12345] === 12345 && a[a.length - 1] === a.length - 1
  }
  const seconds = (t0) => (performance.now() - t0) / 1000
  // Byte i of every byte answer and of the stream is i % 251.
  function patternRight(b, offset) {
    for (const i of [0, 1, b.length >> 1, b.length - 1]) if (i < b.length && b[i] !== (offset + i) % 251) return false
    return true
  }
  function countingRight(a, size) {
    return Array.isArray(a) && JSON.stringify(a).length >= size && a[0] === 0 && a[a.length - 1] === a.length - 1
  }
  const SIZES = [['1k', 1024], ['64k', 64 * 1024], ['1m', MiB], ['8m', 8 * MiB]]

  // MiB/s of byte and JSON answers of each size; small answers are asked for more often so
  // that every size moves a similar amount.
  async function sweep(t, out) {
    for (const [name, size] of SIZES) {
      const times = Math.max(rounds, Math.min(calls, Math.floor((32 * MiB) / size)))
      for (const [kind, right] of [
        ['bytes', (v) => v instanceof ArrayBuffer && v.byteLength === size && patternRight(new Uint8Array(v), 0)],
        ['json', (v) => countingRight(v, size)]
      ]) {
        let ok = true
        const t0 = performance.now()
        for (let i = 0; i < times; i++) if (!right(await t.call(kind + '_n', { size }))) ok = false
        out[`${kind}_${name}`] = { value: (times * size) / MiB / seconds(t0), ok }
      }
    }
  }
  // Sequential calls with unrelated state added: event listeners (where the transport has a
  // bus), then more windows.
  async function grow(t, out) {
    const unlisten = []
    const listenTo = async (count) => {
      while (unlisten.length < count) unlisten.push(await t.listen('unrelated-' + unlisten.length))
    }
    if (t.listen) await listenTo(1)
    out.grow_l1 = await sequential(t.call)
    if (t.listen) {
      await listenTo(fewListeners)
      out.grow_lfew = await sequential(t.call)
      await listenTo(manyListeners)
      out.grow_lmany = await sequential(t.call)
      while (unlisten.length > 1) await unlisten.pop()()
    }
    const opened = await t.native('windows', { count: windows - 1 })
    const result = await sequential(t.call)
    out.grow_w = { value: result.value, ok: result.ok && opened === windows - 1 }
  }
  const rss = async (t) => {
    const kib = await t.call('rss', {})
    if (!(kib > 0)) throw new Error('no memory reading')
    return kib
  }
  // UI-process memory after many calls minus after a few (MiB).
  async function mem(t) {
    let ok = true
    const call = async (i) => { if ((await t.call('greet', { name: 'm' + i })) !== greeting('m' + i)) ok = false }
    let i = 0
    for (; i < fewInvokes; i++) await call(i)
    const before = await rss(t)
    for (; i < manyInvokes; i++) await call(i)
    return { value: ((await rss(t)) - before) / 1024, ok }
  }
  // The same after window open/close cycles of a second window, from after the first few.
  async function winmem(t) {
    let ok = true
    const cycle = async (from, count) => { if ((await t.native('cycle', { from, count })) !== count) ok = false }
    const warm = Math.min(10, cycles)
    await cycle(0, warm)
    const before = await rss(t)
    for (let done = 0; done < cycles;) {
      const count = Math.min(50, cycles - done)
      await cycle(warm + done, count)
      done += count
    }
    return { value: ((await rss(t)) - before) / 1024, ok }
  }

  // Regions whose instructions bench/instructions counts under callgrind, each between two
  // marks in both processes: a `mark` call, which the UI process's answer counts from, and the
  // construction of an Intl.DisplayNames, whose call into ICU callgrind is told to count from
  // in the web process. Every figure runs `reps` pairs of regions: the baseline, with no
  // operation (the marks and the loop alone), then one with `ops` operations (`<figure>_ops`
  // for one figure), after a round of them outside any region: whatever the first operations
  // of a kind build once (a payload, compiled code) is no cost of an operation.
  const reps = Number(q.get('reps') || 2)
  const markWeb = () => { window.__benchMark = new Intl.DisplayNames(['en'], { type: 'region' }) }
  async function counted(t, name, body) {
    const ops = Number(q.get(name + '_ops') || 200)
    let ok = await body(ops)
    const region = async (count, label) => {
      await t.call('mark', { label: 'open' })
      markWeb()
      if (!(await body(count))) ok = false
      markWeb()
      await t.call('mark', { label: `${name}:${label}` })
    }
    for (let r = 0; r < reps; r++) {
      await region(0, 'base')
      await region(ops, 'ops')
    }
    return { value: reps, ok }
  }
  // `count` calls one after the other, each answer checked.
  const callsOf = (call, cmd, args, right) => async (count) => {
    let ok = true
    for (let i = 0; i < count; i++) if (!right(await call(cmd, args(i)), i)) ok = false
    return ok
  }
  const greets = (call) => callsOf(call, 'greet', (i) => ({ name: 'n' + i }), (v, i) => v === greeting('n' + i))

  async function sequential(call) {
    let ok = true
    const t0 = performance.now()
    for (let i = 0; i < calls; i++) if ((await call('greet', { name: 'n' + i })) !== greeting('n' + i)) ok = false
    return { value: calls / seconds(t0), ok }
  }
  async function concurrent(call) {
    const t0 = performance.now()
    const all = await Promise.all(Array.from({ length: calls }, (_, i) => call('greet', { name: 'n' + i })))
    const value = calls / seconds(t0)
    return { value, ok: all.every((v, i) => v === greeting('n' + i)) }
  }
  async function large(call, cmd, right, mib) {
    let ok = true
    const t0 = performance.now()
    for (let i = 0; i < rounds; i++) if (!right(await call(cmd, {}))) ok = false
    return { value: (rounds * mib) / seconds(t0), ok }
  }

  const run = {
    seq: (t) => sequential(t.call),
    par: (t) => concurrent(t.call),
    pm: (t) => sequential(t.pmCall || t.call),
    bytes: (t) => large(t.call, 'bytes', bytesRight, 8),
    json: (t) => large(t.call, 'json', jsonRight, 1),
    emit: async (t) => {
      const { elapsed, ok } = await t.emit(events)
      return { value: events / elapsed, ok }
    },
    sweep: (t, out) => sweep(t, out),
    grow: (t, out) => grow(t, out),
    mem: (t) => mem(t),
    winmem: (t) => winmem(t),
    count_seq: (t) => counted(t, 'count_seq', greets(t.call)),
    count_pm: (t) => counted(t, 'count_pm', greets(t.pmCall || t.call)),
    count_emit: (t) => counted(t, 'count_emit', async (count) => (await t.emit(count)).ok),
    count_bytes: (t) => counted(t, 'count_bytes', callsOf(t.call, 'bytes_n', () => ({ size: MiB }),
      (v) => v instanceof ArrayBuffer && v.byteLength === MiB && patternRight(new Uint8Array(v), 0))),
    stream: async (t) => {
      const t0 = performance.now()
      const ok = await t.stream(streamMiB * MiB, 64 * 1024)
      return { value: streamMiB / seconds(t0), ok }
    }
  }

  async function main() {
    const t = window.__benchTransport
    const results = {}
    try {
      // Warm both paths first: the first calls pay for compiling and for connection set-up.
      for (let i = 0; i < 200; i++) await t.call('greet', { name: 'w' })
      if (t.pmCall) for (let i = 0; i < 200; i++) await t.pmCall('greet', { name: 'w' })
      for (const f of figures) {
        const value = await run[f](t, results)
        if (value) results[f] = value
      }
    } catch (e) {
      results.error = String(e)
    }
    t.done(results)
  }
  if (document.readyState === 'complete') main()
  else window.addEventListener('load', main)
})()
