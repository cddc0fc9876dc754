#include "services/image_loader/decode_workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <QtGlobal>

#ifdef __linux__
#include <pthread.h>
#endif

namespace zandel {

struct DecodeWorkers::Shared {
  std::mutex mutex;
  std::condition_variable work;  // a task to run, or closed
  std::condition_variable idle;  // nothing waiting or running
  std::deque<std::function<void()>> shown;
  std::deque<std::function<void()>> background;
  int maxThreads = 1;
  int maxBackground = 1;
  int threads = 0;
  int waitingThreads = 0;
  int running = 0;
  int runningBackground = 0;
  bool closed = false;

  bool canRun() const { return !shown.empty() || (!background.empty() && runningBackground < maxBackground); }
};

void DecodeWorkers::runThread(std::shared_ptr<Shared> s) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), "ImageLoader");
#endif
  std::unique_lock lock(s->mutex);
  for (;;) {
    ++s->waitingThreads;
    s->work.wait(lock, [&] { return s->closed || s->canRun(); });
    --s->waitingThreads;
    if (s->closed) break;
    const bool fromShown = !s->shown.empty();
    std::deque<std::function<void()>>& queue = fromShown ? s->shown : s->background;
    std::function<void()> task = std::move(queue.front());
    queue.pop_front();
    ++s->running;
    if (!fromShown) ++s->runningBackground;
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A task reports its own failures; nothing may end the thread.
    }
    task = nullptr;  // what it holds goes before the next task
    lock.lock();
    --s->running;
    if (!fromShown) {
      --s->runningBackground;
      s->work.notify_one();  // a background task may run now
    }
    if (s->running == 0 && s->shown.empty() && s->background.empty()) s->idle.notify_all();
  }
  --s->threads;
  s->idle.notify_all();
}

DecodeWorkers::DecodeWorkers(int threads) : shared_(std::make_shared<Shared>()) {
  shared_->maxThreads = std::max(1, threads);
  // A quarter of the threads at most for background work: the rest stay free
  // for what comes on screen, and the UI thread keeps its share of the cores.
  shared_->maxBackground = std::max(1, shared_->maxThreads / 4);
}

DecodeWorkers::~DecodeWorkers() { close(); }

int DecodeWorkers::maxThreads() const { return shared_->maxThreads; }

void DecodeWorkers::post(Lane lane, std::function<void()> task) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->closed) return;
  (lane == Lane::shown ? shared_->shown : shared_->background).push_back(std::move(task));
  // Threads start as work comes and stay for the loader's life.
  const auto queued = qsizetype(shared_->shown.size() + shared_->background.size());
  if (queued > shared_->waitingThreads && shared_->threads < shared_->maxThreads) {
    ++shared_->threads;
    std::thread(runThread, shared_).detach();
  }
  shared_->work.notify_one();
}

void DecodeWorkers::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closed = true;
    dropped.swap(shared_->shown);
    dropped.insert(dropped.end(), std::make_move_iterator(shared_->background.begin()),
                   std::make_move_iterator(shared_->background.end()));
    shared_->background.clear();
  }
  shared_->work.notify_all();
  shared_->idle.notify_all();
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait_for(lock, kQuitGrace, [&] { return shared_->running == 0; });
  // The dropped tasks go on return, outside the lock.
}

void DecodeWorkers::waitForIdle() {
  std::unique_lock lock(shared_->mutex);
  shared_->idle.wait(lock, [&] {
    return shared_->running == 0 && ((shared_->shown.empty() && shared_->background.empty()) || shared_->closed);
  });
}

}  // namespace zandel
