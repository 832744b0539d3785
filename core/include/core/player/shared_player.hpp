#pragma once
// The shared, mutex-guarded cell that holds a player. The host keeps a strong
// handle and locks it for every call; load tasks hold strong handles too; the
// player keeps a weak one to itself. Counts are atomic (std::shared_ptr).
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.hpp"

namespace kestrune {

class Player;

struct PoisonError {};

// A mutex over a value that is marked poisoned when a holder leaves by an
// exception: the value may then be half-changed. Whoever locks decides what
// a poisoned value means (the builder and load tasks end the process, the
// host logs and skips its frame).
template <class T>
class PoisonMutex {
public:
  class Guard {
  public:
    Guard(Guard&&) = default;
    ~Guard() {
      if (lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() const { return *owner_->value_; }
    T* operator->() const { return &*owner_->value_; }

  private:
    friend class PoisonMutex;
    explicit Guard(PoisonMutex& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    PoisonMutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  // A poisoned mutex answers the error (and is released at once).
  base::Result<Guard, PoisonError> lock() {
    Guard guard(*this);
    if (poisoned_) return std::unexpected(PoisonError{});
    return guard;
  }
  bool has_value() const { return value_ != nullptr; }
  bool is_poisoned() const { return poisoned_; }

  template <class... Args>
  T& emplace(Args&&... args) {
    value_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *value_;
  }
  void reset() { value_.reset(); }

private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::unique_ptr<T> value_;  // behind a pointer: the player is incomplete where handles are declared
};

using PlayerCell = PoisonMutex<Player>;
using PlayerHandle = std::shared_ptr<PlayerCell>;
using WeakPlayerHandle = std::weak_ptr<PlayerCell>;

// Locks the player; a poisoned lock ends the process (builders and load tasks
// cannot go on with a half-changed player).
PoisonMutex<Player>::Guard lock_player_or_die(PlayerCell& cell);

}  // namespace kestrune
