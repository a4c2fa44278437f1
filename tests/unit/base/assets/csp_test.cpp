/*
 * Covers reading and writing Content Security Policy text and the step that puts nonces into a
 * page and its policy. csp_directives turns text into an ordered map, replace_csp_nonce changes
 * both the HTML and that map in place, and render_csp writes the map out as text. The tests do not
 * know the nonces in advance, so they read them from the changed HTML and build the expected
 * sources from them.
 */
#include "kestu/assets/csp.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kestu::CspDirectives;
using kestu::CspSources;
using Sources = std::vector<std::string>;

// Each policy is parsed and rendered again. Runs of spaces shrink to one, empty parts between
// semicolons disappear, and a directive without sources is written without a trailing space.
TEST(CspDirectives, ParsesPolicyText) {
  struct Case {
    std::string policy;
    std::string rendered;
  };
  const Case cases[] = {
      {"default-src 'self'; img-src https: data:", "default-src 'self'; img-src https: data:"},
      {"  default-src   'self'  ;; ; script-src 'none' ", "default-src 'self'; script-src 'none'"},
      {"script-src a; style-src b; script-src c", "script-src c; style-src b"},  // later replaces, in place
      {"upgrade-insecure-requests", "upgrade-insecure-requests"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kestu::render_csp(kestu::csp_directives(c.policy)), c.rendered) << c.policy;
  }
  // Parsed sources are held as a list with one element per word, which is what this comparison
  // relies on.
  const CspDirectives map = kestu::csp_directives(std::string("script-src 'self' a"));
  EXPECT_EQ(*map.find("script-src"), CspSources(Sources{"'self'", "a"}));
}

// Sources may be one string or a list, and both forms render alike. A map that is passed in comes
// back equal, without the string being split into a list.
TEST(CspDirectives, UsesAConfiguredMapAsItIs) {
  CspDirectives map;
  map.set("default-src", std::string("'self' https:"));
  map.set("img-src", Sources{"data:", "blob:"});
  EXPECT_EQ(kestu::csp_directives(map), map);
  EXPECT_EQ(kestu::render_csp(map), "default-src 'self' https:; img-src data: blob:");
}

// Collects the text between each prefix and the next double quote. Moving pos past the prefix
// first keeps the search from finding the same place again. Without a closing quote the rest of
// the text is taken.
std::vector<std::string> nonces_in(const std::string& html, const std::string& prefix) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; (pos = html.find(prefix, pos)) != std::string::npos;) {
    pos += prefix.size();
    const std::size_t end = html.find('"', pos);
    out.push_back(html.substr(pos, end - pos));
  }
  return out;
}

TEST(ReplaceCspNonce, GivesEachTokenItsOwnNonceAndAllowsThem) {
  std::string html = R"(<script nonce="__KESTU_SCRIPT_NONCE__">a()</script><script nonce="__KESTU_SCRIPT_NONCE__">b()</script>)";
  CspDirectives map = kestu::csp_directives(std::string("default-src 'none'; script-src https://cdn"));
  const std::string_view hashes[] = {"'sha256-abc='"};
  kestu::replace_csp_nonce(html, kestu::kScriptNonceToken, map, "script-src", hashes);

  const auto nonces = nonces_in(html, "nonce=\"");
  ASSERT_EQ(nonces.size(), 2u);
  // Every token gets a nonce of its own, even when two tokens have the same name in one page.
  EXPECT_NE(nonces[0], nonces[1]);
  for (const auto& n : nonces) {
    EXPECT_FALSE(n.empty());
    // Plain digits need no escaping, neither in the HTML attribute nor in the policy.
    EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << n;
  }
  // The order is fixed: the configured source, then the added 'self', then the nonces in page
  // order, and the hashes last.
  EXPECT_EQ(*map.find("script-src"), CspSources(Sources{"https://cdn", "'self'", "'nonce-" + nonces[0] + "'",
                                                        "'nonce-" + nonces[1] + "'", "'sha256-abc='"}));
  EXPECT_EQ(*map.find("default-src"), CspSources(Sources{"'none'"}));
}

// Sources given as one string stay one string with the nonce appended, and 'self' is not added
// twice. In the second half the page has no token, but a hash alone is enough to create
// script-src, starting with 'self'.
TEST(ReplaceCspNonce, CreatesTheDirectiveAndKeepsAnExistingSelf) {
  CspDirectives map;
  map.set("style-src", std::string("'self' https:"));
  std::string html = "<style nonce=\"__KESTU_STYLE_NONCE__\"></style>";
  kestu::replace_csp_nonce(html, kestu::kStyleNonceToken, map, "style-src", {});
  const auto nonce = nonces_in(html, "nonce=\"").at(0);
  EXPECT_EQ(*map.find("style-src"), CspSources(std::string("'self' https: 'nonce-" + nonce + "'")));

  std::string plain = "<p>no tokens</p>";
  const std::string_view hashes[] = {"'sha256-x'"};
  kestu::replace_csp_nonce(plain, kestu::kScriptNonceToken, map, "script-src", hashes);
  EXPECT_EQ(plain, "<p>no tokens</p>");
  EXPECT_EQ(*map.find("script-src"), CspSources(Sources{"'self'", "'sha256-x'"}));
}

// The page holds a style token while script tokens are asked for, and there are no hashes.
// Creating script-src with just 'self' would loosen the policy, because browsers then stop
// applying default-src 'none' to scripts.
TEST(ReplaceCspNonce, LeavesTheMapAloneWithNothingToAdd) {
  CspDirectives map = kestu::csp_directives(std::string("default-src 'none'"));
  const CspDirectives before = map;
  std::string html = "<p>__KESTU_STYLE_NONCE__</p>";
  kestu::replace_csp_nonce(html, kestu::kScriptNonceToken, map, "script-src", {});
  EXPECT_EQ(map, before);
  EXPECT_EQ(html, "<p>__KESTU_STYLE_NONCE__</p>");
}

// The switch is either a flag for all directives or a list of names; a name that is not listed
// stays modifiable.
TEST(CspModificationSwitch, TurnsOffAllOrNamedDirectives) {
  using kestu::csp_modification_disabled;
  EXPECT_FALSE(csp_modification_disabled(false, "script-src"));
  EXPECT_TRUE(csp_modification_disabled(true, "style-src"));
  const kestu::CspModificationSwitch only_style = Sources{"style-src"};
  EXPECT_TRUE(csp_modification_disabled(only_style, "style-src"));
  EXPECT_FALSE(csp_modification_disabled(only_style, "script-src"));
}

}  // namespace
