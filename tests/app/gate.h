// A gate a coroutine can wait at until the test opens it.
#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

namespace zandel::testing {

class Gate {
 public:
  Gate() { promise_.start(); }
  ~Gate() { open(); }
  QCoro::Task<> wait() { co_await promise_.future(); }
  void open() {
    if (!opened_) promise_.finish();
    opened_ = true;
  }

 private:
  QPromise<void> promise_;
  bool opened_ = false;
};

}  // namespace zandel::testing
