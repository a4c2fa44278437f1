;(function () {
  // Plain on purpose: test doubles (mockWindows) replace the labels.
  Object.defineProperty(window.__KESTU_INTERNALS__, 'metadata', {
    value: {
      currentWindow: { label: __TEMPLATE_current_window_label__ },
      currentWebview: { label: __TEMPLATE_current_webview_label__ }
    }
  })
})();
