#pragma once
// The operating system's cryptographic random source: getrandom(2), and the
// random device file on a kernel that lacks the system call.
#include <cstddef>
#include <cstdint>
#include <span>
#include <sys/types.h>

#include "kestu/util/error.hpp"

namespace kestu::util {

// Fills the whole buffer; an interrupted or short read is continued. Any
// other failure is an error, never a partly filled buffer reported as success.
[[nodiscard]] Result<> fill_random(std::span<std::byte> buffer);

// Four bytes of the same source, as one number.
[[nodiscard]] Result<std::uint32_t> random_u32();

namespace detail {
// The system call, replaceable so that its failure modes can be exercised.
using GetRandomFn = ssize_t (*)(void* buffer, std::size_t length, unsigned flags);
// fill_random over the given system call; the device file at `device_path` only when the call does not exist.
[[nodiscard]] Result<> fill_random_with(std::span<std::byte> buffer, GetRandomFn getrandom_fn,
                                        const char* device_path);

// Puts `fn` in place of the system call behind fill_random for the whole process, so that a
// test can force the values that code drawing ids gets (a collision, say); nullptr puts the
// system call back. Answers the one replaced.
GetRandomFn replace_getrandom(GetRandomFn fn);
}  // namespace detail

}  // namespace kestu::util
