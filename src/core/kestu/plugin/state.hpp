#pragma once
// Managed state: one shared value per type, looked up by plugins and commands from any thread.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace kestu {

class StateManager {
 public:
  // Stores the value unless one of the same type is already managed; the first value stays.
  template <class T>
  bool set(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.try_emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  // Builds the value only to store it; false, as with set, when the type was managed already.
  template <class T, class... Args>
  bool emplace(Args&&... args) {
    return set(std::make_shared<T>(std::forward<Args>(args)...));
  }

  // Null when no value of the type is managed.
  template <class T>
  [[nodiscard]] std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

// A command argument that borrows the managed value of one type.
template <class T>
class State {
 public:
  // Shares the managed value; it stays alive as long as this argument does.
  explicit State(std::shared_ptr<T> value) : value_(std::move(value)) {}
  // The managed value itself, not a copy: changes are seen by every holder.
  T& operator*() const { return *value_; }
  T* operator->() const { return value_.get(); }
  // For keeping the value beyond the command, in a task or a callback.
  [[nodiscard]] const std::shared_ptr<T>& shared() const { return value_; }

 private:
  std::shared_ptr<T> value_;
};

}  // namespace kestu
