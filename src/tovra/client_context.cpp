/*
 * Gathers the parts a start needs into one context, and returns an empty optional as soon as the
 * package description or the access table cannot be built; the other parts have no failure path
 * here.
 */
#include "tovra/client_context.hpp"

#include "kestu/acl/model.hpp"
#include "kestu/assets/embedded_assets.hpp"
#include "kestu/plugins/global_api.hpp"
#include "tovra/assets/assets.hpp"
#include "tovra/capabilities/authority.hpp"
#include "tovra/config.hpp"
#include "tovra/icon.hpp"

namespace tovra {

std::optional<kestu::Context> make_context() {
  kestu::Context ctx;
  ctx.config = make_config();
  auto package = make_package_info();
  if (!package) return std::nullopt;
  ctx.package_info = std::move(*package);
  auto authority = try_make_runtime_authority();
  if (!authority) return std::nullopt;
  ctx.runtime_authority = std::make_shared<kestu::RuntimeAuthority>(std::move(*authority));
  // The store is static data; the context only borrows it.
  ctx.assets = std::shared_ptr<const kestu::EmbeddedAssets>(&embedded_assets(), [](const kestu::EmbeddedAssets*) {});
  const auto& icon = default_window_icon();
  // One size serves as both width and height, so the icon's pixel data must be square.
  ctx.default_window_icon = kestu::runtime::Icon{{icon.begin(), icon.end()}, kIconSize, kIconSize};
  ctx.global_api_scripts = kestu::plugins::global_api_scripts();
  return ctx;
}

}  // namespace tovra
