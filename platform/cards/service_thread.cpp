/*
 * Runs queued jobs one at a time on a single worker thread, started by the first Post. Post queues
 * a job tagged with a client; Call also waits for it. Forget and ForgetAll drop queued jobs and
 * wait out a running one.
 */
#include "cards/service_thread.h"

#include <future>
#include <memory>

namespace ce::cards {

void ServiceThread::Post(uintptr_t client, std::function<void()> callback) {
  std::lock_guard guard(lock_);
  jobs_.push_back({client, std::move(callback)});
  // The thread lives as long as the process: the services are never torn down.
  if (!thread_.joinable()) thread_ = std::thread(&ServiceThread::Run, this);
  wake_.notify_one();
}

void ServiceThread::Call(uintptr_t client, std::function<void()> callback) {
  bool onThread;
  {
    std::lock_guard guard(lock_);
    onThread = std::this_thread::get_id() == thread_.get_id();
  }
  // On the worker itself, the job runs inline; queuing it would wait on the thread that must run
  // it.
  if (onThread) return callback();
  // The job shares the promise, so that it outlives set_value however soon this returns.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  // Capturing callback by reference holds because Call waits until the job has run.
  Post(client, [done, &callback] {
    callback();
    done->set_value();
  });
  ran.wait();
}

void ServiceThread::Forget(uintptr_t client) {
  Drop(false, client);
}

void ServiceThread::ForgetAll() {
  Drop(true, 0);
}

void ServiceThread::Drop(bool all, uintptr_t client) {
  std::unique_lock guard(lock_);
  std::erase_if(jobs_, [&](const Job& job) { return all || job.client == client; });
  // On the worker itself the wait is skipped, since the running job is the caller.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  done_.wait(guard, [&] { return running_ == 0 || (!all && running_ != client); });
}

void ServiceThread::Run() {
  std::unique_lock guard(lock_);
  for (;;) {
    wake_.wait(guard, [&] { return !jobs_.empty(); });
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // running_ names the client of the job in progress, which Drop waits on; it is 0 while idle.
    running_ = job.client;
    guard.unlock();
    job.callback();
    guard.lock();
    running_ = 0;
    done_.notify_all();
  }
}

}  // namespace ce::cards
