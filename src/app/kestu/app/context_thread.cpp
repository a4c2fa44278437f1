#include "kestu/app/context_thread.hpp"

#include <pthread.h>

#include <optional>
#include <string>

#include "kestu/util/log.hpp"

namespace kestu {

namespace {

struct Job {
  std::function<std::optional<Context>()> create;
  std::optional<Context> result;
};

void* run_job(void* p) noexcept {
  auto* job = static_cast<Job*>(p);
  // The kernel keeps 15 bytes of a thread's name; debuggers show that much of it.
  pthread_setname_np(pthread_self(), std::string(kContextThreadName).substr(0, 15).c_str());
  // Reading the embedded data may throw; a throw must end like any other failed creation
  // (the fixed message and status 101), not abort the process from a noexcept frame.
  try {
    job->result = job->create();
  } catch (...) {
    job->result.reset();
  }
  return nullptr;
}

}  // namespace

Context create_context_on_thread(std::function<std::optional<Context>()> create) {
  Job job{std::move(create), std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &run_job, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) util::fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.result) util::fatal("the generated Kestu `Context` panicked during creation");
  return std::move(*job.result);
}

}  // namespace kestu
