  // dpi: sizes and positions in logical or physical pixels. Each value sends
  // its bare record; Size and Position add the unit tag that commands expect.
  function fromArgs(args, tag, first, second) {
    if (args.length === 1) {
      const record = tag in args[0] ? args[0][tag] : args[0]
      return [record[first], record[second]]
    }
    return [args[0], args[1]]
  }

  class LogicalSize {
    type = 'Logical'

    constructor(...args) {
      ;[this.width, this.height] = fromArgs(args, 'Logical', 'width', 'height')
    }

    toLogical() {
      return this
    }

    toPhysical(scaleFactor) {
      return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalSize {
    type = 'Physical'

    constructor(...args) {
      ;[this.width, this.height] = fromArgs(args, 'Physical', 'width', 'height')
    }

    toLogical(scaleFactor) {
      return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor)
    }

    toPhysical() {
      return this
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { width: this.width, height: this.height }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class LogicalPosition {
    type = 'Logical'

    constructor(...args) {
      ;[this.x, this.y] = fromArgs(args, 'Logical', 'x', 'y')
    }

    toLogical() {
      return this
    }

    toPhysical(scaleFactor) {
      return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class PhysicalPosition {
    type = 'Physical'

    constructor(...args) {
      ;[this.x, this.y] = fromArgs(args, 'Physical', 'x', 'y')
    }

    toLogical(scaleFactor) {
      return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor)
    }

    toPhysical() {
      return this
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { x: this.x, y: this.y }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  // The tagged forms, {"Logical": {...}} or {"Physical": {...}}.
  class Size {
    constructor(size) {
      this.size = size
    }

    toLogical(scaleFactor) {
      return this.size.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.size.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.size.type]: { width: this.size.width, height: this.size.height } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  class Position {
    constructor(position) {
      this.position = position
    }

    toLogical(scaleFactor) {
      return this.position.toLogical(scaleFactor)
    }

    toPhysical(scaleFactor) {
      return this.position.toPhysical(scaleFactor)
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [this.position.type]: { x: this.position.x, y: this.position.y } }
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]()
    }
  }

  ns.dpi = Object.freeze({
    LogicalPosition,
    LogicalSize,
    PhysicalPosition,
    PhysicalSize,
    Position,
    Size
  })
