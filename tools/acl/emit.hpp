#pragma once
// Writing the resolved access table as C++ source that rebuilds it at start-up.
#include <map>
#include <string>

#include "kestu/acl/manifest.hpp"

namespace kestu_acl_gen {

struct EmitOptions {
  std::string include;        // header declaring the function, e.g. "tovra/capabilities/authority.hpp"
  std::string function_name;  // qualified, e.g. "tovra::try_make_runtime_authority"
};

std::string emit_source(const std::map<std::string, kestu::acl::Manifest>& manifests, const kestu::ResolvedTable& table,
                        const EmitOptions& options);

}  // namespace kestu_acl_gen
