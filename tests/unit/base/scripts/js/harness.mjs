// Loads the page-side scripts into a fake top-level window, the way a web view injects
// them, so their logic can be exercised without a browser engine. The scripts are the
// framework's own rendering, printed at build time by kestu_page_scripts into the file
// that KESTU_PAGE_SCRIPTS names (ctest sets it).
import { readFileSync } from 'node:fs'
import { webcrypto } from 'node:crypto'

const printed = (() => {
  const path = process.env.KESTU_PAGE_SCRIPTS
  if (!path) throw new Error('KESTU_PAGE_SCRIPTS names no file: run these tests through ctest')
  return JSON.parse(readFileSync(path, 'utf8'))
})()

// The fixed inputs the scripts were rendered with.
export const INVOKE_KEY = printed.inputs.invoke_key
export const WINDOW_LABEL = printed.inputs.window_label
export const WEBVIEW_LABEL = printed.inputs.webview_label
// The invoke client alone, rendered for custom schemes over http.
export const coreScript = printed.core

// The top-frame scripts of one web view, in injection order.
export function pageScripts({ zoomHotkeys = false } = {}) {
  const list = zoomHotkeys ? printed.webview_zoom_hotkeys : printed.webview
  return list.filter((s) => s.for_main_frame_only).map((s) => s.script)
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
      // Headers as fetch reads them, whichever form of init the script passed.
      fetches.push({ url, init: { ...init, headers: new Headers(init.headers) }, resolve, reject })
      if (options.blockScheme) reject(new TypeError('Load failed'))
    })
  const window = {
    crypto: webcrypto,
    ipc: Object.freeze({ postMessage: (text) => posted.push(text) }),
    addEventListener: (type, fn) => (domListeners[type] ||= []).push(fn)
  }
  // Only registration: scripts that work on the page's elements are tested in a real page.
  const document = { addEventListener: (type, fn) => (domListeners['document:' + type] ||= []).push(fn) }
  // Each script runs in its own function scope, with the fake globals in reach.
  for (const script of pageScripts(options)) {
    new Function('window', 'globalThis', 'document', 'fetch', 'Headers', 'console', 'setInterval', 'clearInterval', script)(
      window, window, document, fetch, Headers, console_, setInterval, clearInterval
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
