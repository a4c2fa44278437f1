  // path: the standard directories by their numbers, and path text worked out natively.
  const BaseDirectory = Object.freeze({
    Audio: 1,
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Download: 7,
    Picture: 8,
    Public: 9,
    Video: 10,
    Resource: 11,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    AppLog: 17,
    Desktop: 18,
    Executable: 19,
    Font: 20,
    Home: 21,
    Runtime: 22,
    Template: 23
  })

  function resolveDirectory(directory, path) {
    const args = path === undefined ? { directory } : { directory, path }
    return invoke('plugin:path|resolve_directory', args)
  }

  // Each getter asks for one directory by its number.
  const directoryGetters = {
    appCacheDir: BaseDirectory.AppCache,
    appConfigDir: BaseDirectory.AppConfig,
    appDataDir: BaseDirectory.AppData,
    appLocalDataDir: BaseDirectory.AppLocalData,
    appLogDir: BaseDirectory.AppLog,
    audioDir: BaseDirectory.Audio,
    cacheDir: BaseDirectory.Cache,
    configDir: BaseDirectory.Config,
    dataDir: BaseDirectory.Data,
    desktopDir: BaseDirectory.Desktop,
    documentDir: BaseDirectory.Document,
    downloadDir: BaseDirectory.Download,
    executableDir: BaseDirectory.Executable,
    fontDir: BaseDirectory.Font,
    homeDir: BaseDirectory.Home,
    localDataDir: BaseDirectory.LocalData,
    pictureDir: BaseDirectory.Picture,
    publicDir: BaseDirectory.Public,
    resourceDir: BaseDirectory.Resource,
    runtimeDir: BaseDirectory.Runtime,
    tempDir: BaseDirectory.Temp,
    templateDir: BaseDirectory.Template,
    videoDir: BaseDirectory.Video
  }

  const pathApi = { BaseDirectory }
  for (const [name, directory] of Object.entries(directoryGetters)) {
    pathApi[name] = async () => resolveDirectory(directory)
  }

  pathApi.resolveResource = async (resourcePath) => resolveDirectory(BaseDirectory.Resource, resourcePath)
  pathApi.normalize = async (path) => invoke('plugin:path|normalize', { path })
  pathApi.join = async (...paths) => invoke('plugin:path|join', { paths })
  pathApi.resolve = async (...paths) => invoke('plugin:path|resolve', { paths })
  pathApi.dirname = async (path) => invoke('plugin:path|dirname', { path })
  pathApi.extname = async (path) => invoke('plugin:path|extname', { path })
  pathApi.basename = async (path, ext) => invoke('plugin:path|basename', { path, ext })
  pathApi.isAbsolute = async (path) => invoke('plugin:path|is_absolute', { path })
  // The separators come from the path plugin's script, not from a call.
  pathApi.sep = () => internals.plugins.path.sep
  pathApi.delimiter = () => internals.plugins.path.delimiter

  ns.path = Object.freeze(pathApi)
