  // mocks: test doubles, so that a page's own tests run without a native side.
  // They act on this API (and on plugins built on core.invoke); direct calls of
  // __KESTU_INTERNALS__.invoke still reach the native side.
  const mocks = {
    ipc: null,
    events: null,
    originalMetadata: null
  }

  // Which listeners an emission aimed at `target` reaches, as the native event
  // bus decides it.
  function targetReaches(target, listenerTarget) {
    if (target.kind === 'Any' || listenerTarget.kind === 'Any') {
      return true
    }
    if (target.kind === 'App' || listenerTarget.kind === 'App') {
      return target.kind === listenerTarget.kind
    }
    if (target.label !== listenerTarget.label) {
      return false
    }
    return target.kind === 'AnyLabel' || listenerTarget.kind === 'AnyLabel' || target.kind === listenerTarget.kind
  }

  function mockedEvent(cmd, args) {
    const events = mocks.events
    switch (cmd) {
      case 'plugin:event|listen': {
        const id = events.nextId++
        events.listeners.push({ event: args.event, id, target: args.target, handlerId: args.handler })
        return id
      }
      case 'plugin:event|unlisten': {
        const index = events.listeners.findIndex((l) => l.event === args.event && l.id === args.eventId)
        if (index !== -1) {
          internals.unregisterCallback(events.listeners[index].handlerId)
          events.listeners.splice(index, 1)
        }
        return null
      }
      default: {
        const target = cmd === 'plugin:event|emit_to' ? args.target : { kind: 'Any' }
        for (const listener of events.listeners.slice()) {
          if (listener.event === args.event && targetReaches(target, listener.target)) {
            internals.runCallback(listener.handlerId, { event: args.event, payload: args.payload, id: listener.id })
          }
        }
        return null
      }
    }
  }

  function refreshMockedInvoke() {
    if (!mocks.ipc && !mocks.events && !mockState.windows) {
      mockState.invoke = null
      return
    }
    mockState.invoke = async (cmd, args, options) => {
      if (mocks.events && cmd.startsWith('plugin:event|')) {
        return mockedEvent(cmd, args)
      }
      if (mockState.windows && cmd === 'plugin:window|get_all_windows') {
        return mockState.windows.slice()
      }
      if (mocks.ipc) {
        return mocks.ipc(cmd, args, options)
      }
      return internals.invoke(cmd, args, options)
    }
  }

  // Every invoke of this API is answered by `handler` (cmd, args, options); a
  // throw or a rejected promise rejects the call. With shouldMockEvents, the
  // event commands run on an in-page event bus instead.
  function mockIPC(handler, options = {}) {
    mocks.ipc = handler
    mocks.events = options.shouldMockEvents ? { nextId: 0, listeners: [] } : null
    refreshMockedInvoke()
  }

  // Makes the page believe it runs in window `current`, beside `additional`.
  function mockWindows(current, ...additional) {
    const metadata = internals.metadata
    if (!mocks.originalMetadata) {
      mocks.originalMetadata = { currentWindow: metadata.currentWindow, currentWebview: metadata.currentWebview }
    }
    metadata.currentWindow = { label: current }
    metadata.currentWebview = { windowLabel: current, label: current }
    mockState.windows = [current, ...additional]
    refreshMockedInvoke()
  }

  // convertFileSrc as it behaves on another system ("windows", "android", ...).
  function mockConvertFileSrc(osName) {
    mockState.convertFileSrc = (filePath, protocol = 'asset') => {
      const encoded = encodeURIComponent(filePath)
      return osName === 'windows' || osName === 'android'
        ? `http://${protocol}.localhost/${encoded}`
        : `${protocol}://localhost/${encoded}`
    }
  }

  function clearMocks() {
    if (mocks.originalMetadata) {
      internals.metadata.currentWindow = mocks.originalMetadata.currentWindow
      internals.metadata.currentWebview = mocks.originalMetadata.currentWebview
      mocks.originalMetadata = null
    }
    mocks.ipc = null
    mocks.events = null
    mockState.windows = null
    mockState.convertFileSrc = null
    refreshMockedInvoke()
  }

  ns.mocks = Object.freeze({ clearMocks, mockConvertFileSrc, mockIPC, mockWindows })
