// What a page can observe of the objects the injected scripts give it, as plain JSON: every
// object reachable from the page globals below through own properties and prototypes, each
// with its own keys in their order, their attributes and what each holds, without calling a
// getter or any function of the API. A value met before is written as the path it was first
// met under, so that shared objects (a class in two namespaces) show as shared.
// `record(first)` answers { probes, graph }, the probes first when `first` is 'probes'.
;(function () {
  const AsyncFunction = Object.getPrototypeOf(async function () {})
  // Objects of the engine itself stop the walk: they are the same on every page.
  const builtins = new Map([
    [Object.prototype, '%Object.prototype%'],
    [Function.prototype, '%Function.prototype%'],
    [AsyncFunction, '%AsyncFunction.prototype%'],
    [Array.prototype, '%Array.prototype%'],
    [Map.prototype, '%Map.prototype%'],
    [Promise.prototype, '%Promise.prototype%'],
    [Error.prototype, '%Error.prototype%'],
    [window, '%window%']
  ])

  function keyName(key) {
    return typeof key === 'symbol' ? `@@${key.description}` : key
  }

  function attributes(d) {
    return ('value' in d ? (d.writable ? 'w' : '-') : 'a') + (d.enumerable ? 'e' : '-') + (d.configurable ? 'c' : '-')
  }

  function walk(roots) {
    const seen = new Map(builtins)
    const nodes = []
    const queue = []
    function ref(value, path) {
      if (value === null || (typeof value !== 'object' && typeof value !== 'function')) {
        return typeof value === 'number' && !Number.isFinite(value) ? String(value) : value === undefined ? '%undefined%' : value
      }
      if (seen.has(value)) return { ref: seen.get(value) }
      seen.set(value, path)
      queue.push([value, path])
      return { ref: path, new: true }
    }
    for (const [path, value] of roots) ref(value, path)
    while (queue.length) {
      const [object, path] = queue.shift()
      // Own keys and their attributes first: a page's first look at an object may be that.
      const node = { path, type: typeof object, keys: [] }
      for (const key of Reflect.ownKeys(object)) {
        const d = Reflect.getOwnPropertyDescriptor(object, key)
        const name = keyName(key)
        const entry = [name, attributes(d)]
        if ('value' in d) {
          entry.push(typeof d.value, ref(d.value, `${path}.${name}`))
        } else {
          entry.push(typeof d.get, ref(d.get, `${path}.${name}[get]`), typeof d.set, ref(d.set, `${path}.${name}[set]`))
        }
        node.keys.push(entry)
      }
      node.proto = ref(Object.getPrototypeOf(object), `${path}.[[Prototype]]`)
      node.extensible = Object.isExtensible(object)
      node.frozen = Object.isFrozen(object)
      node.sealed = Object.isSealed(object)
      node.isArray = Array.isArray(object)
      node.tag = Object.prototype.toString.call(object)
      nodes.push(node)
    }
    return nodes
  }

  function roots() {
    const globals = Object.getOwnPropertyNames(window).filter((name) => /KESTU|^__internal_unstable_listeners|^isKestu$|^ipc$/.test(name))
    const list = globals.map((name) => [`window.${name}`, Object.getOwnPropertyDescriptor(window, name)])
    return list
  }

  function caught(action) {
    'use strict'
    try {
      const value = action()
      return { value: typeof value === 'object' || typeof value === 'function' ? typeof value : value }
    } catch (error) {
      return { error: `${error && error.name}: ${error && error.message}` }
    }
  }

  // Everything a page may try on a namespace object or a member, answers or errors as seen.
  function probes() {
    'use strict'
    const api = window.__KESTU__
    // The object itself first, as a page's first touch: a member of a new name (as a plugin
    // adds one), then a written one, then what a page may read of it.
    const out = {
      api: {
        define: caught(() => Object.defineProperty(api, 'definedByPage', { value: 2, configurable: true }) === api),
        assign: caught(() => {
          api.writtenByPage = 1
        }),
        keysWithPage: Object.keys(api),
        ownKeysWithPage: Reflect.ownKeys(api),
        deleteWritten: caught(() => delete api.writtenByPage),
        deleteDefined: caught(() => delete api.definedByPage),
        has: 'app' in api,
        extensible: Object.isExtensible(api),
        prototype: Object.getPrototypeOf(api) === Object.prototype,
        tag: Object.prototype.toString.call(api),
        keys: Object.keys(api),
        json: caught(() => JSON.stringify(api)),
        clone: caught(() => structuredClone(api))
      }
    }
    for (const name of Object.keys(api)) {
      if (typeof api[name] !== 'object') continue
      const ns = api[name]
      const member = Object.keys(ns)[0]
      out[name] = {
        frozen: Object.isFrozen(ns),
        keys: Object.keys(ns),
        json: caught(() => JSON.stringify(ns)),
        tag: Object.prototype.toString.call(ns),
        inMember: member in ns,
        inMissing: 'noSuchMember' in ns,
        missing: caught(() => ns.noSuchMember),
        assignMember: caught(() => {
          ns[member] = 1
        }),
        assignNew: caught(() => {
          ns.noSuchMember = 1
        }),
        deleteMember: caught(() => delete ns[member]),
        define: caught(() => Object.defineProperty(ns, 'noSuchMember', { value: 1 })),
        reflectDefine: caught(() => Reflect.defineProperty(ns, 'noSuchMember', { value: 1 })),
        setPrototype: caught(() => Object.setPrototypeOf(ns, null)),
        reflectSetPrototype: caught(() => Reflect.setPrototypeOf(ns, null)),
        preventExtensions: caught(() => Object.preventExtensions(ns) === ns),
        spread: caught(() => Object.keys({ ...ns }).join()),
        entries: caught(() => Object.entries(ns).map(([k, v]) => `${k}:${typeof v}`).join()),
        forIn: caught(() => {
          const keys = []
          for (const k in ns) keys.push(k)
          return keys.join()
        }),
        clone: caught(() => structuredClone(ns))
      }
    }
    return out
  }

  window.__surface = {
    record(first) {
      const result = {}
      if (first === 'probes') {
        result.probes = probes()
        result.graph = walk(roots())
      } else {
        result.graph = walk(roots())
        result.probes = probes()
      }
      return result
    }
  }
})()
