  // tray: tray icons, held by the native side as resources. This application registers no
  // tray plugin, so every call is answered "plugin tray not found".
  function trayMenu(menu) {
    return menu ? [menu.rid, menu.kind] : null
  }

  class TrayIcon extends ns.core.Resource {
    constructor(rid, id) {
      super(rid)
      this.id = id
    }

    // options: id, icon, menu, tooltip, title, menuOnLeftClick / showMenuOnLeftClick,
    // iconAsTemplate, tempDirPath, and action, called with each tray event.
    static async new(options = {}) {
      const { action, ...rest } = options
      const handler = new ns.core.Channel((event) => {
        if (typeof action === 'function') action(event)
      })
      const sent = { ...rest, handler }
      if ('icon' in rest) sent.icon = ns.image.transformImage(rest.icon)
      if ('menu' in rest) sent.menu = trayMenu(rest.menu)
      const [rid, id] = await invoke('plugin:tray|new', { options: sent })
      return new TrayIcon(rid, id)
    }

    static async getById(id) {
      const rid = await invoke('plugin:tray|get_by_id', { id })
      return rid == null ? null : new TrayIcon(rid, id)
    }

    static async removeById(id) {
      return invoke('plugin:tray|remove_by_id', { id })
    }

    async setIcon(icon) {
      return invoke('plugin:tray|set_icon', { rid: this.rid, icon: ns.image.transformImage(icon ?? null) })
    }

    async setMenu(menu) {
      return invoke('plugin:tray|set_menu', { rid: this.rid, menu: trayMenu(menu) })
    }

    async setTooltip(tooltip) {
      return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip: tooltip ?? null })
    }

    async setTitle(title) {
      return invoke('plugin:tray|set_title', { rid: this.rid, title: title ?? null })
    }

    async setVisible(visible) {
      return invoke('plugin:tray|set_visible', { rid: this.rid, visible })
    }

    async setTempDirPath(path) {
      return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path: path ?? null })
    }

    async setIconAsTemplate(asTemplate) {
      return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate })
    }

    async setIconWithAsTemplate(icon, asTemplate) {
      return invoke('plugin:tray|set_icon_with_as_template', {
        rid: this.rid,
        icon: ns.image.transformImage(icon ?? null),
        asTemplate
      })
    }

    async setShowMenuOnLeftClick(onLeft) {
      return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft })
    }
  }

  ns.tray = Object.freeze({ TrayIcon })
