// Download names that could deceive or lose their type, publishing on file systems without
// hard links, and which documents may start a download.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "tovra/service/download_name.hpp"
#include "tovra/service/download_publish.hpp"
#include "tovra/service/download_source.hpp"

namespace {

namespace fs = std::filesystem;
using tovra::service::safe_download_name;

// Counts pieces, not bytes: a two-byte character repeated 150 times makes 300 bytes.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(DownloadName, DropsWhatHidesOrDisguisesTheName) {
  const struct {
    std::string suggested, want;
  } cases[] = {
      // Right-to-left override: shown as "invoiceexe.pdf", it is an .exe.
      {"invoice\u202Efdp.exe", "invoicefdp.exe"},
      {"a\u2066b\u2069\u200F\u200E.txt", "ab.txt"},
      {"zero\u200Bwidth\u200D\uFEFF.png", "zerowidth.png"},
      {"soft\u00ADhyphen\u2060.doc", "softhyphen.doc"},
      {"c1\u0085\u009Bcontrols.txt", "c1controls.txt"},
      {"line\u2028para\u2029.txt", "linepara.txt"},
      {"tag\U000E0041\U000E007F.txt", "tag.txt"},
      // A hidden character between the dot and the rest still leaves a hidden file.
      {"\u200B.bashrc", "bashrc"},
      // Trailing dots and spaces that a hidden character kept apart.
      {"name.\u200E ", "name"},
      {"\u202E", "download"},
      // Text that is not UTF-8 becomes U+FFFD instead of bytes no one can show.
      {"caf\xe9.txt", "caf\uFFFD.txt"},
      {"\xf0\x9f\x98\x80 ok.txt", "\xf0\x9f\x98\x80 ok.txt"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.want) << c.suggested;
}

// The limit is 200 bytes, extension included: ".pdf" leaves 196 for the stem and ".tar.gz" leaves
// 193. With 195 letters and "  .. b" before ".pdf", the cut at 196 ends in a space, which is
// trimmed to give 195 letters and the extension.
TEST(DownloadName, ShortensTheStemAndKeepsTheExtension) {
  const std::string stem250 = repeat("a", 250);
  const struct {
    std::string suggested, want;
  } cases[] = {
      {stem250 + ".pdf", repeat("a", 196) + ".pdf"},
      {stem250 + ".tar.gz", repeat("a", 193) + ".tar.gz"},
      {stem250, repeat("a", 200)},
      // Cut on a character boundary: 99 two-byte characters fit before ".pdf", not 98.5.
      {repeat("\xc3\xa9", 150) + ".pdf", repeat("\xc3\xa9", 98) + ".pdf"},
      // A cut that ends in spaces or dots is trimmed after the cut.
      {repeat("a", 195) + "  .. b.pdf", repeat("a", 195) + ".pdf"},
      {repeat("a", 199) + ". zzz", repeat("a", 199)},
      // An "extension" longer than any real one is part of the name.
      {"a." + repeat("x", 250), "a." + repeat("x", 198)},
      {repeat("a", 200), repeat("a", 200)},
  };
  for (const auto& c : cases) {
    const std::string got = safe_download_name(c.suggested);
    EXPECT_EQ(got, c.want) << c.suggested;
    EXPECT_LE(got.size(), tovra::service::kMaxDownloadNameBytes);
  }
}

// Cleaning a name twice must change nothing more, so a name may pass through here again without
// harm. The inputs are ones where one step makes work for another: 199 letters and ". zzz" are cut
// to 200 bytes, which leaves a dot at the end that must go in the same pass.
TEST(DownloadName, ASafeNameIsItsOwnSafeName) {
  const std::string inputs[] = {
      "report.pdf", "../../x", ".bashrc", "invoice\u202Efdp.exe", repeat("a", 195) + "  .. b.pdf",
      repeat("\xc3\xa9", 150) + ".pdf", repeat("b", 199) + ". zzz", "a." + repeat("x", 250), "caf\xe9.txt",
      "x \u200B. .", repeat("\xe6\x97\xa5", 70) + " " + repeat("z", 30) + ".tar.zst",
  };
  for (const auto& input : inputs) {
    const std::string once = safe_download_name(input);
    EXPECT_EQ(safe_download_name(once), once) << input;
  }
}

// A file system whose calls answer as the test says; files are names in a set.
struct FakeFolder {
  std::set<fs::path> files;
  // An errno value that the call returns each time, or 0 to let it work on the set of files.
  int link_error = 0, rename_error = 0;
  // Records the attempts to link, rename and copy with the target's name. Removing and looking are
  // not recorded.
  std::vector<std::string> calls;

  // The returned calls keep a pointer to this folder, so it must outlive them and stay where it
  // is. They read the error fields when they are called.
  tovra::service::PublishCalls calls_of() {
    auto move = [this](const fs::path& from, const fs::path& to, bool keep) {
      // A taken target answers EEXIST and leaves both names alone, as link(2) does.
      if (files.contains(to)) return EEXIST;
      files.insert(to);
      if (!keep) files.erase(from);
      return 0;
    };
    return {
        [=, this](const fs::path& from, const fs::path& to) {
          // The set error comes before the look at the target, so a file system without hard links
          // gives the same answer for a free name and a taken one.
          calls.push_back("link " + to.filename().string());
          return link_error ? link_error : move(from, to, true);
        },
        [=, this](const fs::path& from, const fs::path& to) {
          calls.push_back("rename " + to.filename().string());
          return rename_error ? rename_error : move(from, to, false);
        },
        [=, this](const fs::path& from, const fs::path& to) {
          // The source stays after a copy, as it does after a link, so the publisher must remove
          // the .part file itself. Only the rename takes it away.
          calls.push_back("copy " + to.filename().string());
          return move(from, to, true);
        },
        [this](const fs::path& path) { return files.erase(path) ? 0 : ENOENT; },
        [this](const fs::path& path) { return files.contains(path); },
    };
  }
};

// The ways are tried in the order link, rename, copy, and the next one is used only when the file
// system lacks the one before. With EPERM for the link and EINVAL for the rename, "a.png" is tried
// three times and ends as a copy. A name seen to be taken is passed over without a call, so those
// rows begin at "a (1).png".
TEST(DownloadPublish, NeverReplacesAFileWhateverTheFileSystemLacks) {
  const fs::path dir = "/d";
  const struct {
    const char* what;
    int link_error, rename_error;
    std::set<fs::path> before;
    std::vector<std::string> calls;
    const char* published;
  } cases[] = {
      {"hard links", 0, 0, {}, {"link a.png"}, "a.png"},
      {"hard links, name taken", 0, 0, {"/d/a.png"}, {"link a (1).png"}, "a (1).png"},
      {"vfat: no hard links", EPERM, 0, {}, {"link a.png", "rename a.png"}, "a.png"},
      {"FUSE: no link(2)", ENOSYS, 0, {"/d/a.png"}, {"link a (1).png", "rename a (1).png"}, "a (1).png"},
      {"no renameat2 either", EPERM, EINVAL, {}, {"link a.png", "rename a.png", "copy a.png"}, "a.png"},
      {"copy, name taken", EPERM, EINVAL, {"/d/a.png"}, {"link a (1).png", "rename a (1).png", "copy a (1).png"},
       "a (1).png"},
  };
  for (const auto& c : cases) {
    FakeFolder folder;
    folder.files = c.before;
    folder.files.insert("/d/a.png.part");
    folder.link_error = c.link_error;
    folder.rename_error = c.rename_error;
    const auto got = tovra::service::publish_download("/d/a.png.part", dir, "a.png", folder.calls_of());
    ASSERT_TRUE(got.has_value()) << c.what << ": " << got.error();
    EXPECT_EQ(*got, dir / c.published) << c.what;
    EXPECT_EQ(folder.calls, c.calls) << c.what;
    EXPECT_FALSE(folder.files.contains("/d/a.png.part")) << c.what << ": the .part file stayed";
    // Shows only that the older names are still there; the test with the real calls compares the
    // older file's content.
    for (const auto& f : c.before) EXPECT_TRUE(folder.files.contains(f)) << c.what;
  }
}

TEST(DownloadPublish, ANameTakenBetweenTheLookAndTheCallGoesToTheNextName) {
  FakeFolder folder;
  folder.files = {"/d/a.png.part"};
  folder.link_error = EPERM;
  // A copy of the calls, so that one of them can be replaced below while the rest still act on the
  // same folder.
  auto calls = folder.calls_of();
  // Another program creates "a.png" just after the look.
  auto rename = calls.rename_noreplace;
  // The look finds "a.png" free and the link answers EPERM. This rename then adds "a.png" before
  // passing the call on, so the folder answers EEXIST and the publisher moves to "a (1).png". The
  // original is held by value under its own name, because calling calls.rename_noreplace from here
  // would call this function again.
  calls.rename_noreplace = [&, rename](const fs::path& from, const fs::path& to) {
    if (to == "/d/a.png" && !folder.files.contains(to)) folder.files.insert(to);
    return rename(from, to);
  };
  const auto got = tovra::service::publish_download("/d/a.png.part", "/d", "a.png", calls);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(*got, fs::path("/d/a (1).png"));
}

// EACCES is a real refusal, not a missing feature, so copying is not tried. The folder's copy
// would have succeeded, so a fallback to it would show as a published file.
TEST(DownloadPublish, AFailureSaysWhyAndKeepsThePartFile) {
  FakeFolder folder;
  folder.files = {"/d/a.png.part"};
  folder.link_error = EPERM;
  folder.rename_error = EACCES;
  const auto got = tovra::service::publish_download("/d/a.png.part", "/d", "a.png", folder.calls_of());
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "cannot name it a.png: Permission denied");
  EXPECT_TRUE(folder.files.contains("/d/a.png.part"));
}

TEST(DownloadPublish, TheRealCallsPublishWithoutReplacing) {
  const fs::path dir = fs::temp_directory_path() / ("kestu-publish-" + std::to_string(::getpid()));
  // Clears what an earlier run with the same process id may have left, since leftover files would
  // shift the expected numbers.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "a.png") << "older";
  const auto calls = tovra::service::system_publish_calls();
  // Each way on its own, as on a file system that has only that one.
  const struct {
    const char* what;
    bool link, rename;
  } ways[] = {{"link", true, true}, {"rename", false, true}, {"copy", false, false}};
  int n = 0;
  for (const auto& way : ways) {
    std::ofstream(dir / "a.png.part") << way.what;
    // Begins from the full set of calls in each round, so a call disabled for one way does not
    // stay disabled for the next.
    auto only = calls;
    if (!way.link) only.link = [](const fs::path&, const fs::path&) { return EPERM; };
    if (!way.rename) only.rename_noreplace = [](const fs::path&, const fs::path&) { return EINVAL; };
    const auto got = tovra::service::publish_download(dir / "a.png.part", dir, "a.png", only);
    ASSERT_TRUE(got.has_value()) << way.what << ": " << got.error();
    // Each round leaves its file behind, so the next finds one more name taken: "a (1).png", "a
    // (2).png", then "a (3).png".
    EXPECT_EQ(*got, dir / ("a (" + std::to_string(++n) + ").png")) << way.what;
    std::ifstream in(*got);
    // Each .part file holds the name of its way, which shows that this round's content was
    // published and not that of an earlier file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), way.what);
    EXPECT_FALSE(fs::exists(dir / "a.png.part")) << way.what;
  }
  std::ifstream older(dir / "a.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "older");
  fs::remove_all(dir);
}

// For https addresses the referring document decides, not the address: a file on another host is
// allowed when a page of the service asks for it. A blob address carries its origin within itself,
// so that origin decides and the referer is ignored. A data address has none, so the referer
// counts again. An origin matches only when scheme, host and port all do, and an empty or
// unreadable referer matches nothing.
TEST(DownloadSource, OnlyTheServicesOwnDocumentsStartDownloads) {
  const std::string service = "https://chat.example";
  const struct {
    const char* url;
    const char* referer;
    bool allowed;
  } cases[] = {
      {"https://files.example/a.pdf", "https://chat.example/room/1", true},
      {"https://chat.example/a.pdf", "https://chat.example/", true},
      {"https://chat.example/a.pdf", "https://ads.example/frame.html", false},
      {"https://chat.example/a.pdf", "https://chat.example:8443/", false},
      {"https://chat.example/a.pdf", "http://chat.example/", false},
      {"https://chat.example/a.pdf", "", false},
      {"https://chat.example/a.pdf", "not a url", false},
      {"blob:https://chat.example/2d1f-4c", "", true},
      {"blob:https://ads.example/2d1f-4c", "https://chat.example/", false},
      {"blob:null/2d1f-4c", "https://chat.example/", false},
      {"data:text/plain,hi", "https://chat.example/", true},
      {"data:text/plain,hi", "https://ads.example/", false},
      {"data:text/plain,hi", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tovra::service::download_from_service(service, c.url, c.referer), c.allowed) << c.url << " from " << c.referer;
}

}  // namespace
