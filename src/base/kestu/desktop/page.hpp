#pragma once
// One document of one web view, as the native side tells them apart.
#include <compare>
#include <cstdint>

#include "kestu/desktop/types.hpp"

namespace kestu::runtime {

// `document` is the web view's page number (DesktopWebviewDispatcher::page) while that
// document was shown. Web view ids are never reused, so two pages are the same only when both
// parts are.
struct PageId {
  WebviewId webview = 0;
  std::uint64_t document = 0;
  friend auto operator<=>(const PageId&, const PageId&) = default;
};

}  // namespace kestu::runtime
