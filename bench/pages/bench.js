// Runs the figures named in the query (fig=seq,par,pm,bytes,json,emit; n calls, m rounds,
// e events) over the transport the page installed as window.__benchTransport, checks every
// answer, and reports {figure: {value, ok}} through the transport's done().
// Each figure times itself with the page's clock, so nothing outside the page adds to it.
;(function () {
  const q = new URLSearchParams(location.search)
  const figures = (q.get('fig') || '').split(',').filter(Boolean)
  const calls = Number(q.get('n') || 5000)
  const rounds = Number(q.get('m') || 20)
  const events = Number(q.get('e') || 10000)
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
    }
  }

  async function main() {
    const t = window.__benchTransport
    const results = {}
    try {
      // Warm both paths first: the first calls pay for compiling and for connection set-up.
      for (let i = 0; i < 200; i++) await t.call('greet', { name: 'w' })
      if (t.pmCall) for (let i = 0; i < 200; i++) await t.pmCall('greet', { name: 'w' })
      for (const f of figures) results[f] = await run[f](t)
    } catch (e) {
      results.error = String(e)
    }
    t.done(results)
  }
  if (document.readyState === 'complete') main()
  else window.addEventListener('load', main)
})()
