#pragma once
// One-shot channel: carries at most one value from one thread to another.
// Dropping either end is how the other end learns that nothing more will
// come: a dropped sender wakes a waiting receiver with no value, and a sender
// whose receiver is gone is told so by send().
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace kestu::util::oneshot {

namespace detail {
template <class T>
struct State {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<T> value;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender {
 public:
  Sender() = default;
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Sender() { release(); }

  // Delivers the value. The sender is spent afterwards, whatever the outcome.
  // Returns false (and destroys the value) when the receiver is gone or when
  // this sender was already used.
  bool send(T value) {
    auto state = std::move(state_);
    if (!state) return false;
    std::unique_lock lock(state->mutex);
    state->sender_alive = false;
    if (!state->receiver_alive) {
      lock.unlock();
      return false;  // value dies here, outside the lock
    }
    state->value.emplace(std::move(value));
    lock.unlock();
    state->ready.notify_all();
    return true;
  }

  // True when sending would be pointless: the receiver is gone, or this
  // sender is spent.
  bool is_closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->receiver_alive;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Sender(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  void release() noexcept {
    auto state = std::move(state_);
    if (!state) return;
    {
      std::lock_guard lock(state->mutex);
      state->sender_alive = false;
    }
    state->ready.notify_all();
  }

  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      release();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~Receiver() { release(); }

  // Waits for the value. Returns nullopt when the sender was dropped without
  // sending, and on every call after the value has been taken.
  std::optional<T> recv() {
    if (!state_) return std::nullopt;
    std::unique_lock lock(state_->mutex);
    state_->ready.wait(lock, [this] { return state_->value.has_value() || !state_->sender_alive; });
    return take();
  }

  // The value if it has arrived, else nullopt without waiting; closed() tells
  // an empty channel that may still receive from one that never will.
  std::optional<T> try_recv() {
    if (!state_) return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return take();
  }

  // True when no value is waiting and none can come any more.
  bool closed() const {
    if (!state_) return true;
    std::lock_guard lock(state_->mutex);
    return !state_->value.has_value() && !state_->sender_alive;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Receiver(std::shared_ptr<detail::State<T>> state) : state_(std::move(state)) {}

  // Called with the state's mutex held.
  std::optional<T> take() {
    std::optional<T> out;
    out.swap(state_->value);
    return out;
  }

  void release() noexcept {
    auto state = std::move(state_);
    if (!state) return;
    std::optional<T> unread;
    {
      std::lock_guard lock(state->mutex);
      state->receiver_alive = false;
      unread.swap(state->value);
    }
  }

  std::shared_ptr<detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::State<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace kestu::util::oneshot
