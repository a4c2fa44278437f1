// layer: core. Asset keys and CSP: a key is valid UTF-8 starting with "/" and made again from
// its own text it is the same key; a policy's directives, written and read again, are the same.
#include "kestu/assets/asset_key.hpp"
#include "kestu/assets/csp.hpp"
#include "target.hpp"
#include "kestu/util/utf8.hpp"

KESTU_FUZZ_TARGET(csp_asset_key) {
  using kestu::fuzz::require;
  const std::string_view text = kestu::fuzz::text(data);
  const kestu::AssetKey key(text);
  require(key.text().starts_with('/') && kestu::util::utf8::is_valid(key.text()), "a key is UTF-8 after a /");
  require(kestu::AssetKey(key.text()) == key, "a key made from its own text is the same key");

  const kestu::CspDirectives directives = kestu::csp_directives(kestu::Csp(std::string(text)));
  const std::string rendered = kestu::render_csp(directives);
  const kestu::CspDirectives again = kestu::csp_directives(kestu::Csp(rendered));
  require(kestu::render_csp(again) == rendered, "a written policy reads back as itself");
  for (const auto& [name, sources] : directives.entries()) {
    require(!name.empty() && name.find_first_of("; ") == std::string::npos, "a directive name is one word");
  }
}
