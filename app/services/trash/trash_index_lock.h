// An asynchronous mutex for the trash index and the small index files.
//
// Actions run one after another, in the order `run` was called; a failed
// action fails only its own caller and never blocks the next one.
//
// Re-entrancy is explicit. Each action receives a `Hold`: proof that it runs
// inside this lock. An action that reaches `run` of the same lock again,
// directly or through other operations, passes its hold along, and the
// nested action runs at once instead of queueing behind its own caller. A
// hold only counts for the lock that issued it and only while the action it
// was issued to is running, so an unrelated chain (one without the hold, a
// stray copy kept past its action, or a hold of another lock) always queues.
//
// Lock order: the trash index lock is taken before an index file's lock and
// never after; no action under a file's lock takes the trash index lock.
//
// GCC 12 destroys a lambda twice when it is written inside a co_await
// expression: inside a coroutine, start `run` in a statement of its own and
// await the task after.
#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>
#include <utility>

namespace zandel {

class TrashIndexLock {
 public:
  class Hold {
   public:
    // No lock held: the default for callers outside every action.
    Hold() = default;
    bool holds(const TrashIndexLock& lock) const { return state_ && state_->lock == &lock && state_->active; }

   private:
    friend class TrashIndexLock;
    struct State {
      const TrashIndexLock* lock = nullptr;
      bool active = true;
    };
    explicit Hold(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
  };

  TrashIndexLock() = default;
  TrashIndexLock(const TrashIndexLock&) = delete;
  TrashIndexLock& operator=(const TrashIndexLock&) = delete;

  // Runs `action` (a callable giving a QCoro::Task<T>, taking a `Hold` or
  // nothing) under the lock and gives its result or failure. With `held`
  // holding this lock the action runs at once.
  template <typename Action>
  auto run(Action action, Hold held = {}) ->
      typename std::conditional_t<std::is_invocable_v<Action, Hold>, std::invoke_result<Action, Hold>,
                                  std::invoke_result<Action>>::type {
    if (held.holds(*this)) co_return co_await invoke(action, held);
    Turn turn = co_await Acquire{this};
    co_return co_await invoke(action, turn.hold());
  }

  // Whether an action runs or waits (tests, diagnostics).
  bool isBusy() const { return busy_; }

 private:
  template <typename Action>
  static auto invoke(Action& action, const Hold& hold) {
    if constexpr (std::is_invocable_v<Action, Hold>) {
      return action(hold);
    } else {
      return action();
    }
  }

  // Ownership of the lock for one action; hands it on when the action ends.
  class Turn {
   public:
    explicit Turn(TrashIndexLock* lock) : lock_(lock), state_(std::make_shared<Hold::State>(Hold::State{lock, true})) {}
    Turn(Turn&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)), state_(std::move(other.state_)) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    Turn& operator=(Turn&&) = delete;
    ~Turn() {
      if (!lock_) return;
      state_->active = false;
      lock_->release();
    }
    Hold hold() const { return Hold(state_); }

   private:
    TrashIndexLock* lock_;
    std::shared_ptr<Hold::State> state_;
  };

  struct Acquire {
    TrashIndexLock* lock;
    bool await_ready() const noexcept {
      if (lock->busy_) return false;
      lock->busy_ = true;
      return true;
    }
    void await_suspend(std::coroutine_handle<> waiter) { lock->waiters_.push_back(waiter); }
    Turn await_resume() const { return Turn(lock); }
  };

  void release();

  bool busy_ = false;
  // Callers waiting for their turn, first come first served. The lock stays
  // busy while it is handed from one to the next.
  std::deque<std::coroutine_handle<>> waiters_;
};

// The app-wide lock of the engine's trash index.
TrashIndexLock& trashIndexLock();

}  // namespace zandel
