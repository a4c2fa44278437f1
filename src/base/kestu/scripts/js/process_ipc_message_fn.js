function processIpcMessage(message) {
  // Bytes travel as the request body itself, everything else as JSON text.
  if (message instanceof ArrayBuffer || ArrayBuffer.isView(message) || Array.isArray(message)) {
    return { contentType: 'application/octet-stream', data: message }
  }
  // A replacer function takes JSON.stringify off its fast path, and most payloads are plain
  // data that never needs one; so the payload is looked over first.
  function needsReplacer(value, depth) {
    if (value === null || typeof value !== 'object') {
      return false
    }
    if (
      depth > 32 ||
      typeof value.toJSON === 'function' ||
      value instanceof Map ||
      value instanceof ArrayBuffer ||
      ArrayBuffer.isView(value) ||
      '__KESTU_TO_IPC_KEY__' in value
    ) {
      return true
    }
    const items = Array.isArray(value) ? value : Object.values(value)
    for (let i = 0; i < items.length; i++) {
      if (needsReplacer(items[i], depth + 1)) {
        return true
      }
    }
    return false
  }
  if (!needsReplacer(message, 0)) {
    return { contentType: 'application/json', data: JSON.stringify(message) }
  }
  const data = JSON.stringify(message, (_key, value) => {
    if (value instanceof Map) {
      return Object.fromEntries(value.entries())
    }
    if (value instanceof Uint8Array) {
      return Array.from(value)
    }
    if (value instanceof ArrayBuffer) {
      return Array.from(new Uint8Array(value))
    }
    if (typeof value === 'object' && value !== null && '__KESTU_TO_IPC_KEY__' in value) {
      // Values such as channels and sizes choose their own wire form.
      return value['__KESTU_TO_IPC_KEY__']()
    }
    return value
  })
  return { contentType: 'application/json', data }
}
