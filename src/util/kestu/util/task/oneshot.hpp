#pragma once
// One-shot channel: carries at most one value from one thread to another.
// Dropping either end is how the other end learns that nothing more will
// come: a dropped sender wakes a waiting receiver with no value, and a sender
// whose receiver is gone is told so by send().
#include <memory>
#include <optional>
#include <utility>

#include "kestu/util/task/channel_ends.hpp"

namespace kestu::util::oneshot {

namespace detail {
// The one value, until the receiver takes it.
template <class T>
struct Slot {
  std::optional<T> value;
  [[nodiscard]] bool empty() const { return !value.has_value(); }
  void push(T&& v) { value.emplace(std::move(v)); }
  std::optional<T> pop() {
    std::optional<T> out;
    out.swap(value);
    return out;
  }
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender : public channel_detail::SenderEnd<detail::Slot<T>> {
  using Base = channel_detail::SenderEnd<detail::Slot<T>>;

 public:
  Sender() = default;

  // Delivers the value. The sender is spent afterwards, whatever the outcome.
  // Returns false (and destroys the value) when the receiver is gone or when
  // this sender was already used.
  bool send(T value) {
    auto state = std::move(this->state_);
    if (!state) return false;
    if (!Base::push(*state, std::move(value), true)) return false;
    state->ready.notify_all();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Sender(std::shared_ptr<channel_detail::State<detail::Slot<T>>> state) : Base(std::move(state)) {}
};

// recv() returns nullopt when the sender was dropped without sending, and on
// every call after the value has been taken.
template <class T>
class Receiver : public channel_detail::ReceiverEnd<T, detail::Slot<T>> {
  using Base = channel_detail::ReceiverEnd<T, detail::Slot<T>>;

 public:
  Receiver() = default;

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Receiver(std::shared_ptr<channel_detail::State<detail::Slot<T>>> state) : Base(std::move(state)) {}
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<channel_detail::State<detail::Slot<T>>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace kestu::util::oneshot
