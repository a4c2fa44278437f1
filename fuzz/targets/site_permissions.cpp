// layer: client, service/permission_memory.cpp. The site-permissions file as the client reads it:
// any text is read without a crash, and the answers read, written again, read back as themselves
// with nothing refused.
#include "tovra/service/permission_memory.hpp"
#include "target.hpp"

KESTU_FUZZ_TARGET(site_permissions) {
  using kestu::fuzz::require;
  namespace service = tovra::service;
  const auto read = service::parse_permission_answers(kestu::fuzz::text(data));
  for (const auto& [key, allowed] : read.answers)
    require(service::PermissionMemory::is_kept(key.second), "an answer read is one that may be kept");
  const auto again = service::parse_permission_answers(service::permission_answers_text(read.answers));
  require(again.refused == 0, "a written file has no line the reader refuses");
  require(again.answers == read.answers, "a written file reads back the same");
}
