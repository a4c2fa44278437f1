#pragma once
// Content-security-policy handling for served HTML: the configured policy as a directive
// map, the per-response nonces, and the header text.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestu {

// A directive's sources: one text (used as written) or a list of source expressions.
using CspSources = std::variant<std::string, std::vector<std::string>>;

// Directive name -> sources, in insertion order; setting an existing name replaces its
// sources in place, so the header keeps the order the policy was written in.
class CspDirectives {
 public:
  using Entry = std::pair<std::string, CspSources>;

  // A new name goes to the end; a known one keeps its place.
  void set(std::string name, CspSources sources);
  // Null when the policy has no such directive.
  [[nodiscard]] CspSources* find(std::string_view name);
  [[nodiscard]] const CspSources* find(std::string_view name) const;
  // In the order the header is written.
  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

  friend bool operator==(const CspDirectives&, const CspDirectives&) = default;

 private:
  std::vector<Entry> entries_;
};

// The configured policy: one policy text or a directive map.
using Csp = std::variant<std::string, CspDirectives>;

// The asset-CSP modification switch: true turns nonce and hash insertion off for every
// directive; a list turns it off for the named directives only.
using CspModificationSwitch = std::variant<bool, std::vector<std::string>>;

// Whether the switch leaves `directive` as configured, without nonces or hashes.
[[nodiscard]] bool csp_modification_disabled(const CspModificationSwitch& off, std::string_view directive);

// A policy text split into directives at ";"; empty pieces are skipped, a later directive
// replaces an earlier one of the same name. A map is returned as it is.
[[nodiscard]] CspDirectives csp_directives(const Csp& policy);

// "name src src; name src" in the map's order.
[[nodiscard]] std::string render_csp(const CspDirectives& directives);

inline constexpr std::string_view kScriptNonceToken = "__KESTU_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceToken = "__KESTU_STYLE_NONCE__";

// Replaces every `token` in `html` with a fresh random number and allows those nonces and
// `hashes` under `directive` (adding "'self'" if missing, so nonces do not lock the page
// out of its own files). Leaves the map alone when there was nothing to add.
void replace_csp_nonce(std::string& html, std::string_view token, CspDirectives& directives,
                       std::string_view directive, std::span<const std::string_view> hashes);

}  // namespace kestu
