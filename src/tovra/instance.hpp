#pragma once
// One running client per user: the first start owns a name on the session bus derived from the
// application's identifier and holds a lock on its data directory; a later start asks the
// first to come forward and ends. Without a session bus the lock alone keeps a second one out.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// "com.quenfo.tovra" → bus name "com.quenfo.tovra", object path "/com/quenfo/tovra". Characters
// a bus name cannot hold become "_", and an element may not start with a digit.
[[nodiscard]] std::string instance_bus_name(std::string_view identifier);
[[nodiscard]] std::string instance_object_path(std::string_view bus_name);

// What a later start asks of the running client: the service page it names (empty: none), and
// whether the window is to come forward (a `--background` start, at login, leaves it as it is).
struct Activation {
  std::string link;
  bool raise = true;
};

class Instance {
 public:
  enum class Outcome {
    First,        // this process runs the client
    HandedOver,   // the running client was asked to come forward; this one ends with 0
  };

  // Decides before any window exists; a later start hands `request` to the running client.
  // An error is a sentence for the user.
  static std::expected<std::unique_ptr<Instance>, std::string> claim(std::string_view identifier,
                                                                     const std::filesystem::path& data_directory,
                                                                     Outcome& outcome, const Activation& request = {});
  // `--reset-permissions`: the running client is told to forget its answers (it rewrites the
  // file itself, since it would otherwise write back what it holds); without one the caller
  // removes the file. An error is a sentence for the user.
  enum class Reset { ByRunningClient, NoneRuns };
  static std::expected<Reset, std::string> hand_reset(std::string_view identifier,
                                                      const std::filesystem::path& data_directory);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Called on the main thread for every later start; those that came before this is set are
  // remembered and delivered at once, in order.
  void on_activate(std::function<void(const Activation&)> activate);
  void activated(Activation request);
  // What a later `--reset-permissions` does in this process; main thread.
  void on_reset_permissions(std::function<std::expected<void, std::string>()> reset);
  std::expected<void, std::string> reset_permissions();

 private:
  Instance() = default;
  struct Bus;
  std::unique_ptr<Bus> bus_;
  int lock_fd_ = -1;
  std::function<void(const Activation&)> activate_;
  std::function<std::expected<void, std::string>()> reset_;
  std::vector<Activation> pending_;
};

}  // namespace tovra
