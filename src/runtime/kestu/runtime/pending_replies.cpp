/*
 * Makes the set on first use and returns it thereafter.
 */
#include "kestu/runtime/pending_replies.hpp"

namespace kestu::runtime {

PendingReplies& pending_replies() {
  static PendingReplies replies;
  return replies;
}

}  // namespace kestu::runtime
