#pragma once
// Menu-event listeners of single windows, kept by window label as managed state.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kestu/manager/app_handle.hpp"

namespace kestu::menu {

using WindowMenuListener = std::function<void(const Window&, const std::string& menu_id)>;

class WindowMenuListeners {
 public:
  // A window may have several listeners; each hears every activation.
  void add(const std::string& label, WindowMenuListener listener);
  // Calls the listeners of every window that still exists, outside the lock.
  void deliver(const AppHandle& app, const std::string& menu_id) const;
  // Drops the listeners of a window that is gone.
  void forget(const std::string& label);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<WindowMenuListener>> listeners_;
};

}  // namespace kestu::menu
