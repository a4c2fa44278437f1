#include "tovra/lib.hpp"

#include <fmt/format.h>

#include "core/app/builder.hpp"
#include "core/app/context_thread.hpp"
#include "runtime/factory.hpp"
#include "tovra/commands.hpp"
#include "tovra/context.hpp"
#include "tovra/links.hpp"
#include "util/log.hpp"

namespace tovra {

void run() {
  auto builder = kestu::Builder::make_default();
  builder.runtime(kestu::runtime::desktop_runtime());
  builder.plugin(opener_plugin());
  builder.invoke_handler(&handle_command);
  builder.link_policy(link_policy(link_rules()));
  kestu::Context context = kestu::create_context_on_thread(&make_context);
  if (auto r = std::move(builder).run(std::move(context)); !r)
    kestu::util::fatal(fmt::format("error while running kestu application: {}", r.error().message()));
}

}  // namespace tovra
