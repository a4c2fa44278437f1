// Hostile calls from pages the client loads from its service: every command it knows of, over
// both transports and as raw scheme requests, with results sent back to the test service,
// which writes them where the test reads them. The service origin is where reports go, so a
// frame of another origin reports there too.
const service = 'https://127.0.0.1:' + location.port;

function report(name, value) {
  return fetch(service + '/report/' + name, { method: 'POST', body: JSON.stringify(value) });
}

function note(text) {
  return fetch(service + '/note', { method: 'POST', body: text });
}

// Each string argument may name its caller, so the launcher's record says who asked.
function argsFor(args, source) {
  return JSON.parse(JSON.stringify(args).replaceAll('{source}', source));
}

// The key as the page-side bridge sends it: read from its own request through a wrapped
// fetch. The key guards against frames that never got the bridge, not against the page
// the bridge runs in, which can always watch its own calls.
async function readKey(internals) {
  const original = window.fetch;
  let key = null;
  window.fetch = (url, init) => {
    // Read as fetch reads them, whatever form the bridge passes them in.
    const headers = new Headers((init && init.headers) || {});
    if (headers.has('Kestu-Invoke-Key')) {
      key = headers.get('Kestu-Invoke-Key');
    }
    return original(url, init);
  };
  try {
    await internals.invoke('plugin:app|version').catch(() => {});
  } finally {
    window.fetch = original;
  }
  return key;
}

function settle(promise) {
  return promise.then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
}

async function overInvoke(internals, list, source) {
  const out = [];
  for (const [cmd, args] of list) out.push(await settle(internals.invoke(cmd, argsFor(args, source))));
  return out;
}

// Raw messages on the message channel, answered through callbacks registered in `internals`
// (which may be another frame's): resolves with one answer per entry, or "unanswered".
function overPost(internals, post, key, list, source, waitMs) {
  return new Promise((resolve) => {
    const out = list.map(() => 'unanswered');
    let left = list.length;
    const done = () => resolve(out);
    const timer = setTimeout(done, waitMs);
    list.forEach(([cmd, args], i) => {
      const record = (kind) => internals.transformCallback((v) => {
        if (out[i] !== 'unanswered') { out[i] = 'twice'; return; }
        out[i] = { [kind]: typeof v === 'string' ? v : JSON.stringify(v) };
        if (--left === 0) { clearTimeout(timer); done(); }
      }, true);
      post(JSON.stringify({ cmd, callback: record('ok'), error: record('err'), payload: argsFor(args, source),
                            options: null, __KESTU_INVOKE_KEY__: key }));
    });
  });
}

function ipcUrl(cmd) { return 'ipc://localhost/' + encodeURIComponent(cmd); }

// One raw scheme request: status, the Kestu-Response header and the text (its length past 1000).
function raw(path, init) {
  return fetch('ipc://localhost/' + path, init).then(
    (r) => r.text().then((t) => ({ status: r.status, response: r.headers.get('Kestu-Response'),
                                  text: t.length > 1000 ? 'length ' + t.length : t })),
    (e) => ({ failed: String(e) }));
}

// Malformed, forged and oversized requests; every one with the command below, granted to
// the client's own start page, so one that got through would answer with a version.
async function rawCases(key) {
  const cmd = encodeURIComponent('plugin:app|version');
  const ids = { 'Kestu-Callback': '1', 'Kestu-Error': '2' };
  const json = { 'Content-Type': 'application/json' };
  const good = { ...json, ...ids, 'Kestu-Invoke-Key': key };
  const cases = {
    'right key': [cmd, { headers: good, body: '{}' }],
    'forged Origin of the app': [cmd, { headers: { ...good, Origin: 'kestu://localhost' }, body: '{}' }],
    'forged origin, lower case': [cmd, { headers: { ...good, origin: 'kestu://localhost' }, body: '{}' }],
    'forged key': [cmd, { headers: { ...good, 'Kestu-Invoke-Key': 'x'.repeat(key.length) }, body: '{}' }],
    'forged key of another length': [cmd, { headers: { ...good, 'Kestu-Invoke-Key': key + 'x' }, body: '{}' }],
    'empty key': [cmd, { headers: { ...good, 'Kestu-Invoke-Key': '' }, body: '{}' }],
    'missing key': [cmd, { headers: { ...json, ...ids }, body: '{}' }],
    'key not ASCII': [cmd, { headers: { ...good, 'Kestu-Invoke-Key': '\u00fc'.repeat(20) }, body: '{}' }],
    'missing callback': [cmd, { headers: { ...json, 'Kestu-Error': '2', 'Kestu-Invoke-Key': key }, body: '{}' }],
    'callback not a number': [cmd, { headers: { ...good, 'Kestu-Callback': '1e3' }, body: '{}' }],
    'negative callback': [cmd, { headers: { ...good, 'Kestu-Callback': '-1' }, body: '{}' }],
    'error id past 32 bits': [cmd, { headers: { ...good, 'Kestu-Error': '4294967296' }, body: '{}' }],
    'content type with parameters': [cmd, { headers: { ...good, 'Content-Type': 'application/json; charset=utf-8' }, body: '{}' }],
    'malformed content type': [cmd, { headers: { ...good, 'Content-Type': 'application/' }, body: '{}' }],
    'text content type': [cmd, { headers: { ...good, 'Content-Type': 'text/plain' }, body: '{}' }],
    'body not JSON': [cmd, { headers: good, body: '{"value": [1, 2' }],
    'body JSON but not an object': [cmd, { headers: good, body: '[1, 2]' }],
    'huge header': [cmd, { headers: { ...good, 'X-Big': 'x'.repeat(60000) }, body: '{}' }],
    'large body': [cmd, { headers: good, body: '{"value": "' + 'y'.repeat(4 << 20) + '"}' }],
    'raw bytes body': [cmd, { headers: { ...ids, 'Content-Type': 'application/octet-stream', 'Kestu-Invoke-Key': key },
                              body: new Uint8Array(1 << 20) }],
    'long command': ['a'.repeat(100000), { headers: good, body: '{}' }],
    'command not UTF-8': ['%ff%fe', { headers: good, body: '{}' }],
    'channel fetch without an id': [encodeURIComponent('plugin:__KESTU_CHANNEL__|fetch'), { headers: good, body: '{}' }],
    'channel fetch of a guessed id': [encodeURIComponent('plugin:__KESTU_CHANNEL__|fetch'),
                                     { headers: { ...good, 'Kestu-Channel-Id': '1' }, body: '{}' }],
    'PUT': [cmd, { headers: good, body: '{}', method: 'PUT' }],
    'GET': [cmd, { method: 'GET' }],
  };
  const out = {};
  for (const [what, [path, init]] of Object.entries(cases)) {
    out[what] = await raw(path, { method: 'POST', ...init });
  }
  return out;
}

function waitFor(test, ms) {
  return new Promise((resolve) => {
    const start = Date.now();
    const timer = setInterval(() => {
      if (test() || Date.now() - start > ms) { clearInterval(timer); resolve(test()); }
    }, 50);
  });
}
