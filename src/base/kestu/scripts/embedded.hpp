#pragma once
// The script sources under base/kestu/scripts, embedded at build time; the names are
// the entries of embedded.txt, whose generated source defines them.
#include <string_view>

namespace kestu::scripts::embedded {

extern const std::string_view bootstrap;
extern const std::string_view invoke_initialization;
extern const std::string_view process_ipc_message_fn;
extern const std::string_view metadata;
extern const std::string_view main;
extern const std::string_view freeze_prototype;
extern const std::string_view pattern;
extern const std::string_view ipc;
extern const std::string_view core;
extern const std::string_view event_delivery;
extern const std::string_view zoom_hotkeys;

}  // namespace kestu::scripts::embedded
