#pragma once
// Forwards to the owning GLib types in util; it goes once the client's web-view features that
// still include it are converted to "kestu/util/glib.hpp".
#include "kestu/util/glib.hpp"

namespace kestu::runtime {
using util::GObjectPtr;
}  // namespace kestu::runtime
