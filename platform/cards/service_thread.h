// A service's own thread: runs the callbacks posted to it one at a time, in order. Card
// services run their clients' interrupt and event callbacks on one, the device manager its
// drivers' start-up and release on another.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ce::cards {

class ServiceThread {
 public:
  // Queues a callback of the given client; the thread starts with the first one.
  void Post(uintptr_t client, std::function<void()> callback);
  // Runs the callback on the thread and waits until it has run; on the thread itself it
  // runs at once. Not for clients that Forget drops.
  void Call(uintptr_t client, std::function<void()> callback);
  // Drops the client's queued callbacks and waits until none of them runs, so the client
  // may free what they use. From a callback itself it does not wait.
  void Forget(uintptr_t client);
  void ForgetAll();

 private:
  struct Job {
    uintptr_t client;
    std::function<void()> callback;
  };
  void Run();
  void Drop(bool all, uintptr_t client);

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::deque<Job> jobs_;
  uintptr_t running_ = 0;
  std::thread thread_;
};

}  // namespace ce::cards
