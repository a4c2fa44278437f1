#pragma once
// The opener's page scripts, embedded at build time; the names are the entries of
// scripts.txt beside this header, whose generated source defines them.
#include <string_view>

namespace kestu::plugins::opener::scripts {

extern const std::string_view links;
extern const std::string_view global_api;

}  // namespace kestu::plugins::opener::scripts
