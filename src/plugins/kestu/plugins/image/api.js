  // image: RGBA images held by the native side as resources of the calling web view.
  // Arguments that take an image accept an Image, its resource id, raw RGBA bytes or a path.
  class Image extends ns.core.Resource {
    constructor(rid) {
      super(rid)
    }

    static async new(rgba, width, height) {
      const rid = await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height })
      return new Image(rid)
    }

    static async fromBytes(bytes) {
      const rid = await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) })
      return new Image(rid)
    }

    static async fromPath(path) {
      const rid = await invoke('plugin:image|from_path', { path })
      return new Image(rid)
    }

    async rgba() {
      const buffer = await invoke('plugin:image|rgba', { rid: this.rid })
      return new Uint8Array(buffer)
    }

    async size() {
      return invoke('plugin:image|size', { rid: this.rid })
    }
  }

  // What commands that take an image are given: the resource id of an Image, numbers for
  // typed arrays and buffers, anything else (a path, a number) as it is.
  function transformImage(image) {
    if (image == null) return null
    if (image instanceof Image) return image.rid
    return byteList(image)
  }

  ns.image = Object.freeze({ Image, transformImage })
