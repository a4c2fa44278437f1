#include "runtime/web_context.hpp"

namespace kestu::runtime {

struct WebContextStore::Entry {};

WebContextStore::~WebContextStore() {
  for (auto& [key, entry] : contexts_) delete entry;
}

}  // namespace kestu::runtime
