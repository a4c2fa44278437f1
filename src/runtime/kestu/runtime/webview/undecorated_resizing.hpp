#pragma once
// Undecorated resizable windows are resized from a 5 x scale border of their web view.
#include <webkit2/webkit2.h>

#include "kestu/runtime/webview/entry.hpp"

namespace kestu::runtime {

void connect_edge_resize(GtkWidget* widget);

}  // namespace kestu::runtime
