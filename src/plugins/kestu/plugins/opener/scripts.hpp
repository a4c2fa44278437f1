#pragma once
// The opener's page scripts, embedded at build time; the names are the entries of
// scripts.txt beside this header, whose generated source defines them.
#include <string_view>

namespace kestu::plugins::opener::scripts {

// links.js: clicks on links meant for another window go to the desktop's handler.
extern const std::string_view links;
// api.js: the opener's members of the global API, window.__KESTU__.opener.
extern const std::string_view global_api;

}  // namespace kestu::plugins::opener::scripts
