#pragma once

#include <deque>

#include "core/runtime/messages.hpp"

namespace kestu::runtime {

// Every evaluation is a round trip to the web process, and that trip, not the script, is what a
// burst of events or answers pays for. Consecutive joinable scripts for the same web view are
// therefore folded into one evaluation, each in its own try block so that one failing script
// does not stop the next. A try block only catches what is thrown while running: a script that
// fails to parse would fail the whole evaluation. So only scripts whose text cannot fail to
// parse are marked joinable by their producers: generated text around values this side
// serialised, never JSON text a command handed over ready-made. Scripts that are not joinable
// and every other message keep their place, so the order of effects a page sees does not change.
void join_queued_scripts(std::deque<Message>& batch);

}  // namespace kestu::runtime
