// The client's desktop life apart from the bus: which links name a place of the service, the
// tray's choices file, its menu and tooltip, the autostart entry and the tray's pixmaps.
#include <gtest/gtest.h>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tovra/desktop/autostart.hpp"
#include "tovra/desktop/deep_link.hpp"
#include "tovra/desktop/settings.hpp"
#include "tovra/desktop/tray_icon.hpp"
#include "tovra/desktop/tray_menu.hpp"
#include "tovra/icon.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/os_random.hpp"

namespace {

TEST(DeepLink, OnlyTheServicesPlacesOpen) {
  struct Case {
    std::string argument;
    std::string want;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"tovra://chat.html", "https://chat.example:8443/chat.html"},
      {"tovra://chat.html?room=7#m12", "https://chat.example:8443/chat.html?room=7#m12"},
      {"TOVRA://chat.html", "https://chat.example:8443/chat.html"},
      {"tovra:/chat.html", "https://chat.example:8443/chat.html"},
      {"tovra:chat.html", "https://chat.example:8443/chat.html"},
      {"tovra://", "https://chat.example:8443/"},
      // What follows the scheme is a path on the service, never a host of its own.
      {"tovra://evil.example/x", "https://chat.example:8443/evil.example/x"},
      {"tovra://../../etc/passwd", "https://chat.example:8443/etc/passwd"},
      {"https://chat.example:8443/chat.html?room=7", "https://chat.example:8443/chat.html?room=7"},
      {"https://CHAT.example:8443/a", "https://chat.example:8443/a"},
      {"https://chat.example/chat.html", ""},          // another port is another origin
      {"http://chat.example:8443/chat.html", ""},      // not over TLS
      {"https://chat.example:8443.evil/", ""},
      {"https://chat.example.evil:8443/", ""},
      {"https://user:pw@chat.example:8443/", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"tovra://chat.html\nX", ""},
      {"tovra://a b", ""},
      {"chat.html", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto got = tovra::deep_link_target(c.argument, "chat.example:8443");
    if (c.want.empty()) {
      EXPECT_FALSE(got) << c.argument << " gave " << got.value_or("");
      // EXPECT_FALSE lets the test go on, so this guard keeps error() from being read on a result
      // that holds a link.
      if (!got) {
        // A refusal has to name the service's address, so that the reader learns which links would
        // open.
        EXPECT_NE(got.error().find("https://chat.example:8443/"), std::string::npos) << got.error();
      }
    } else {
      ASSERT_TRUE(got) << c.argument << ": " << got.error();
      EXPECT_EQ(*got, c.want) << c.argument;
    }
  }
}

// Damage means text that is no JSON object, or a known key whose value is not a boolean: "yes" and
// 1 are refused, not converted. A key that is absent keeps its default, so "{}" is a valid file
// while an empty text is not.
TEST(DesktopSettings, ReadsWhatItWritesKeepsDefaultsAndRefusesDamage) {
  struct Case {
    std::string text;
    bool ok;
    // Filled by position: the row with only muteNotifications sets the first value, the row with
    // only keepRunning the second.
    tovra::DesktopSettings want;
  };
  const std::vector<Case> cases = {
      {"{}", true, {}},
      {R"({"muteNotifications": true})", true, {true, false, false}},
      {R"({"keepRunning": true, "startAtLogin": true})", true, {false, true, true}},
      // A later version's keys are left alone.
      {R"({"keepRunning": true, "trayStyle": "dark"})", true, {false, true, false}},
      {R"({"keepRunning": "yes"})", false, {}},
      {R"({"muteNotifications": 1})", false, {}},
      {"[]", false, {}},
      {"{", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    const auto got = tovra::parse_desktop_settings(c.text);
    EXPECT_EQ(got.has_value(), c.ok) << c.text;
    if (got) {
      EXPECT_EQ(*got, c.want) << c.text;
    }
  }
  // Writes settings out and parses them again, so the writer and the parser must agree on key
  // names and types.
  for (const tovra::DesktopSettings s : {tovra::DesktopSettings{}, tovra::DesktopSettings{true, true, false},
                                         tovra::DesktopSettings{false, true, true}}) {
    const auto back = tovra::parse_desktop_settings(tovra::desktop_settings_json(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
  }
}

TEST(DesktopSettings, AMissingOrDamagedFileGivesTheDefaultsAndSaysWhy) {
  // The process id and a random number keep test runs at the same time out of each other's
  // directory. The directory is not created here, so saving has to create it.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("tovra-desktop-" + std::to_string(::getpid()) + "-" + std::to_string(kestu::util::random_u32().value_or(0)));
  const auto file = dir / "desktop.json";
  std::string problem;
  EXPECT_EQ(tovra::load_desktop_settings(file, &problem), tovra::DesktopSettings{});
  EXPECT_EQ(problem, "");  // the first start: nothing to say
  // Saving comes after the check of the missing file, because from here on the file exists.
  ASSERT_TRUE(tovra::save_desktop_settings(file, {true, true, false}));
  // The extra parentheses keep the commas inside the braces from being taken as separators between
  // the macro's arguments.
  EXPECT_EQ(tovra::load_desktop_settings(file, &problem), (tovra::DesktopSettings{true, true, false}));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is loaded again. The text breaks off inside "null", like a file cut short.
  std::ofstream(file) << R"({"keepRunning": nul)";
  EXPECT_EQ(tovra::load_desktop_settings(file, &problem), tovra::DesktopSettings{});
  EXPECT_NE(problem.find("damaged"), std::string::npos) << problem;
  std::filesystem::remove_all(dir);
}

TEST(TrayMenu, EntriesInOrderWithTheirCheckMarks) {
  const auto menu = tovra::tray_menu({true, false, true});
  std::vector<std::string> labels;
  // Separators become "-", so one comparison covers the order of the entries and their grouping.
  for (const auto& e : menu) labels.push_back(e.separator ? "-" : e.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Show Tovra", "-", "Mute notifications", "Start at login",
                                              "Keep running when the window is closed", "-", "Quit"}));
  EXPECT_EQ(menu[2].checked, std::optional<bool>(true));
  EXPECT_EQ(menu[3].checked, std::optional<bool>(false));
  EXPECT_EQ(menu[4].checked, std::optional<bool>(true));
  // No value at all is different from false: this entry has no check mark, rather than an empty
  // one.
  EXPECT_EQ(menu[0].checked, std::nullopt);
  EXPECT_EQ(menu[6].action, std::optional(tovra::TrayAction::Quit));
}

// A count that is absent and a count of 0 read the same as long as the flag is false. The flag
// without a count gives the text without a number, and 1 takes the singular.
TEST(TrayMenu, TheTooltipSaysWhatIsUnread) {
  struct Case {
    tovra::Unread unread;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{std::nullopt, false}, "No unread messages"}, {{0, false}, "No unread messages"},
      {{1, false}, "1 unread message"},              {{12, false}, "12 unread messages"},
      {{std::nullopt, true}, "Unread messages"},
  };
  for (const auto& c : cases) EXPECT_EQ(tovra::unread_description(c.unread), c.want);
}

TEST(Autostart, TheEntryStartsTheClientHiddenUnderTheConfigHome) {
  const auto text = tovra::autostart_entry("Tovra", "com.quenfo.tovra");
  // rfind with position 0 can match only at the very start, so this tests for a prefix: the group
  // header must be the first line.
  EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
  // The newlines on both sides make each piece match a whole line, so "Exec=tovra --background"
  // with something after it would fail. The lines may come in any order.
  for (const char* line : {"\nType=Application\n", "\nName=Tovra\n", "\nExec=tovra --background\n",
                           "\nIcon=com.quenfo.tovra\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(tovra::autostart_file("/home/u/.config", "Tovra.desktop"),
            std::filesystem::path("/home/u/.config/autostart/Tovra.desktop"));
}

// The packaged SVG rendered here once more, by the loader the build renders it with, as the
// tray's A, R, G, B bytes.
std::vector<std::uint8_t> svg_as_argb(int size) {
  kestu::util::GErrorPtr error;
  // The loader hands over a reference that the caller owns, and adopt takes it without adding
  // another, so the pixbuf is released on every return.
  const auto pixbuf = kestu::util::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file_at_size(TOVRA_ICON_SVG, size, size, error.out()));
  // An icon that cannot be loaded is recorded as a failure, and the empty result then also fails
  // the caller's comparison instead of crashing it.
  if (!pixbuf) {
    ADD_FAILURE() << TOVRA_ICON_SVG << ": " << kestu::util::message_of(error, "cannot load");
    return {};
  }
  std::vector<std::uint8_t> argb;
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Rows are found by the rowstride, not by size * 4, because a pixbuf may pad its rows. The
      // step of 4 bytes relies on the picture having an alpha channel.
      const guint8* p = pixels + y * gdk_pixbuf_get_rowstride(pixbuf.get()) + x * 4;
      // The pixbuf stores R, G, B, A, so the alpha at index 3 is moved to the front.
      argb.insert(argb.end(), {p[3], p[0], p[1], p[2]});
    }
  return argb;
}

TEST(TrayIcon, TheSvgsMarkAndItsUnreadDot) {
  for (int size : tovra::kTrayIconSizes) {
    SCOPED_TRACE(size);
    const auto plain = tovra::tray_icon_pixels(size, false);
    const auto unread = tovra::tray_icon_pixels(size, true);
    // Four bytes for each pixel. The sizes are asserted before the loops below index into both
    // buffers.
    ASSERT_EQ(plain.size(), static_cast<std::size_t>(size * size * 4));
    ASSERT_EQ(unread.size(), plain.size());
    EXPECT_TRUE(plain == svg_as_argb(size)) << "the plain pixmap is not the SVG's rendering";
    // The dot changes the upper right corner only, and is opaque red at its centre.
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
        // Skips the upper right quarter, where the dot may draw; in the other three quarters both
        // pixmaps must agree byte for byte.
        if (x >= size / 2 && y < size / 2) continue;
        ASSERT_TRUE(std::equal(&plain[at], &plain[at] + 4, &unread[at])) << "the dot reaches " << x << "," << y;
      }
    // The dot's centre is at x 204, y 52 on a 256 grid, scaled down with whole-number division.
    // For a size of 32 that is x 25, y 6, so the offset is (6 * 32 + 25) * 4 = 868.
    const std::size_t centre = (static_cast<std::size_t>(size * 52 / 256) * size + size * 204 / 256) * 4;
    // The four bytes are alpha, red, green and blue, in that order. The colours are given as
    // bounds, not as exact values.
    EXPECT_EQ(unread[centre], 255);
    EXPECT_GT(unread[centre + 1], 0xd0);
    EXPECT_LT(unread[centre + 2], 0x60);
    EXPECT_LT(unread[centre + 3], 0x60);
    EXPECT_FALSE(std::equal(&plain[centre], &plain[centre] + 4, &unread[centre]));
  }
  // A size that is not offered gives an empty pixmap, not a scaled one.
  EXPECT_TRUE(tovra::tray_icon_pixels(24, false).empty());
}

// Both icons must show the same picture, though their bytes are ordered differently.
TEST(TrayIcon, TheTraysMarkIsTheWindowsDefaultIcon) {
  const auto tray = tovra::tray_icon_pixels(static_cast<int>(tovra::kIconSize), false);
  const auto& window = tovra::default_window_icon();
  ASSERT_EQ(tray.size(), window.size());
  // The window icon is R, G, B, A and the tray's is A, R, G, B, so the window's byte at + 3 meets
  // the tray's at + 0, and the three colours are compared one place along. A failure prints the
  // pixel's index, hence at / 4.
  for (std::size_t at = 0; at < window.size(); at += 4)
    ASSERT_TRUE(tray[at] == window[at + 3] && std::equal(&window[at], &window[at] + 3, &tray[at + 1])) << at / 4;
}

}  // namespace
