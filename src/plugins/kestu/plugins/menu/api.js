  // menu: native menus, submenus and items held by the native side as resources of the calling
  // web view. Each object carries its resource id, its menu id and its kind.
  const { Channel: MenuChannel, Resource: MenuResource } = ns.core

  // An item description as the native side reads it: an existing object becomes [rid, kind],
  // an `action` becomes a channel sent as `handler`, icons and nested items are converted.
  function itemPayload(item) {
    if (item instanceof MenuItemBase) {
      return [item.rid, item.kind]
    }
    const out = { ...item }
    if (typeof out.action === 'function') {
      out.handler = new MenuChannel(out.action)
    }
    delete out.action
    if ('icon' in out) {
      out.icon = iconPayload(out.icon)
    }
    if (Array.isArray(out.items)) {
      out.items = out.items.map(itemPayload)
    }
    if (out.item && typeof out.item === 'object' && 'About' in out.item && out.item.About) {
      const about = { ...out.item.About }
      if ('icon' in about) about.icon = ns.image.transformImage(about.icon)
      out.item = { About: about }
    }
    return out
  }

  // A desktop icon name stays a name; anything else is an image.
  function iconPayload(icon) {
    if (icon == null || typeof icon === 'string') return icon ?? null
    return ns.image.transformImage(icon)
  }

  async function newMenu(kind, opts) {
    const handler = new MenuChannel()
    let options = null
    if (opts) {
      const { action, ...rest } = opts
      options = itemPayload(rest)
      if (typeof action === 'function') {
        handler.onmessage = action
      }
    }
    return invoke('plugin:menu|new', { kind, options, handler })
  }

  // The object of the class a returned [rid, id, kind] names.
  function itemFromKind([rid, id, kind]) {
    switch (kind) {
      case 'Submenu':
        return new Submenu(rid, id)
      case 'Predefined':
        return new PredefinedMenuItem(rid, id)
      case 'Check':
        return new CheckMenuItem(rid, id)
      case 'Icon':
        return new IconMenuItem(rid, id)
      default:
        return new MenuItem(rid, id)
    }
  }

  function payloads(items) {
    return (Array.isArray(items) ? items : [items]).map(itemPayload)
  }

  class MenuItemBase extends MenuResource {
    #id
    #kind

    constructor(rid, id, kind) {
      super(rid)
      this.#id = id
      this.#kind = kind
    }

    get id() {
      return this.#id
    }

    get kind() {
      return this.#kind
    }
  }

  // The commands of menus and submenus: their children, and showing them.
  class MenuBase extends MenuItemBase {
    async append(items) {
      return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: payloads(items) })
    }

    async prepend(items) {
      return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: payloads(items) })
    }

    async insert(items, position) {
      return invoke('plugin:menu|insert', { rid: this.rid, kind: this.kind, items: payloads(items), position })
    }

    async remove(item) {
      return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: [item.rid, item.kind] })
    }

    async removeAt(position) {
      const triple = await invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position })
      return triple == null ? null : itemFromKind(triple)
    }

    async items() {
      const triples = await invoke('plugin:menu|items', { rid: this.rid, kind: this.kind })
      return triples.map(itemFromKind)
    }

    async get(id) {
      const triple = await invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id })
      return triple == null ? null : itemFromKind(triple)
    }

    // `at` is window-relative (a LogicalPosition, a PhysicalPosition or its serialized form);
    // without it the menu opens at the pointer. `window` is a label or a window object.
    async popup(at, window) {
      const label = window == null ? null : typeof window === 'string' ? window : window.label
      let position = null
      if (at != null) {
        position = typeof at.toIPC === 'function' ? at.toIPC() : typeof at.toJSON === 'function' ? at.toJSON() : at
      }
      return invoke('plugin:menu|popup', { rid: this.rid, kind: this.kind, window: label, at: position })
    }
  }

  class Menu extends MenuBase {
    constructor(rid, id) {
      super(rid, id, 'Menu')
    }

    static async new(opts) {
      const [rid, id] = await newMenu('Menu', opts)
      return new Menu(rid, id)
    }

    static async default() {
      const [rid, id] = await invoke('plugin:menu|create_default')
      return new Menu(rid, id)
    }

    // Answers the previous application menu, or null.
    async setAsAppMenu() {
      const pair = await invoke('plugin:menu|set_as_app_menu', { rid: this.rid })
      return pair == null ? null : new Menu(pair[0], pair[1])
    }

    // Answers the window's previous menu, or null. Without a window, the caller's.
    async setAsWindowMenu(window) {
      const label = window == null ? null : typeof window === 'string' ? window : window.label
      const pair = await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: label })
      return pair == null ? null : new Menu(pair[0], pair[1])
    }
  }

  // Text, which every item and submenu has, and the enabled state, which all but predefined
  // items have.
  const WithText = (Base) =>
    class extends Base {
      async text() {
        return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind })
      }

      async setText(text) {
        return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text })
      }
    }
  const WithEnabled = (Base) =>
    class extends Base {
      async isEnabled() {
        return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind })
      }

      async setEnabled(enabled) {
        return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled })
      }
    }

  class Submenu extends WithEnabled(WithText(MenuBase)) {
    constructor(rid, id) {
      super(rid, id, 'Submenu')
    }

    static async new(opts) {
      const [rid, id] = await newMenu('Submenu', opts)
      return new Submenu(rid, id)
    }

    async setIcon(icon) {
      return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon: iconPayload(icon) })
    }

    async setAsWindowsMenuForNSApp() {
      return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid })
    }

    async setAsHelpMenuForNSApp() {
      return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid })
    }
  }

  class MenuItem extends WithEnabled(WithText(MenuItemBase)) {
    constructor(rid, id, kind = 'MenuItem') {
      super(rid, id, kind)
    }

    static async new(opts) {
      const [rid, id] = await newMenu('MenuItem', opts)
      return new MenuItem(rid, id)
    }

    async setAccelerator(accelerator) {
      return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator: accelerator ?? null })
    }
  }

  class CheckMenuItem extends MenuItem {
    constructor(rid, id) {
      super(rid, id, 'Check')
    }

    static async new(opts) {
      const [rid, id] = await newMenu('Check', opts)
      return new CheckMenuItem(rid, id)
    }

    async isChecked() {
      return invoke('plugin:menu|is_checked', { rid: this.rid })
    }

    async setChecked(checked) {
      return invoke('plugin:menu|set_checked', { rid: this.rid, checked })
    }
  }

  class IconMenuItem extends MenuItem {
    constructor(rid, id) {
      super(rid, id, 'Icon')
    }

    static async new(opts) {
      const [rid, id] = await newMenu('Icon', opts)
      return new IconMenuItem(rid, id)
    }

    async setIcon(icon) {
      return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon: iconPayload(icon) })
    }
  }

  class PredefinedMenuItem extends WithText(MenuItemBase) {
    constructor(rid, id) {
      super(rid, id, 'Predefined')
    }

    static async new(opts) {
      const [rid, id] = await newMenu('Predefined', opts)
      return new PredefinedMenuItem(rid, id)
    }
  }

  ns.menu = Object.freeze({
    Menu,
    Submenu,
    MenuItem,
    CheckMenuItem,
    IconMenuItem,
    PredefinedMenuItem,
    itemFromKind
  })
