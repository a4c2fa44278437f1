#include "emit.hpp"

#include <fmt/format.h>

namespace kestu_acl_gen {
namespace {

using kestu::AclValue;

// Octal escapes, because a hexadecimal escape would swallow the digits that follow it.
std::string literal(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += fmt::format("\\{:03o}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string strings(const std::vector<std::string>& list) {
  std::string out = "{";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + literal(list[i]);
  return out + "}";
}

std::string value(const AclValue& v) {
  switch (v.type()) {
    case AclValue::value_t::null: return "kestu::AclValue()";
    case AclValue::value_t::boolean: return v.get<bool>() ? "kestu::AclValue(true)" : "kestu::AclValue(false)";
    case AclValue::value_t::number_integer: return fmt::format("kestu::AclValue(std::int64_t{{{}}})", v.get<std::int64_t>());
    case AclValue::value_t::number_unsigned:
      return fmt::format("kestu::AclValue(std::uint64_t{{{}u}})", v.get<std::uint64_t>());
    case AclValue::value_t::number_float: return fmt::format("kestu::AclValue({})", v.dump());
    case AclValue::value_t::string: return fmt::format("kestu::AclValue(std::string({}))", literal(v.get<std::string>()));
    case AclValue::value_t::array: {
      std::string out = "kestu::AclValue::array({";
      bool first = true;
      for (const AclValue& e : v) {
        out += (first ? "" : ", ") + value(e);
        first = false;
      }
      return out + "})";
    }
    case AclValue::value_t::object: {
      if (v.empty()) return "kestu::AclValue::object()";
      std::string out = "kestu::AclValue::object({";
      bool first = true;
      for (const auto& item : v.items()) {
        out += fmt::format("{}{{{}, {}}}", first ? "" : ", ", literal(item.key()), value(item.value()));
        first = false;
      }
      return out + "})";
    }
    default: return "kestu::AclValue()";
  }
}

std::string values(const std::vector<AclValue>& list) {
  std::string out = "std::vector<kestu::AclValue>{";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + value(list[i]);
  return out + "}";
}

std::string optional_values(const std::optional<std::vector<AclValue>>& list) {
  return list ? fmt::format("std::optional<std::vector<kestu::AclValue>>({})", values(*list)) : "std::nullopt";
}

std::string patterns(const std::vector<kestu::util::Glob>& globs) {
  std::vector<std::string> texts;
  for (const auto& g : globs) texts.push_back(g.pattern());
  return strings(texts);
}

constexpr std::size_t kCommandsPerFunction = 16;

// Emits functions commands_<first>... filling `map`; returns how many functions were written.
std::size_t emit_commands(std::string& out, std::size_t first, const char* map,
                          const std::map<std::string, std::vector<kestu::ResolvedCommand>>& commands) {
  std::size_t written = 0, in_function = 0;
  for (const auto& [key, entries] : commands) {
    for (const kestu::ResolvedCommand& c : entries) {
      if (in_function == 0) {
        out += fmt::format("kestu::Result<> commands_{}(kestu::ResolvedTable& table) {{\n", first + written);
        ++written;
      }
      const std::string remote = c.context.is_local() ? "nullptr" : literal(c.context.remote_url()->text());
      const std::string scope = c.scope_id ? fmt::format("std::uint64_t{{{}u}}", *c.scope_id) : "std::nullopt";
      out += fmt::format("  if (auto ok = add(table.{}, {}, {}, {}, {}, {}); !ok) return std::unexpected(ok.error());\n",
                         map, literal(key), remote, patterns(c.windows), patterns(c.webviews), scope);
      if (++in_function == kCommandsPerFunction) {
        out += "  return {};\n}\n\n";
        in_function = 0;
      }
    }
  }
  if (in_function != 0) out += "  return {};\n}\n\n";
  return written;
}

// One small function per manifest and per run of commands: one function holding the whole
// table takes sanitizer builds many minutes to compile.
void emit_manifest(std::string& out, std::size_t index, const std::string& key, const kestu::acl::Manifest& m) {
  out += fmt::format("void manifest_{}(std::map<std::string, kestu::acl::Manifest>& manifests) {{\n", index);
  out += fmt::format("  {{\n    kestu::acl::Manifest& m = manifests[{}];\n", literal(key));
  if (m.default_permission) {
    out += fmt::format("    m.default_permission = kestu::acl::PermissionSet{{\"default\", {}}};\n",
                       strings(m.default_permission->permissions));
  }
  for (const auto& [id, p] : m.permissions) {
    if (!p.scopes.allow && !p.scopes.deny) {
      out += fmt::format("    permission(m, {}, {}, {});\n", literal(id), strings(p.commands.allow), strings(p.commands.deny));
    } else {
      out += fmt::format("    m.permissions[{0}] = kestu::acl::Permission{{{0}, {{{1}, {2}}}, {{{3}, {4}}}}};\n", literal(id),
                         strings(p.commands.allow), strings(p.commands.deny), optional_values(p.scopes.allow),
                         optional_values(p.scopes.deny));
    }
  }
  for (const auto& [id, s] : m.permission_sets) {
    out += fmt::format("    m.permission_sets[{0}] = kestu::acl::PermissionSet{{{0}, {1}}};\n", literal(id), strings(s.permissions));
  }
  out += "  }\n}\n\n";
}

}  // namespace

std::string emit_source(const std::map<std::string, kestu::acl::Manifest>& manifests, const kestu::ResolvedTable& table,
                        const EmitOptions& options) {
  const std::size_t split = options.function_name.rfind("::");
  const std::string ns = split == std::string::npos ? "" : options.function_name.substr(0, split);
  const std::string fn = split == std::string::npos ? options.function_name : options.function_name.substr(split + 2);
  std::size_t allowed = 0;
  for (const auto& entry : table.allowed_commands) allowed += entry.second.size();

  std::string out;
  out += "// Generated by kestu_acl_gen from the capability and permission files. Do not edit.\n";
  out += fmt::format("// {} allowed command keys ({} entries), {} denied, {} command scopes, {} global scopes.\n",
                     table.allowed_commands.size(), allowed, table.denied_commands.size(), table.command_scopes.size(),
                     table.global_scopes.size());
  if (!options.include.empty()) out += fmt::format("#include \"{}\"\n", options.include);
  out += R"(#include "kestu/acl/authority.hpp"

namespace {

using CommandMap = std::map<std::string, std::vector<kestu::ResolvedCommand>>;

kestu::Result<> add(CommandMap& map, const char* key, const char* remote, const std::vector<std::string>& windows,
                    const std::vector<std::string>& webviews, std::optional<std::uint64_t> scope_id) {
  kestu::ExecutionContext context = kestu::ExecutionContext::local();
  if (remote) {
    auto url = kestu::RemoteUrlPattern::parse(remote);
    if (!url) return std::unexpected(url.error());
    context = kestu::ExecutionContext::remote(std::move(*url));
  }
  auto entry = kestu::ResolvedCommand::make(std::move(context), windows, webviews, scope_id);
  if (!entry) return std::unexpected(entry.error());
  map[key].push_back(std::move(*entry));
  return {};
}

void permission(kestu::acl::Manifest& m, const char* id, std::vector<std::string> allow, std::vector<std::string> deny) {
  m.permissions[id] = kestu::acl::Permission{id, {std::move(allow), std::move(deny)}, {}};
}

)";
  std::size_t index = 0;
  for (const auto& [key, m] : manifests) emit_manifest(out, index++, key, m);
  const std::size_t allowed_functions = emit_commands(out, 0, "allowed_commands", table.allowed_commands);
  const std::size_t command_functions =
      allowed_functions + emit_commands(out, allowed_functions, "denied_commands", table.denied_commands);
  out += "}  // namespace\n\n";
  if (!ns.empty()) out += fmt::format("namespace {} {{\n\n", ns);
  out += fmt::format("kestu::Result<kestu::RuntimeAuthority> {}() {{\n", fn);
  out += "  std::map<std::string, kestu::acl::Manifest> manifests;\n";
  for (std::size_t i = 0; i < manifests.size(); ++i) out += fmt::format("  manifest_{}(manifests);\n", i);
  out += "\n  kestu::ResolvedTable table;\n";
  out += fmt::format("  table.has_app_manifest = {};\n", table.has_app_manifest ? "true" : "false");
  for (std::size_t i = 0; i < command_functions; ++i)
    out += fmt::format("  if (auto ok = commands_{}(table); !ok) return std::unexpected(ok.error());\n", i);
  for (const auto& [id, scope] : table.command_scopes) {
    out += fmt::format("  table.command_scopes[{}u] = kestu::ResolvedScope{{{}, {}}};\n", id, values(scope.allow), values(scope.deny));
  }
  for (const auto& [key, scope] : table.global_scopes) {
    out += fmt::format("  table.global_scopes[{}] = kestu::ResolvedScope{{{}, {}}};\n", literal(key), values(scope.allow),
                       values(scope.deny));
  }
  out += "  return kestu::RuntimeAuthority(std::move(manifests), std::move(table));\n}\n";
  if (!ns.empty()) out += fmt::format("\n}}  // namespace {}\n", ns);
  return out;
}

}  // namespace kestu_acl_gen
