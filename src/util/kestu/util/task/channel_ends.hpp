#pragma once
// What the one-shot and the multi-producer channels share: the state both ends hold, the
// receiving end whole, and the part of a sending end that tells the receiver it is gone. A
// channel differs only in its buffer (one value, or a queue) and in how its senders send.
//
// A Buffer has empty(), push(T&&) and pop() -> std::optional<T>; it is used with the state's
// mutex held. Values a dropped receiver never read die after the lock is let go.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kestu::util::channel_detail {

// What every end of one channel shares; `senders` counts the sending ends still alive.
template <class Buffer>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  Buffer buffer;
  std::size_t senders = 1;
  bool receiver_alive = true;
};

// The base of a channel's sending end; the channel's own sender adds how it sends.
template <class Buffer>
class SenderEnd {
 public:
  SenderEnd() = default;
  SenderEnd(SenderEnd&&) noexcept = default;
  SenderEnd& operator=(SenderEnd&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~SenderEnd() { release(); }

  // True when sending would be pointless: the receiver is gone, or this sender is empty.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

 protected:
  explicit SenderEnd(std::shared_ptr<State<Buffer>> state) : state_(std::move(state)) {}

  // Adds the value to the buffer unless the receiver is gone; `last` also counts this sender
  // out under the same lock, so that a receiver never sees the sender gone before its value.
  // A refused value dies outside the lock.
  template <class T>
  static bool push(State<Buffer>& state, T&& value, bool last) {
    std::unique_lock lock(state.mutex);
    if (last) --state.senders;
    if (!state.receiver_alive) {
      lock.unlock();
      return false;
    }
    state.buffer.push(std::forward<T>(value));
    return true;
  }

  // Counts this sender out; the last one gone wakes a waiting receiver.
  void release() noexcept {
    auto state = std::move(state_);
    if (!state) return;
    bool last = false;
    {
      std::lock_guard lock(state->mutex);
      last = --state->senders == 0;
    }
    if (last) state->ready.notify_all();
  }

  std::shared_ptr<State<Buffer>> state_;
};

// A channel's receiving end, whole: one per channel, moved only.
template <class T, class Buffer>
class ReceiverEnd {
 public:
  ReceiverEnd() = default;
  ReceiverEnd(ReceiverEnd&&) noexcept = default;
  ReceiverEnd& operator=(ReceiverEnd&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~ReceiverEnd() { release(); }

  // The next value; waits while none is buffered and a sender remains. nullopt means that
  // nothing more will come.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [this] { return !state_->buffer.empty() || state_->senders == 0; });
    return state_->buffer.pop();
  }

  // The next value if one is buffered, else nullopt at once; closed() tells "nothing yet"
  // from "nothing ever".
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->buffer.pop();
  }

  // True when no value is waiting and none can come any more.
  bool closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return state_->buffer.empty() && state_->senders == 0;
  }

 protected:
  explicit ReceiverEnd(std::shared_ptr<State<Buffer>> state) : state_(std::move(state)) {}

 private:
  // Tells the senders the receiver is gone; the values never read die after the lock.
  void release() noexcept {
    auto state = std::move(state_);
    if (!state) return;
    Buffer unread;
    {
      std::lock_guard lock(state->mutex);
      state->receiver_alive = false;
      std::swap(unread, state->buffer);
    }
  }

  std::shared_ptr<State<Buffer>> state_;
};

}  // namespace kestu::util::channel_detail
