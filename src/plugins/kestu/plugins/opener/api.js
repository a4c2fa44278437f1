// The opener plugin's part of the global API, window.__KESTU__.opener.
;(function () {
  if (!window.__KESTU__) {
    return
  }
  // Straight to the bridge, as every namespace's native calls are.
  const invoke = (cmd, args) => window.__KESTU_INTERNALS__.invoke(cmd, args)
  Object.defineProperty(window.__KESTU__, 'opener', {
    enumerable: true,
    value: Object.freeze({
      openUrl: (url, openWith) => invoke('plugin:opener|open_url', { url, with: openWith }),
      openPath: (path, openWith) => invoke('plugin:opener|open_path', { path, with: openWith }),
      revealItemInDir: (path) =>
        invoke('plugin:opener|reveal_item_in_dir', { paths: typeof path === 'string' ? [path] : path })
    })
  })
})();
