  // app: what the application is and how it was packaged, and its application-wide requests.
  ns.app = Object.freeze({
    async defaultWindowIcon() {
      const rid = await invoke('plugin:app|default_window_icon')
      return rid == null ? null : new ns.image.Image(rid)
    },
    async fetchDataStoreIdentifiers() {
      return invoke('plugin:app|fetch_data_store_identifiers')
    },
    async getBundleType() {
      return invoke('plugin:app|bundle_type')
    },
    async getIdentifier() {
      return invoke('plugin:app|identifier')
    },
    async getName() {
      return invoke('plugin:app|name')
    },
    async getKestuVersion() {
      return invoke('plugin:app|kestu_version')
    },
    async getVersion() {
      return invoke('plugin:app|version')
    },
    async hide() {
      return invoke('plugin:app|app_hide')
    },
    // The mobile back button; no plugin of this platform answers the listener commands.
    async onBackButtonPress(handler) {
      return ns.core.addPluginListener('app', 'back-button', handler)
    },
    async removeDataStore(uuid) {
      return invoke('plugin:app|remove_data_store', { uuid: byteList(uuid) })
    },
    async setDockVisibility(visible) {
      return invoke('plugin:app|set_dock_visibility', { visible })
    },
    // 'light', 'dark', or null to follow the desktop.
    async setTheme(theme) {
      return invoke('plugin:app|set_app_theme', { theme: theme ?? null })
    },
    async show() {
      return invoke('plugin:app|app_show')
    },
    async supportsMultipleWindows() {
      return invoke('plugin:app|supports_multiple_windows')
    }
  })
