// The path plugin's page half: the separators of this system, read by the path namespace.
Object.defineProperty(window.__KESTU_INTERNALS__.plugins, 'path', {
  value: Object.freeze({
    sep: __TEMPLATE_sep__,
    delimiter: __TEMPLATE_delimiter__
  })
})
