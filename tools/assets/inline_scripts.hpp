#pragma once
// CSP hash sources for the inline scripts of an HTML page, computed over the page's final
// text so that a policy can allow exactly these scripts and nothing injected later.
#include <string>
#include <string_view>
#include <vector>

namespace kestu::tools {

// The bodies of the page's <script> elements that have no "src" attribute, in order.
std::vector<std::string_view> inline_scripts(std::string_view html);

// "'sha256-<base64 of the SHA-256 digest of text>'".
std::string sha256_source(std::string_view text);

}  // namespace kestu::tools
