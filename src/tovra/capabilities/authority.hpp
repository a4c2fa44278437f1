#pragma once
// Tovra's access table, resolved when the program was built from the capability and
// permission files beside this header.
#include "kestu/acl/authority.hpp"

namespace tovra {

// Rebuilds the table; fails only if the generated data were inconsistent, which the
// generator already rules out by building the same table itself.
kestu::Result<kestu::RuntimeAuthority> try_make_runtime_authority();

// The same, for context creation, where a failure is a fatal start-up error: it reports
// the error on standard error and aborts.
kestu::RuntimeAuthority make_runtime_authority();

}  // namespace tovra
