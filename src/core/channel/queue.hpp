#pragma once
// Answers too large to be written into a script wait here until the page fetches them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "core/ipc/types.hpp"

namespace kestu {

// Managed application state, registered by the framework when the application is built.
class ChannelDataIpcQueue {
 public:
  // Parks the body under the next data id and returns that id.
  std::uint32_t park(ipc::InvokeResponseBody body);
  // Removes and returns the body parked under the id: every value is handed out once.
  std::optional<ipc::InvokeResponseBody> take(std::uint32_t id);
  [[nodiscard]] std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::uint32_t, ipc::InvokeResponseBody> parked_;
};

// The process-wide data id counter: from 0, one step per parked value, wrapping at 2^32.
std::uint32_t next_channel_data_id();

}  // namespace kestu
