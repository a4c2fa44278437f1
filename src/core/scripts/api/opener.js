// The opener plugin's part of the global API, window.__KESTU__.opener.
;(function () {
  if (!window.__KESTU__) {
    return
  }
  // Through core.invoke, so that the page's own test doubles answer these too.
  const invoke = (cmd, args) => window.__KESTU__.core.invoke(cmd, args)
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
