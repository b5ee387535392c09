// A channel that carries one result from a worker thread to the thread that waits for it,
// with a receive deadline, and that tells the receiver when the worker went away without
// sending anything.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace policy {

using HostClock = std::chrono::steady_clock;

// What a receive yields besides a value.
struct TimedOut {};
struct Abandoned {};

template <class T>
class ResultChannel {
 public:
  // The worker's end: sends at most once; going out of scope unsent abandons the channel.
  class Sender {
   public:
    explicit Sender(ResultChannel& channel) : channel_(&channel) {}
    ~Sender() {
      if (channel_) channel_->close(std::nullopt);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void send(T value) {
      if (auto* channel = std::exchange(channel_, nullptr)) channel->close(std::move(value));
    }

   private:
    ResultChannel* channel_;
  };

  // A value that is already there is returned even when the deadline has passed.
  std::variant<T, TimedOut, Abandoned> receive_until(HostClock::time_point deadline) {
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [&] { return closed_; });
    if (!closed_) return TimedOut{};
    if (!value_) return Abandoned{};
    return std::move(*value_);
  }

 private:
  void close(std::optional<T> value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
      closed_ = true;
    }
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<T> value_;
  bool closed_ = false;
};

}  // namespace policy
