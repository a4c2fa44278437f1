// The client's own decisions that need no display: retry timing, the crash limit, the offline
// page's address, the saved window place and the one-instance bus name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tovra/instance.hpp"
#include "tovra/offline_page.hpp"
#include "tovra/retry_policy.hpp"
#include "tovra/window_state.hpp"
#include "kestu/util/os_random.hpp"

namespace {

using namespace std::chrono_literals;
using tovra::RetryPolicy;

// The wait doubles from 2 s, and the sixth failure in a row would give 64 s but is cut to 60 s,
// where it stays. One policy runs through all the rows, so each expected value depends on the
// steps before it.
TEST(RetryPolicy, WaitsGrowFromTwoSecondsToAMinuteAndStartAgainAfterSuccessOrNetwork) {
  enum class Step { Fail, Succeed, NetworkUp };
  struct Case {
    Step step;
    std::chrono::seconds want;  // the delay handed back (failures and network only)
  };
  const std::vector<Case> cases = {
      {Step::Fail, 2s},      {Step::Fail, 4s},       {Step::Fail, 8s},  {Step::Fail, 16s}, {Step::Fail, 32s},
      {Step::Fail, 60s},     {Step::Fail, 60s},      {Step::Succeed, 0s}, {Step::Fail, 2s}, {Step::Fail, 4s},
      {Step::NetworkUp, 0s}, {Step::Fail, 2s},       {Step::Fail, 4s},
  };
  RetryPolicy policy;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    switch (cases[i].step) {
      case Step::Fail: EXPECT_EQ(policy.failed(), cases[i].want) << "step " << i; break;
      // Nothing is compared here: the 0s in the Succeed row is only a filler. The effect shows in
      // the next failure, which waits 2 s again.
      case Step::Succeed: policy.succeeded(); break;
      // A returning network asks for a try at once, hence 0 s, and also resets the doubling.
      case Step::NetworkUp: EXPECT_EQ(policy.network_up(), cases[i].want) << "step " << i; break;
    }
  }
}

// The guard counts ends in a sliding window. At 75 s the ends at 0 and 10 are 75 and 65 s old and
// drop out, but the one at 20 is 55 s old and stays. At 79 s it is 59 s old and makes the third.
// An end that was refused a reload therefore still counts later.
TEST(CrashGuard, TheThirdEndWithinAMinuteStopsTheReloading) {
  struct Case {
    int at_seconds;
    bool reload;
  };
  const std::vector<Case> cases = {
      {0, true}, {10, true}, {20, false},  // three within a minute
      {75, true},                          // the first two are older than a minute now; 20 and 75 remain
      {79, false},                         // 20, 75, 79
      {200, true}, {300, true}, {400, true},
  };
  tovra::CrashGuard guard;
  // Times are handed to the guard instead of read from a clock, so the rows cover minutes without
  // any waiting.
  const auto start = tovra::CrashGuard::Clock::time_point{};
  for (const auto& c : cases)
    EXPECT_EQ(guard.ended(start + std::chrono::seconds(c.at_seconds)), c.reload) << "at " << c.at_seconds << " s";
}

TEST(OfflinePage, ItsAddressCarriesTheReasonEncoded) {
  using Kind = kestu::runtime::LoadTrouble::Kind;
  // The `=` and `&` inside the page's own address must come out as %3D and %26; a bare `&` would
  // end the url parameter early and lose the `b`.
  EXPECT_EQ(tovra::offline_page_url("network", "Could not connect: Connection refused", "https://h:1/chat.html?a=1&b", 4s),
            "kestu://localhost/offline.html?reason=network&detail=Could%20not%20connect%3A%20Connection%20refused"
            "&url=https%3A%2F%2Fh%3A1%2Fchat.html%3Fa%3D1%26b&next=4");
  // Without a delay the next parameter is left out altogether, while an empty detail keeps its
  // name with no value.
  EXPECT_EQ(tovra::offline_page_url("crashed", "", "https://h/", std::nullopt),
            "kestu://localhost/offline.html?reason=crashed&detail=&url=https%3A%2F%2Fh%2F");
  struct Case {
    Kind kind;
    bool reloading;
    std::string_view want;
  };
  // For a web process that ended, the rows expect "restarting" while it is being reloaded and
  // "crashed" when it is not.
  for (const Case& c : {Case{Kind::Network, false, "network"}, Case{Kind::Certificate, false, "certificate"},
                        Case{Kind::HttpStatus, false, "server"}, Case{Kind::WebProcessCrashed, true, "restarting"},
                        Case{Kind::WebProcessMemory, false, "crashed"}, Case{Kind::WebProcessEnded, true, "restarting"}})
    EXPECT_EQ(tovra::offline_reason(c.kind, c.reloading), c.want);
  for (auto [url, web] : {std::pair{"https://x/", true}, {"http://x/", true}, {"kestu://localhost/offline.html", false},
                          {"javascript:alert(1)", false}, {"", false}})
    EXPECT_EQ(tovra::is_web_page(url), web) << url;
  // Only the offline page keeps a pending try; any other page of the client's own ends it.
  for (auto [url, offline] : {std::pair{"kestu://localhost/offline.html", true},
                              {"kestu://localhost/offline.html?reason=network&next=2", true},
                              {"kestu://localhost/offline.html#top", true}, {"kestu://localhost/offline.htmlx", false},
                              {"kestu://localhost/styles.css", false}, {"kestu://localhost/", false},
                              {"https://localhost/offline.html", false}})
    EXPECT_EQ(tovra::is_offline_page(url), offline) << url;
}

TEST(WindowState, ParsesWhatItWritesAndRefusesDamage) {
  // A negative x and a set maximized flag are used so that the round trip shows both survive.
  const tovra::WindowState state{-5, 40, 900, 600, true};
  EXPECT_EQ(tovra::parse_window_state(tovra::window_state_json(state)), state);
  // Only maximized is optional here and reads as false when absent; an object with nothing but x
  // is refused below.
  EXPECT_EQ(tovra::parse_window_state(R"({"x":1,"y":2,"width":300,"height":400})"),
            (tovra::WindowState{1, 2, 300, 400, false}));
  // Damage gives no state at all, never a partly filled or corrected one: 1.5 is not rounded,
  // "yes" is not taken as a flag, and 2147483648, one above the signed 32-bit maximum, is not
  // wrapped.
  for (std::string_view bad : {"", "null", "[]", "{\"x\":1}", R"({"x":1.5,"y":2,"width":300,"height":400})",
                               R"({"x":1,"y":2,"width":-300,"height":400})",
                               R"({"x":1,"y":2,"width":300,"height":400,"maximized":"yes"})",
                               R"({"x":99999999999,"y":2,"width":300,"height":400})",
                               // Above the signed 64-bit range: read as signed, these were -1 and 0.
                               R"({"x":18446744073709551615,"y":2,"width":300,"height":400})",
                               R"({"x":1,"y":18446744073709551616,"width":300,"height":400})",
                               R"({"x":1,"y":9223372036854775808,"width":300,"height":400})",
                               R"({"x":1,"y":2,"width":18446744073709551615,"height":400})",
                               R"({"x":2147483648,"y":2,"width":300,"height":400})",
                               R"({"x":1,"y":2,"width":300,"height":400000})", "{\"x\":1,", "\xff\xfe garbage"})
    EXPECT_FALSE(tovra::parse_window_state(bad)) << bad;
  // The ends of the ranges are kept.
  EXPECT_EQ(tovra::parse_window_state(R"({"x":-2147483648,"y":2147483647,"width":32768,"height":200})"),
            (tovra::WindowState{INT32_MIN, INT32_MAX, 32768, 200, false}));
}

TEST(WindowState, FitsOnlyWhollyOnOneMonitor) {
  // The monitors touch at x = 1920. A window at 1800 with width 1200 ends at 3000 and is refused
  // although the two together cover it, while one at 2000 ends at 3200, exactly the second
  // monitor's right edge, and fits.
  const std::vector<tovra::MonitorArea> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    tovra::WindowState state;
    bool fits;
  };
  for (const Case& c : {
           Case{{100, 100, 1200, 820}, true},
           Case{{0, 0, 1920, 1080}, true},
           Case{{2000, 50, 1200, 820}, true},     // on the second monitor
           Case{{1800, 50, 1200, 820}, false},    // across the two
           Case{{4000, 50, 1200, 820}, false},    // where a third monitor was
           Case{{-10, 0, 1200, 820}, false},
           Case{{100, 300, 1200, 820}, false},    // hangs off the bottom
           Case{{100, 100, 100, 100}, false},     // too small to be used
       })
    EXPECT_EQ(tovra::fits(c.state, two), c.fits) << c.state.x << "," << c.state.y << " " << c.state.width;
  // With no monitors known, no place can fit.
  EXPECT_FALSE(tovra::fits({0, 0, 1200, 820}, {}));
}

TEST(WindowState, SavedWholeAndReadBackOrReportedDamaged) {
  // The process id keeps test runs that overlap apart, and remove_all below clears what an earlier
  // process with the same id may have left.
  const auto dir = std::filesystem::temp_directory_path() / ("tovra-state-" + std::to_string(::getpid()));
  // Neither directory exists at this point, so saving also has to create the missing parents.
  const auto file = dir / "sub" / "window-state.json";
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tovra::save_window_state(file, {10, 20, 800, 600, false}));
  // Only the file itself: no temporary file of the writer stays beside it.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path(), file);
  EXPECT_EQ(tovra::load_window_state(file), (tovra::WindowState{10, 20, 800, 600, false}));
  {
    // The enclosing block closes the stream, which flushes the bytes to disk before the file is
    // loaded again.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::array<std::byte, 256> bytes{};
    ASSERT_TRUE(kestu::util::fill_random(bytes));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto damaged = tovra::load_window_state(file);
  ASSERT_FALSE(damaged);
  // The message has to say that the file was damaged, not merely that loading failed.
  EXPECT_NE(damaged.error().find("damaged"), std::string::npos) << damaged.error();
  EXPECT_FALSE(tovra::load_window_state(dir / "absent.json"));
  std::filesystem::remove_all(dir);
}

TEST(Instance, BusNameAndPathFromTheIdentifier) {
  struct Case {
    std::string_view identifier, name, path;
  };
  // A character not allowed in a name becomes `_`, an element starting with a digit gets a leading
  // `_`, and empty elements vanish, so "a..b." gives "a.b". A lone element is put behind "app."
  // because a bus name needs at least two. The two underscores for é are its two UTF-8 bytes.
  for (const Case& c : {Case{"com.quenfo.tovra", "com.quenfo.tovra", "/com/quenfo/tovra"},
                        Case{"com.example.my-app", "com.example.my_app", "/com/example/my_app"},
                        Case{"org.7zip.app", "org._7zip.app", "/org/_7zip/app"},
                        Case{"tovra", "app.tovra", "/app/tovra"}, Case{"a..b.", "a.b", "/a/b"},
                        Case{"", "app.app", "/app/app"}, Case{"com.é.x", "com.__.x", "/com/__/x"}}) {
    EXPECT_EQ(tovra::instance_bus_name(c.identifier), c.name) << c.identifier;
    // Starts from the expected name rather than the computed one, so a fault in the first function
    // does not also fail this check.
    EXPECT_EQ(tovra::instance_object_path(c.name), c.path) << c.identifier;
  }
}

TEST(Instance, TheActivationTokenIsTheCompositorsElseTheStartupIdAndOnlyAPrintableWord) {
  struct Case {
    const char* xdg_activation_token;
    const char* desktop_startup_id;
    std::string want;
  };
  // The longest token accepted and the shortest one refused for its length; the cases keep
  // pointers into both strings, so they must outlive the loop.
  const std::string longest(512, 'a');
  const std::string too_long(513, 'a');
  // An unusable first value counts as unset: "two words" falls through to "x11", and with no
  // second value, as for "line\n", the result is empty.
  for (const Case& c : {Case{"5166b2ca2243dba2", nullptr, "5166b2ca2243dba2"},
                        Case{nullptr, "host-12-34-tovra-0_TIME5678", "host-12-34-tovra-0_TIME5678"},
                        Case{"wayland", "x11", "wayland"}, Case{"", "x11", "x11"},
                        Case{"two words", "x11", "x11"}, Case{"line\n", nullptr, ""}, Case{"t\xc3\xb6k", nullptr, ""},
                        Case{longest.c_str(), nullptr, longest}, Case{too_long.c_str(), "x11", "x11"},
                        Case{nullptr, nullptr, ""}}) {
    EXPECT_EQ(tovra::pick_activation_token(c.xdg_activation_token, c.desktop_startup_id), c.want)
        << (c.xdg_activation_token ? c.xdg_activation_token : "(unset)") << " / "
        << (c.desktop_startup_id ? c.desktop_startup_id : "(unset)");
  }
}

TEST(Instance, TakingTheActivationTokenLeavesNoneForTheProgramsStartedLater) {
  ::setenv("XDG_ACTIVATION_TOKEN", "from-the-compositor", 1);
  ::setenv("DESKTOP_STARTUP_ID", "from-the-launcher_TIME1", 1);
  EXPECT_EQ(tovra::take_activation_token(), "from-the-compositor");
  // Both variables must go, although only the first was used, because child processes inherit the
  // environment and would present a token meant for this one.
  EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
  EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
  // A second call finds both unset and gives an empty string.
  EXPECT_EQ(tovra::take_activation_token(), "");
}

}  // namespace
