/*
 * Compiles the patterns of the table's records and answers whether a record applies to a call.
 * Patterns are compiled when a record is made, so a bad one fails there and matching works on
 * compiled forms only. A caller is judged in two independent parts: its origin by
 * ExecutionContext, its labels by ResolvedCommand.
 */
#include "kestu/acl/model.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kestu {

Result<RemoteUrlPattern> RemoteUrlPattern::parse(std::string_view text) {
  auto pattern = util::UrlPattern::compile(text);
  if (!pattern) return fail(ErrorKind::InvalidUrl, pattern.error().message);
  return RemoteUrlPattern(std::string(text), std::move(*pattern));
}

bool ExecutionContext::matches(const CallerOrigin& origin) const {
  if (!remote_) return origin.is_local;
  // Locality is tested first, so a local caller's URL is never tried against a remote pattern.
  return !origin.is_local && remote_->test(origin.url);
}

Result<ResolvedCommand> ResolvedCommand::make(ExecutionContext context, const std::vector<std::string>& windows,
                                              const std::vector<std::string>& webviews,
                                              std::optional<std::uint64_t> scope_id) {
  auto compile_all = [](const std::vector<std::string>& patterns) -> Result<std::vector<util::Glob>> {
    std::vector<util::Glob> out;
    out.reserve(patterns.size());
    for (const std::string& p : patterns) {
      auto glob = util::Glob::compile(p);
      if (!glob) return fail(ErrorKind::GlobPattern, glob.error().message);
      out.push_back(std::move(*glob));
    }
    return out;
  };
  auto window_globs = compile_all(windows);
  if (!window_globs) return std::unexpected(window_globs.error());
  auto webview_globs = compile_all(webviews);
  if (!webview_globs) return std::unexpected(webview_globs.error());
  return ResolvedCommand{std::move(context), std::move(*window_globs), std::move(*webview_globs), scope_id};
}

bool ResolvedCommand::covers(std::string_view window_label, std::string_view webview_label) const {
  auto any_match = [](const std::vector<util::Glob>& globs, std::string_view label) {
    return std::any_of(globs.begin(), globs.end(), [&](const util::Glob& g) { return g.matches(label); });
  };
  // An empty list matches nothing, so a record with neither window nor web-view patterns covers no
  // caller.
  return any_match(webviews, webview_label) || any_match(windows, window_label);
}

}  // namespace kestu
