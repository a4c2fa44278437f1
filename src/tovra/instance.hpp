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

// What a later start asks of the running client: the service page it names (empty: none),
// whether the window is to come forward (a `--background` start, at login, leaves it as it is),
// and the activation token its launcher gave it (empty: none), without which a compositor
// refuses to hand the focus to the running client's window.
struct Activation {
  std::string link;
  bool raise = true;
  std::string activation_token;
};

// The activation token the desktop started this process with: `XDG_ACTIVATION_TOKEN` (the
// Wayland compositor's), else `DESKTOP_STARTUP_ID` (X11 startup notification). Both variables
// are removed, so that the programs this one starts do not pass the token on as theirs. Empty
// when there is none or it is not one a compositor hands out.
[[nodiscard]] std::string take_activation_token();
// The token among these values of the two variables (null: unset), by the same rule.
[[nodiscard]] std::string pick_activation_token(const char* xdg_activation_token, const char* desktop_startup_id);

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
