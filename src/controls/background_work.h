#pragma once
// Work a window has done on a thread of its own, so that it goes on painting
// and hearing input meanwhile. The work takes a std::stop_token and polls it;
// whoever owns the BackgroundWork asks it to stop and waits for it when it
// goes, so the work never outlives what it uses. What the work finds goes
// back to the window's thread through PostTo.

#include <QMetaObject>
#include <QObject>
#include <stop_token>
#include <thread>
#include <utility>

namespace kestrel {

class BackgroundWork {
 public:
  BackgroundWork() = default;
  // Asks the work under way to stop and waits for it.
  ~BackgroundWork() { Stop(); }
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs `work(std::stop_token)` on a new thread, after waiting for the work
  // started before. The work must not throw: an exception leaving a thread
  // ends the program.
  template <typename Work>
  void Start(Work&& work) {
    Wait();
    thread_ = std::jthread(std::forward<Work>(work));
  }

  // Work was started and not waited for yet (it may have returned).
  bool Started() const { return thread_.joinable(); }
  void RequestStop() { thread_.request_stop(); }
  bool StopRequested() const { return thread_.get_stop_token().stop_requested(); }
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }
  void Stop() {
    RequestStop();
    Wait();
  }

 private:
  std::jthread thread_;
};

// Calls `call` on `receiver`'s thread, in the order posted; dropped unheard
// when the receiver is destroyed first.
template <typename Call>
void PostTo(QObject* receiver, Call&& call) {
  QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
}

}  // namespace kestrel
