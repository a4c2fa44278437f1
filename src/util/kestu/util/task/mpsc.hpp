#pragma once
// Multi-producer, single-consumer channel without a bound. Senders are
// copied to add producers; the receiver sees the end of the stream (nullopt)
// once every sender is gone and everything queued has been read.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "kestu/util/task/channel_ends.hpp"

namespace kestu::util::mpsc {

namespace detail {
// The values sent and not yet read, in send order.
template <class T>
struct Queue {
  std::deque<T> values;
  [[nodiscard]] bool empty() const { return values.empty(); }
  void push(T&& value) { values.push_back(std::move(value)); }
  std::optional<T> pop() {
    if (values.empty()) return std::nullopt;
    std::optional<T> out(std::move(values.front()));
    values.pop_front();
    return out;
  }
};
}  // namespace detail

template <class T>
class Receiver;

template <class T>
class Sender : public channel_detail::SenderEnd<detail::Queue<T>> {
  using Base = channel_detail::SenderEnd<detail::Queue<T>>;

 public:
  Sender() = default;
  Sender(const Sender& other) : Base(other.state_) {
    if (this->state_) {
      std::lock_guard lock(this->state_->mutex);
      ++this->state_->senders;
    }
  }
  Sender(Sender&&) noexcept = default;
  Sender& operator=(const Sender& other) {
    if (this != &other) *this = Sender(other);
    return *this;
  }
  Sender& operator=(Sender&&) noexcept = default;
  ~Sender() = default;

  // Queues a value. Returns false (and destroys the value) when the receiver
  // is gone or this sender is empty (default-constructed or moved from).
  bool send(T value) const {
    if (!this->state_) return false;
    if (!Base::push(*this->state_, std::move(value), false)) return false;
    this->state_->ready.notify_one();
    return true;
  }

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Sender(std::shared_ptr<channel_detail::State<detail::Queue<T>>> state) : Base(std::move(state)) {}
};

template <class T>
class Receiver : public channel_detail::ReceiverEnd<T, detail::Queue<T>> {
  using Base = channel_detail::ReceiverEnd<T, detail::Queue<T>>;

 public:
  Receiver() = default;

 private:
  template <class U>
  friend std::pair<Sender<U>, Receiver<U>> channel();
  explicit Receiver(std::shared_ptr<channel_detail::State<detail::Queue<T>>> state) : Base(std::move(state)) {}
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<channel_detail::State<detail::Queue<T>>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace kestu::util::mpsc
