#pragma once

#include <deque>
#include <string>

#include "kestu/desktop/messages.hpp"

namespace kestu::runtime {

// Every evaluation is a round trip to the web process, and that trip, not the script, is what a
// burst of events or answers pays for. Consecutive joinable scripts for the same web view are
// therefore folded into one evaluation, each in its own try block so that one failing script
// does not stop the next. A try block only catches what is thrown while running: a script that
// fails to parse would fail the whole evaluation. So only scripts whose text cannot fail to
// parse are marked joinable by their producers: generated text around values this side
// serialised, never JSON text a command handed over ready-made. Scripts that are not joinable
// and every other message keep their place, so the order of effects a page sees does not change.
//
// Calls of a page function go further: neighbours calling the same function become one call
// with all their elements in order, and an evaluation that is nothing but that call has no try
// block around it. A program of the form `name(JSON)` is read by the engine as data, not
// compiled and run as code, and compiling was most of what a burst of events cost the page. In
// exchange the function must keep the failure of one element from reaching the next (an
// exception out of it would drop the elements after), and a joinable element must be JSON.
void join_queued_scripts(std::deque<Message>& batch);

// The program that evaluates `script` on its own.
[[nodiscard]] std::string program_of(const vm::EvaluateScript& script);

}  // namespace kestu::runtime
