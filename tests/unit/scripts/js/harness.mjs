// Loads the page-side scripts from the source tree into a fake top-level
// window, the way a web view injects them, so their logic can be exercised
// without a browser engine.
import { readFileSync } from 'node:fs'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { webcrypto } from 'node:crypto'

const here = dirname(fileURLToPath(import.meta.url))
const scriptsDir = join(here, '../../../../src/core/scripts')

// The entries of embedded.txt, read with the rules of KestuEmbedText.cmake.
function readManifest() {
  const entries = new Map()
  let current = null
  for (const rawLine of readFileSync(join(scriptsDir, 'embedded.txt'), 'utf8').split('\n')) {
    const line = rawLine.replace(/#.*$/, '')
    if (/^\s*$/.test(line)) continue
    const entry = /^([A-Za-z_][A-Za-z0-9_]*)\s*:(.*)$/.exec(line)
    let rest
    if (entry) {
      current = entry[1]
      entries.set(current, [])
      rest = entry[2]
    } else {
      rest = line
    }
    for (const file of rest.trim().split(/\s+/).filter(Boolean)) entries.get(current).push(file)
  }
  const texts = {}
  for (const [name, files] of entries) {
    texts[name] = files.map((f) => readFileSync(join(scriptsDir, f), 'utf8')).join('')
  }
  return texts
}

export const sources = readManifest()

// The template rules: JSON values as JSON.parse('...'), raw code verbatim.
export function render(template, { json = {}, raw = {} } = {}) {
  return template.replace(/__(TEMPLATE|RAW)_([A-Za-z0-9_]+?)__/g, (match, kind, name) => {
    if (kind === 'RAW') {
      if (!(name in raw)) throw new Error(`no value for ${match}`)
      return raw[name]
    }
    if (!(name in json)) throw new Error(`no value for ${match}`)
    const text = JSON.stringify(json[name]).replace(/[\\']/g, (c) => '\\' + c)
    return `JSON.parse('${text}')`
  })
}

export const INVOKE_KEY = 'k3y<of>twenty/chars!'
const LISTENERS_FUNCTION = '__internal_unstable_listeners_function_id__'
const LISTENERS_OBJECT = '__internal_unstable_listeners_object_id__'

export function pageScripts({ zoomHotkeys = false, windowLabel = 'main', webviewLabel = 'main' } = {}) {
  const main = render(sources.main, {
    raw: {
      freeze_prototype: '',
      pattern_script: render(sources.pattern, { json: { pattern: { pattern: 'brownfield' } } }),
      ipc_script: render(sources.ipc, { json: { isolation_origin: '' } }),
      core_script: render(sources.core, { json: { os_name: 'linux', protocol_scheme: 'http' } }),
      event_initialization_script: render(sources.event_delivery, {
        json: { listeners_function_name: LISTENERS_FUNCTION, listeners_object_name: LISTENERS_OBJECT }
      })
    }
  })
  const list = [
    sources.bootstrap,
    render(sources.invoke_initialization, {
      raw: { process_ipc_message_fn: sources.process_ipc_message_fn },
      json: { os_name: 'linux', fetch_channel_data_command: 'plugin:__KESTU_CHANNEL__|fetch', invoke_key: INVOKE_KEY }
    }),
    render(sources.metadata, { json: { current_window_label: windowLabel, current_webview_label: webviewLabel } }),
    main,
    '(function () { ' + render(sources.event_plugin, { json: { listeners_object_name: LISTENERS_OBJECT } }) + ' })();',
    sources.global_api_bundle,
    sources.opener_global_api
  ]
  if (zoomHotkeys) list.push(render(sources.zoom_hotkeys, { json: { os_name: 'linux' } }))
  return list
}

// A fake page. `fetch` calls are recorded and answered by the test through
// respond() or fail(); posted messages and console output are recorded too.
export function makePage(options = {}) {
  const fetches = []
  const posted = []
  const warnings = []
  const errors = []
  const domListeners = {}
  const console_ = {
    warn: (...args) => warnings.push(args),
    error: (...args) => errors.push(args),
    log: () => {}
  }
  const fetch = (url, init) =>
    new Promise((resolve, reject) => {
      fetches.push({ url, init, resolve, reject })
      if (options.blockScheme) reject(new TypeError('Load failed'))
    })
  const window = {
    crypto: webcrypto,
    ipc: Object.freeze({ postMessage: (text) => posted.push(text) }),
    addEventListener: (type, fn) => (domListeners[type] ||= []).push(fn)
  }
  // Each script runs in its own function scope, with the fake globals in reach.
  for (const script of pageScripts(options)) {
    new Function('window', 'globalThis', 'fetch', 'Headers', 'console', 'setInterval', 'clearInterval', script)(
      window, window, fetch, Headers, console_, setInterval, clearInterval
    )
  }
  return {
    window,
    fetches,
    posted,
    warnings,
    errors,
    dispatch(type, event) {
      for (const fn of domListeners[type] || []) fn(event)
    },
    // Answers fetch number `index` as the ipc scheme would.
    respond(index, { ok = true, contentType = 'application/json', body = 'null', status = 200 } = {}) {
      const headers = { 'Content-Type': contentType }
      if (ok !== undefined) headers['Kestu-Response'] = ok ? 'ok' : 'error'
      fetches[index].resolve(new Response(body, { headers, status }))
    },
    // What the ipc scheme sends for a call it released unanswered.
    respondUnanswered(index) {
      fetches[index].resolve(new Response(null, { status: 204 }))
    }
  }
}

export const settle = () => new Promise((resolve) => setImmediate(resolve))
export async function settleAll(rounds = 5) {
  for (let i = 0; i < rounds; i++) await settle()
}
