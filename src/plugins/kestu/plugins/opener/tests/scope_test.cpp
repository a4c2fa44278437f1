// The opener's scope entries: URL entries against whole URLs with their program rule, and
// path entries through the file-system scope, in a temporary tree with symbolic links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kestu/plugins/opener/scope.hpp"

namespace {

namespace fs = std::filesystem;
using kestu::AclValue;
using kestu::opener::Scope;
using kestu::opener::ScopeEntry;

// The identifier is the last component of appdata_ in PathScope; the two must stay equal for
// "$APPDATA" to expand to the test tree.
kestu::path::PathContext context() { return {"com.kestu.openertest", "openertest", std::nullopt}; }

// Decoded entries live as long as the test case; the scope points into them.
struct Entries {
  kestu::ScopeList<ScopeEntry> allow, deny;

  Entries(const std::vector<AclValue>& allows, const std::vector<AclValue>& denies) {
    for (const auto& v : allows) allow.push_back(decoded(v));
    for (const auto& v : denies) deny.push_back(decoded(v));
  }
  // A value that fails to decode is reported and replaced by a blank entry. That entry has no url
  // and is_path false, so it matches nothing and the remaining checks can still run.
  static std::shared_ptr<const ScopeEntry> decoded(const AclValue& v) {
    auto entry = kestu::opener::decode_scope_entry(context(), v);
    if (!entry) ADD_FAILURE() << v.dump() << ": " << entry.error().message();
    return std::make_shared<const ScopeEntry>(entry ? std::move(*entry) : ScopeEntry{});
  }
  // The result points into allow and deny, so this object must outlive it; the tests therefore
  // keep their Entries in a named local.
  [[nodiscard]] Scope scope() const {
    Scope s;
    s.add(allow, deny);
    return s;
  }
};

AclValue url(const char* pattern) { return AclValue{{"url", pattern}}; }
AclValue url(const char* pattern, AclValue app) { return AclValue{{"url", pattern}, {"app", std::move(app)}}; }

// None of these has an "app", so they accept only requests that name no program.
const std::vector<AclValue> kClientUrls = {url("mailto:*"), url("tel:*"), url("http://*"), url("https://*")};

// One request against one scope; `what` labels the row in a failure message.
struct UrlCase {
  std::string what;
  std::vector<AclValue> allow;
  std::vector<AclValue> deny;
  std::string url;
  std::optional<std::string> with;
  bool allowed;
};

TEST(OpenerScope, UrlChecks) {
  const std::vector<UrlCase> cases = {
      {"https with no program", kClientUrls, {}, "https://example.org/a/b?c#d", std::nullopt, true},
      {"mailto", kClientUrls, {}, "mailto:someone@example.org", std::nullopt, true},
      {"a program with default app", kClientUrls, {}, "https://example.org/", "firefox", false},
      {"file URL", kClientUrls, {}, "file:///etc/passwd", std::nullopt, false},
      {"ftp URL", kClientUrls, {}, "ftp://example.org/file", std::nullopt, false},
      {"case-sensitive", kClientUrls, {}, "HTTPS://example.org/", std::nullopt, false},
      {"no entries", {}, {}, "https://example.org/", std::nullopt, false},
      {"deny wins", kClientUrls, {url("https://evil.example/*")}, "https://evil.example/x", std::nullopt, false},
      {"deny leaves the rest", kClientUrls, {url("https://evil.example/*")}, "https://good.example/x", std::nullopt, true},
      {"deny with app true refuses any program", {url("https://*", true)}, {url("https://*", true)}, "https://a/",
       "firefox", false},
      {"app true, a program", {url("https://*", true)}, {}, "https://a/", "firefox", true},
      {"app true, no program", {url("https://*", true)}, {}, "https://a/", std::nullopt, true},
      {"app false, no program", {url("https://*", false)}, {}, "https://a/", std::nullopt, false},
      {"app false, a program", {url("https://*", false)}, {}, "https://a/", "firefox", false},
      {"app string, that program", {url("https://*", "firefox")}, {}, "https://a/", "firefox", true},
      {"app string, another program", {url("https://*", "firefox")}, {}, "https://a/", "chromium", false},
      {"app string, no program", {url("https://*", "firefox")}, {}, "https://a/", std::nullopt, false},
      {"a path entry never matches a URL", {AclValue{{"path", "/**"}, {"app", true}}}, {}, "https://a/", std::nullopt,
       false},
      {"the whole URL must match", {url("https://example.org")}, {}, "https://example.org/x", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Entries entries(c.allow, c.deny);
    auto r = kestu::opener::check_url(entries.scope(), c.url, c.with);
    EXPECT_EQ(r.has_value(), c.allowed) << c.what;
    if (!r) {
      EXPECT_EQ(r.error().message(), "Not allowed to open url " + c.url + (c.with ? " with " + *c.with : ""))
          << c.what;
    }
  }
}

TEST(OpenerScope, MalformedEntriesFailToDecode) {
  // Each row fails at a different step: the glob does not compile; neither "url" nor "path" is
  // there; the number in "app" is rejected before the valid URL is looked at; the value is a text
  // and not an object.
  const std::vector<std::pair<AclValue, std::string>> cases = {
      {url("https://***"), "error deserializing scope: Pattern syntax error"},
      {AclValue{{"neither", "x"}}, "error deserializing scope: data did not match any variant of untagged enum EntryRaw"},
      {AclValue{{"url", "https://*"}, {"app", 3}},
       "error deserializing scope: data did not match any variant of untagged enum EntryRaw"},
      {AclValue("https://*"), "error deserializing scope: data did not match any variant of untagged enum EntryRaw"},
  };
  // Only the start is compared, because the text after "Pattern syntax error" comes from the glob
  // compiler.
  for (const auto& [value, prefix] : cases) {
    auto entry = kestu::opener::decode_scope_entry(context(), value);
    // ASSERT rather than EXPECT: reading the error of a successful result below would be
    // undefined.
    ASSERT_FALSE(entry) << value.dump();
    EXPECT_TRUE(entry.error().message().starts_with(prefix)) << entry.error().message();
  }
}

// A tree under a fresh directory: the application data directory of context() with files,
// a hidden file, links in and out, and a directory reached through a link.
class PathScope : public ::testing::Test {
 protected:
  void SetUp() override {
    // Canonical from the start, since check_path answers with canonical paths. If the temporary
    // directory were itself a link, expectations built from root_ would not equal those answers.
    root_ = fs::canonical(fs::temp_directory_path()) / ("opener-scope-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // Follows from XDG_DATA_HOME, set next, plus the identifier in context(). Entries expand
    // "$APPDATA" when they are decoded, so they may be built only after SetUp has run.
    appdata_ = root_ / "data" / "com.kestu.openertest";
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    fs::create_directories(appdata_ / "sub");
    fs::create_directories(appdata_ / "private");
    fs::create_directories(appdata_ / "links");
    fs::create_directories(root_ / "outside");
    fs::create_directories(root_ / "real");
    // The directories have to exist by now, because opening an ofstream does not create parents.
    for (const fs::path& f : {appdata_ / "notes.txt", appdata_ / ".secret", appdata_ / "sub" / "deep.txt",
                              appdata_ / "private" / "key.txt", root_ / "outside" / "other.txt",
                              root_ / "real" / "a.txt"})
      std::ofstream(f) << "x";
    // The first link sits inside the allowed tree and leads out, the second sits outside and leads
    // in. Together they show that the target decides, not the place of the link.
    fs::create_symlink(root_ / "outside" / "other.txt", appdata_ / "to-outside");
    fs::create_symlink(appdata_ / "notes.txt", root_ / "outside" / "to-inside");
    // Read from links/, this names appdata_/notes.txt. Read from the current directory set below,
    // root_/outside, it would name root_/notes.txt, which does not exist.
    fs::create_symlink("../notes.txt", appdata_ / "links" / "relative");
    fs::create_symlink(root_ / "real", root_ / "linked");
    cwd_ = fs::current_path();
    // A relative link target must not be read against this directory.
    fs::current_path(root_ / "outside");
  }
  void TearDown() override {
    // The process has to leave root_/outside before the tree is deleted, or later tests would run
    // in a directory that is gone.
    fs::current_path(cwd_);
    fs::remove_all(root_);
  }

  // The scope is a temporary, but it lives until check_path returns, and what it points to belongs
  // to the caller's Entries.
  kestu::opener::Result<std::string> check(const Entries& entries, const fs::path& path,
                                           std::optional<std::string> with = std::nullopt, bool leading_dot = true) {
    return kestu::opener::check_path(context(), entries.scope(), path.string(), with, leading_dot);
  }

  fs::path root_, appdata_, cwd_;
};

TEST_F(PathScope, AppDataEntryWithTheLeadingDotRule) {
  // The deny pattern lies inside the allowed tree, so private/key.txt matches both lists and must
  // be refused.
  const Entries entries({AclValue{{"path", "$APPDATA/**"}}}, {AclValue{{"path", "$APPDATA/private/**"}}});
  struct Case {
    fs::path path;
    bool leading_dot;
    std::optional<std::string> launched;  // absent: refused
  };
  // The launched path is the resolved one: "sub/../notes.txt" comes back as "notes.txt". ".secret"
  // appears twice because only the flag changes its fate: with a literal leading dot required,
  // "**" does not match it. missing.txt shows that a file need not exist to be allowed.
  const std::vector<Case> cases = {
      {appdata_ / "notes.txt", true, (appdata_ / "notes.txt").string()},
      {appdata_ / "sub" / "deep.txt", true, (appdata_ / "sub" / "deep.txt").string()},
      {appdata_ / "sub" / ".." / "notes.txt", true, (appdata_ / "notes.txt").string()},
      {appdata_ / ".secret", true, std::nullopt},
      {appdata_ / ".secret", false, (appdata_ / ".secret").string()},
      {appdata_ / "private" / "key.txt", true, std::nullopt},
      {appdata_ / "to-outside", true, std::nullopt},
      {root_ / "outside" / "to-inside", true, (appdata_ / "notes.txt").string()},
      // The link's own directory, not the current one, is where its target is read from.
      {appdata_ / "links" / "relative", true, (appdata_ / "notes.txt").string()},
      {root_ / "outside" / "other.txt", true, std::nullopt},
      {appdata_ / "missing.txt", true, (appdata_ / "missing.txt").string()},
  };
  for (const auto& c : cases) {
    auto r = check(entries, c.path, std::nullopt, c.leading_dot);
    if (c.launched) {
      ASSERT_TRUE(r) << c.path << ": " << r.error().message();
      EXPECT_EQ(*r, *c.launched) << c.path;
    } else {
      ASSERT_FALSE(r) << c.path << " was allowed as " << *r;
      // The refusal quotes the path as requested. For to-outside that is the link itself, so the
      // message does not show where the link leads.
      EXPECT_EQ(r.error().message(), "Not allowed to open path " + c.path.string()) << c.path;
    }
  }
}

TEST_F(PathScope, PatternThroughALinkedDirectoryMatchesTheCanonicalPath) {
  // The pattern is written through the link "linked", while the file resolves to real/a.txt; the
  // pattern has to match that resolved path as well.
  const Entries entries({AclValue{{"path", (root_ / "linked" / "*").string()}}}, {});
  auto r = check(entries, root_ / "linked" / "a.txt");
  ASSERT_TRUE(r) << r.error().message();
  EXPECT_EQ(*r, (root_ / "real" / "a.txt").string());
}

TEST_F(PathScope, ProgramRuleOfPathEntries) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const fs::path file = appdata_ / "notes.txt";
  // An entry whose variable cannot be resolved matches no file but still names programs.
  const Entries with_any({AclValue{{"path", "$APPDATA/**"}}, AclValue{{"path", "$RUNTIME/**"}, {"app", true}}}, {});
  EXPECT_TRUE(check(with_any, file, "vim"));
  // Acceptance of the program does not help a file that no expanded pattern covers.
  EXPECT_FALSE(check(with_any, root_ / "outside" / "other.txt", "vim"));

  const Entries default_app({AclValue{{"path", "$APPDATA/**"}}}, {});
  // The file is within the scope, so only the program rule can refuse: an absent "app" accepts no
  // named program.
  auto refused = check(default_app, file, "vim");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "Not allowed to open path " + file.string() + " with vim");
  // URL entries never count for a path.
  const Entries url_only({url("https://*", true), AclValue{{"path", "$APPDATA/**"}, {"app", false}}}, {});
  // The URL entry's app true is skipped, and the path entry's app false accepts neither "vim" nor
  // the absence of a program, so both calls fail.
  EXPECT_FALSE(check(url_only, file, "vim"));
  EXPECT_FALSE(check(url_only, file));
}

TEST_F(PathScope, BadPathPatternIsAGlobError) {
  // Decoding succeeds here because a path is only expanded, not compiled. The pattern error
  // appears when check_path builds the file-system scope, whereas a bad URL glob already fails in
  // decode_scope_entry.
  const Entries entries({AclValue{{"path", (root_ / "a***").string()}}}, {});
  auto r = check(entries, appdata_ / "notes.txt");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().message().starts_with("invalid glob pattern: Pattern syntax error")) << r.error().message();
}

}  // namespace
