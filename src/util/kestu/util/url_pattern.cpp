/*
 * Compiles URL patterns and tests URLs against them, one URL component at a time. A pattern string
 * is cut into component texts, and each text becomes a list of literals and wildcards. A URL to be
 * tested goes through GLib's parser into the same set of components, with its scheme and host
 * lower-cased and a default port dropped. Pattern and URL must be normalised alike, since the
 * matcher compares bytes exactly. Every component has to match in full for the URL to match.
 */
#include "kestu/util/url_pattern.hpp"

#include <fmt/format.h>
#include <glib.h>

#include <memory>

#include "kestu/util/ascii.hpp"
#include "kestu/util/glib.hpp"
#include "kestu/util/special_scheme.hpp"
#include "kestu/util/url_pattern_parse.hpp"

namespace kestu::util {
namespace {

constexpr std::size_t index(UrlComponent c) { return static_cast<std::size_t>(c); }

// Scans the text once, collecting plain characters in a literal that is closed whenever a wildcard
// begins. "/a/:id" gives Literal "/a/" and then Segment. Empty text gives no parts, which matches
// only an empty component.
Result<std::vector<UrlPattern::Part>> compile_component(std::string_view text, bool lowercase) {
  std::vector<UrlPattern::Part> parts;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) parts.push_back({UrlPattern::Part::Kind::Literal, lowercase ? ascii_lower(literal) : literal});
    literal.clear();
  };
  // Looks at the character just after a wildcard, so "**" and ":id?" are refused rather than read
  // as a wildcard followed by something else.
  auto refuse_modifier = [&](std::size_t next) -> Result<> {
    if (next < text.size() && (text[next] == '?' || text[next] == '+' || text[next] == '*')) {
      return fail("modifiers are not supported");
    }
    return {};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) return fail("a pattern cannot end with a backslash");
      // The escaped character skips the tests below, so "\*" stands for a plain star.
      literal += text[++i];
    } else if (c == '*') {
      flush();
      if (auto ok = refuse_modifier(i + 1); !ok) return std::unexpected(ok.error());
      parts.push_back({UrlPattern::Part::Kind::Any, {}});
    } else if (c == ':' && i + 1 < text.size() && url_pattern_detail::is_name_char(text[i + 1], true)) {
      flush();
      std::size_t end = i + 1;
      while (end < text.size() && url_pattern_detail::is_name_char(text[end], false)) ++end;
      if (end < text.size() && text[end] == '(') return fail("regular-expression groups are not supported");
      if (auto ok = refuse_modifier(end); !ok) return std::unexpected(ok.error());
      // The name itself is not kept: ":id" and ":x" compile to the same part.
      parts.push_back({UrlPattern::Part::Kind::Segment, {}});
      // Stops on the last character of the name, because the loop's ++i then moves past it.
      i = end - 1;
    } else if (c == '(' || c == ')') {
      return fail("regular-expression groups are not supported");
    } else if (c == '{' || c == '}') {
      return fail("groups in braces are not supported");
    } else if (c == '?' || c == '+') {
      return fail("modifiers are not supported");
    } else {
      literal += c;
    }
  }
  flush();
  return parts;
}

// Backtracking matcher for one component. It refers to the parts and the text without copying
// them, so both must outlive it.
class PartMatcher {
 public:
  PartMatcher(const std::vector<UrlPattern::Part>& parts, std::string_view text, char delimiter)
      : parts_(parts), text_(text), delimiter_(delimiter), failed_((parts.size() + 1) * (text.size() + 1), false) {}

  // Memoised on (part, position) so that several wildcards cannot backtrack exponentially.
  bool match(std::size_t pi, std::size_t pos) {
    // One row per part and one column per position, both counting the end. With a text of 4
    // characters, part 2 at position 3 has key 2 * 5 + 3 = 13. Only failures are recorded, since a
    // success ends the search at once.
    const std::size_t key = pi * (text_.size() + 1) + pos;
    if (failed_[key]) return false;
    const bool ok = match_uncached(pi, pos);
    if (!ok) failed_[key] = true;
    return ok;
  }

 private:
  bool match_uncached(std::size_t pi, std::size_t pos) {
    // The parts must use up the whole text; a matching prefix is not enough.
    if (pi == parts_.size()) return pos == text_.size();
    const UrlPattern::Part& part = parts_[pi];
    switch (part.kind) {
      case UrlPattern::Part::Kind::Literal:
        return text_.substr(pos).starts_with(part.text) && match(pi + 1, pos + part.text.size());
      case UrlPattern::Part::Kind::Any:
        // Starts at pos itself, so this wildcard may match nothing.
        for (std::size_t end = pos; end <= text_.size(); ++end) {
          if (match(pi + 1, end)) return true;
        }
        return false;
      case UrlPattern::Part::Kind::Segment:
        // Starts one past pos, so a segment takes at least one character. With delimiter '/',
        // ":id" against "a/b" tries "a", then meets the slash and fails. A delimiter of 0 lets it
        // run to the end.
        for (std::size_t end = pos + 1; end <= text_.size(); ++end) {
          if (delimiter_ != 0 && text_[end - 1] == delimiter_) return false;
          if (match(pi + 1, end)) return true;
        }
        return false;
    }
    return false;
  }

  const std::vector<UrlPattern::Part>& parts_;
  std::string_view text_;
  char delimiter_;
  std::vector<bool> failed_;
};

bool match_parts(const std::vector<UrlPattern::Part>& parts, std::string_view text, char delimiter) {
  PartMatcher matcher(parts, text, delimiter);
  return matcher.match(0, 0);
}

}  // namespace

Result<UrlComponents> split_url_components(std::string_view url) {
  const std::string text(url);
  GErrorPtr error;
  // Path, query and fragment stay percent-encoded, as the URL standard keeps them.
  const auto flags = static_cast<GUriFlags>(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH |
                                            G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);
  const auto uri = GUriPtr::adopt(g_uri_parse(text.c_str(), flags, error.out()));
  if (!uri) return fail(message_of(error, "invalid URL"));
  auto str = [](const char* s) { return std::string(s ? s : ""); };
  UrlComponents out;
  out[UrlComponent::Protocol] = ascii_lower(str(g_uri_get_scheme(uri.get())));
  out[UrlComponent::Username] = str(g_uri_get_user(uri.get()));
  out[UrlComponent::Password] = str(g_uri_get_password(uri.get()));
  std::string host = ascii_lower(str(g_uri_get_host(uri.get())));
  // GLib returns an IPv6 address without its brackets; they are put back here.
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  out[UrlComponent::Hostname] = std::move(host);
  const int port = g_uri_get_port(uri.get());
  if (port >= 0 && port != default_port(out[UrlComponent::Protocol])) out[UrlComponent::Port] = std::to_string(port);
  std::string path = str(g_uri_get_path(uri.get()));
  if (path.empty() && is_special_scheme(out[UrlComponent::Protocol])) path.push_back('/');
  out[UrlComponent::Pathname] = std::move(path);
  out[UrlComponent::Search] = str(g_uri_get_query(uri.get()));
  out[UrlComponent::Hash] = str(g_uri_get_fragment(uri.get()));
  return out;
}

Result<UrlPattern> UrlPattern::compile(std::string_view pattern) {
  auto texts = url_pattern_detail::parse_constructor_string(pattern);
  if (!texts) return fail(fmt::format("invalid URL pattern \"{}\": {}", pattern, texts.error().message));
  auto compiled = from_components(*texts);
  if (!compiled) return fail(fmt::format("invalid URL pattern \"{}\": {}", pattern, compiled.error().message));
  return compiled;
}

Result<UrlPattern> UrlPattern::from_components(const UrlComponents& patterns) {
  UrlPattern out;
  out.texts_ = patterns;
  // A literal default port is the same as no port, because URLs never carry it.
  const std::string protocol = ascii_lower(patterns[UrlComponent::Protocol]);
  if (const auto port = default_port(protocol); port && patterns[UrlComponent::Port] == std::to_string(*port)) {
    out.texts_[UrlComponent::Port].clear();
  }
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    const auto component = static_cast<UrlComponent>(i);
    const bool lowercase = component == UrlComponent::Protocol || component == UrlComponent::Hostname;
    // Reads the copy in out, not the argument, so that the cleared port takes effect: "https" with
    // port "443" then matches the empty port that split_url_components gives.
    auto parts = compile_component(out.texts_.values[i], lowercase);
    if (!parts) return std::unexpected(parts.error());
    out.parts_[i] = std::move(*parts);
  }
  // A named segment stays within one host label or one path step: "/a/:id" matches "/a/7" but not
  // "/a/7/b".
  out.delimiters_[index(UrlComponent::Hostname)] = '.';
  out.delimiters_[index(UrlComponent::Pathname)] = '/';
  return out;
}

// A URL that cannot be parsed matches no pattern, not even one made of wildcards.
bool UrlPattern::test(std::string_view url) const {
  auto components = split_url_components(url);
  return components && test(*components);
}

bool UrlPattern::test(const UrlComponents& url) const {
  for (std::size_t i = 0; i < kUrlComponentCount; ++i) {
    if (!match_parts(parts_[i], url.values[i], delimiters_[i])) return false;
  }
  return true;
}

namespace url_pattern_detail {

// Lower-cases the pattern's literals but not the value, so the value must already be in lower
// case. A pattern that does not compile matches nothing, and named segments have no delimiter
// here.
bool component_matches(std::string_view pattern, std::string_view value) {
  auto parts = compile_component(pattern, true);
  return parts && match_parts(*parts, value, 0);
}

}  // namespace url_pattern_detail

}  // namespace kestu::util
