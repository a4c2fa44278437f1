// What the client decides by itself for its chat service: the unread badge read from a
// title, download file names, zoom steps (the files it keeps are tested beside).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tovra/service/download_name.hpp"
#include "tovra/service/title_badge.hpp"
#include "tovra/service/zoom_steps.hpp"

namespace {

using tovra::service::TitleBadge;
namespace fs = std::filesystem;

TEST(TitleBadge, ReadsTheUnreadMarker) {
  // The marker counts only at the start of the title, after optional spaces. A count needs digits
  // and a closing bracket, where "99+" reads as 99, and a star needs a space after it. An empty
  // badge means nothing unread, which is also what "(0)" gives. The twenty nines do not fit in 64
  // bits and end at the cap of 1,000,000.
  const struct {
    const char* title;
    TitleBadge want;
  } cases[] = {
      {"(3) Tovra", {TitleBadge::Kind::Count, 3}},
      {"  (12) Tovra", {TitleBadge::Kind::Count, 12}},
      {"(99+) Tovra", {TitleBadge::Kind::Count, 99}},
      {"(0) Tovra", {}},
      {"(99999999999999999999) Tovra", {TitleBadge::Kind::Count, 1'000'000}},
      {"* Tovra", {TitleBadge::Kind::Urgent, 0}},
      {"\u2022 Tovra", {TitleBadge::Kind::Urgent, 0}},
      {"Tovra", {}},
      {"", {}},
      {"() Tovra", {}},
      {"(3 Tovra", {}},
      {"(a) Tovra", {}},
      {"Tovra (3)", {}},
      {"*Tovra", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tovra::service::title_badge(c.title), c.want) << c.title;
}

TEST(DownloadName, StaysInsideTheDirectoryAndVisible) {
  // What follows the last slash or backslash is kept, then control characters, leading dots and
  // trailing dots or spaces go. If nothing is left, as with ".." or "dir/", the name becomes
  // "download".
  const struct {
    const char* suggested;
    const char* want;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../x", "x"},
      {"/etc/x", "x"},
      {".bashrc", "bashrc"},
      {"..", "download"},
      {"", "download"},
      {"dir/", "download"},
      {"a\\..\\b.txt", "b.txt"},
      {"bad\nname\x01.txt", "badname.txt"},
      {"trailing. ", "trailing"},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(tovra::service::safe_download_name(c.suggested), c.want) << c.suggested;

  // A long name is cut at a character boundary, so it stays valid UTF-8.
  std::string long_name;
  // 150 characters of two bytes make 300, above the limit of 200. As each character takes two
  // bytes, an odd length would mean one was cut in half.
  for (int i = 0; i < 150; ++i) long_name += "\xc3\xa9";
  const auto cut = tovra::service::safe_download_name(long_name);
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut.size() % 2, 0u);
}

TEST(DownloadName, NeverReusesAName) {
  // The number goes before the first dot, not the last, so "a.tar.gz" becomes "a (1).tar.gz" and
  // keeps its double ending. Numbers are tried upwards from 1 until one is free.
  const struct {
    const char* name;
    std::set<std::string> taken;
    const char* want;
  } cases[] = {
      {"report.pdf", {}, "report.pdf"},
      {"report.pdf", {"report.pdf"}, "report (1).pdf"},
      {"report.pdf", {"report.pdf", "report (1).pdf"}, "report (2).pdf"},
      {"notes", {"notes"}, "notes (1)"},
      {"a.tar.gz", {"a.tar.gz"}, "a (1).tar.gz"},
  };
  for (const auto& c : cases) {
    auto got = tovra::service::unique_download_name(c.name, [&](const std::string& n) { return c.taken.contains(n); });
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(*got, c.want) << c.name;
  }
  // With every candidate taken the search gives up with an empty result instead of running
  // forever.
  EXPECT_FALSE(tovra::service::unique_download_name("x", [](const std::string&) { return true; }));
}

TEST(ZoomSteps, StepsAndLimits) {
  using tovra::service::ZoomKey;
  // The last row of cases starts between or beyond the steps. 1.1000001 counts as 1.1, so zooming
  // in gives 1.25 and not 1.1 again; 1.05 goes out to the nearest lower step, 1.0; 9.0 comes back
  // to the top step, 4.0. At either end the level stays put.
  const struct {
    double from;
    ZoomKey key;
    double want;
  } cases[] = {
      {1.0, ZoomKey::In, 1.1},   {1.1, ZoomKey::In, 1.25}, {1.0, ZoomKey::Out, 0.9},
      {0.3, ZoomKey::Out, 0.3},  {4.0, ZoomKey::In, 4.0},  {2.5, ZoomKey::Reset, 1.0},
      {1.1000001, ZoomKey::In, 1.25}, {1.05, ZoomKey::Out, 1.0}, {9.0, ZoomKey::Out, 4.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(tovra::service::next_zoom_level(c.from, c.key), c.want) << c.from;
}

}  // namespace
