  // core: the invoke layer, channels, resources and plugin listeners.
  class Channel {
    #onmessage = () => {}
    #nextMessageIndex = 0
    #pendingMessages = new Map()
    #messageEndIndex = undefined

    constructor(onmessage) {
      if (typeof onmessage === 'function') {
        this.#onmessage = onmessage
      }
      // The native side may send from several threads, so messages can
      // arrive out of order; their indexes restore it.
      this.id = transformCallback((rawMessage) => {
        const index = rawMessage.index
        if ('end' in rawMessage) {
          if (index === this.#nextMessageIndex) {
            this.cleanupCallback()
          } else {
            this.#messageEndIndex = index
          }
          return
        }
        if (index !== this.#nextMessageIndex) {
          this.#pendingMessages.set(index, rawMessage.message)
          return
        }
        this.#deliver(rawMessage.message)
        while (this.#pendingMessages.has(this.#nextMessageIndex)) {
          const message = this.#pendingMessages.get(this.#nextMessageIndex)
          this.#pendingMessages.delete(this.#nextMessageIndex)
          this.#deliver(message)
        }
        if (this.#nextMessageIndex === this.#messageEndIndex) {
          this.cleanupCallback()
        }
      })
    }

    #deliver(message) {
      this.#nextMessageIndex += 1
      this.#onmessage(message)
    }

    cleanupCallback() {
      internals.unregisterCallback(this.id)
    }

    set onmessage(handler) {
      this.#onmessage = handler
    }

    get onmessage() {
      return this.#onmessage
    }

    [SERIALIZE_TO_IPC_FN]() {
      return `__CHANNEL__:${this.id}`
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // A handle on a native object held in one of the resource tables.
  class Resource {
    #rid

    constructor(rid) {
      this.#rid = rid
    }

    get rid() {
      return this.#rid
    }

    async close() {
      return invoke('plugin:resources|close', { rid: this.rid })
    }
  }

  class PluginListener {
    constructor(plugin, event, channelId) {
      this.plugin = plugin
      this.event = event
      this.channelId = channelId
    }

    async unregister() {
      return invoke(`plugin:${this.plugin}|remove_listener`, {
        event: this.event,
        channelId: this.channelId
      })
    }
  }

  async function addPluginListener(plugin, event, handler) {
    const channel = new Channel(handler)
    try {
      await invoke(`plugin:${plugin}|register_listener`, { event, handler: channel })
    } catch {
      // Plugins written against the camel-case name still answer this one.
      try {
        await invoke(`plugin:${plugin}|registerListener`, { event, handler: channel })
      } catch (error) {
        // No plugin holds the channel, so nothing will ever write to it: its callback would
        // only stay registered for the life of the page.
        channel.cleanupCallback()
        throw error
      }
    }
    return new PluginListener(plugin, event, channel.id)
  }

  async function checkPermissions(plugin) {
    return invoke(`plugin:${plugin}|check_permissions`)
  }

  async function requestPermissions(plugin) {
    return invoke(`plugin:${plugin}|request_permissions`)
  }

  function isKestu() {
    return !!globalThis.isKestu
  }

  ns.core = Object.freeze({
    SERIALIZE_TO_IPC_FN,
    Channel,
    PluginListener,
    Resource,
    addPluginListener,
    checkPermissions,
    convertFileSrc,
    invoke,
    isKestu,
    requestPermissions,
    transformCallback
  })
