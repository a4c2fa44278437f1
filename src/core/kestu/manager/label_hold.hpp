#pragma once
// Labels held while their window or web view is being made. A label is checked and taken in
// one step, so two creations of one label (a page's Promise.all) cannot both pass the check:
// the second is refused as a duplicate, instead of making a second native window whose entry
// would replace the first one's.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace kestu {

// The labels that one registry holds for creations in progress; used under its lock.
class HeldLabels {
 public:
  // A token for a new hold, or none when the label is held already.
  std::optional<std::uint64_t> hold(const std::string& label) {
    if (held_.contains(label)) return std::nullopt;
    held_.emplace(label, ++last_);
    return last_;
  }
  // Ends the hold with this token. A hold that the label's registration has ended is gone
  // already, and a later hold of the same label has a token of its own and stays.
  void release(const std::string& label, std::uint64_t token) {
    if (auto it = held_.find(label); it != held_.end() && it->second == token) held_.erase(it);
  }
  // The label is registered now: the registry's own entry keeps others off it.
  void fulfil(const std::string& label) { held_.erase(label); }

 private:
  std::map<std::string, std::uint64_t> held_;
  std::uint64_t last_ = 0;
};

// One hold, released when dropped (by a creation that failed, or after one that succeeded,
// when there is nothing left to release). `mutex` is the lock of the registry that `held` belongs to.
class LabelHold {
 public:
  // Made by the registry's hold(), which took the token under `mutex`.
  LabelHold(std::mutex& mutex, HeldLabels& held, std::string label, std::uint64_t token)
      : mutex_(&mutex), held_(&held), label_(std::move(label)), token_(token) {}
  // The moved-from hold releases nothing.
  LabelHold(LabelHold&& other) noexcept
      : mutex_(std::exchange(other.mutex_, nullptr)), held_(other.held_), label_(std::move(other.label_)),
        token_(other.token_) {}
  LabelHold& operator=(LabelHold&&) = delete;
  LabelHold(const LabelHold&) = delete;
  LabelHold& operator=(const LabelHold&) = delete;
  // Releases under the registry's lock; a hold ended by the registration is already gone, so nothing else is touched.
  ~LabelHold() {
    if (!mutex_) return;
    std::lock_guard lock(*mutex_);
    held_->release(label_, token_);
  }

 private:
  std::mutex* mutex_;
  HeldLabels* held_;
  std::string label_;
  std::uint64_t token_;
};

}  // namespace kestu
