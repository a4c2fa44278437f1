#pragma once
// Answers too large to be written into a script wait here until the page fetches them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "core/ipc/types.hpp"
#include "core/runtime/types.hpp"

namespace kestu {

// Managed application state, registered by the framework when the application is built.
//
// Every value belongs to the web view it was parked for. Data ids count up from 0, so any page
// could name another's; only the owner can take a value, and to every other web view it does
// not exist (its fetch fails exactly as for an unknown id, and the value stays for its owner).
class ChannelDataIpcQueue {
 public:
  // Parks the body for web view `owner` under the next data id and returns that id.
  std::uint32_t park(ipc::InvokeResponseBody body, runtime::WebviewId owner);
  // Removes and returns the body parked under the id for `owner`: every value is handed out once.
  std::optional<ipc::InvokeResponseBody> take(std::uint32_t id, runtime::WebviewId owner);
  [[nodiscard]] std::size_t size() const;

 private:
  struct Parked {
    runtime::WebviewId owner;
    ipc::InvokeResponseBody body;
  };
  mutable std::mutex mutex_;
  std::map<std::uint32_t, Parked> parked_;
};

// The process-wide data id counter: from 0, one step per parked value, wrapping at 2^32.
std::uint32_t next_channel_data_id();

}  // namespace kestu
