#include "gc/budget.hpp"

namespace gc {

bool Budget::reserve(std::size_t object_bytes, std::size_t bytes) {
  if (!fits(object_bytes, bytes)) return false;
  external_ += bytes;
  reserved_since_ += bytes;
  return true;
}

bool Budget::fits(std::size_t object_bytes, std::size_t bytes) {
  if (!fits_quietly(object_bytes, bytes)) {
    refused_ = true;
    return false;
  }
  return true;
}

bool Budget::fits_quietly(std::size_t object_bytes, std::size_t bytes) const {
  return within(live(), bytes, limit_) && within(used(object_bytes), bytes, hard_limit());
}

bool Budget::reserve_working(std::size_t object_bytes, std::size_t bytes) {
  if (!fits(object_bytes, bytes)) return false;
  external_ += bytes;
  working_ += bytes;
  return true;
}

void Budget::give_back_working(std::size_t bytes) {
  working_ -= bytes < working_ ? bytes : working_;
  external_ -= bytes < external_ ? bytes : external_;
}

std::size_t Budget::room(std::size_t object_bytes) const {
  // Garbage still has its own bound, which the memory would count against.
  const std::size_t alive = live_estimate(object_bytes);
  const std::size_t in_use = used(object_bytes);
  const std::size_t hard = hard_limit();
  const std::size_t under_limit = alive >= limit_ ? 0 : limit_ - alive;
  const std::size_t under_bound = in_use >= hard ? 0 : hard - in_use;
  return under_limit < under_bound ? under_limit : under_bound;
}

std::size_t Budget::live_estimate(std::size_t object_bytes) const {
  // What the count found dead is still counted until a collection frees it;
  // everything else counted may be alive.
  const std::size_t in_use = used(object_bytes);
  const std::size_t not_found_dead = in_use > dead_at_count_ ? in_use - dead_at_count_ : 0;
  const std::size_t alive = live();
  return not_found_dead > alive ? not_found_dead : alive;
}

void Budget::give_back(std::size_t bytes) {
  external_ -= bytes < external_ ? bytes : external_;
  reserved_since_ -= bytes < reserved_since_ ? bytes : reserved_since_;
}

void Budget::count_live(std::size_t alive, std::size_t object_bytes) {
  live_ = alive;
  reserved_since_ = 0;
  counted_at_ = used(object_bytes);
  // Working memory is counted but seldom reached from what lives.
  const std::size_t kept = saturating_add(alive, working_);
  dead_at_count_ = counted_at_ > kept ? counted_at_ - kept : 0;
}

bool Budget::stale(std::size_t object_bytes, std::size_t bytes) const {
  if (limit_ == kUnlimited) return false;
  const std::size_t in_use = used(object_bytes);
  return !within(in_use, bytes, limit_) && in_use > counted_at_ && in_use - counted_at_ >= limit_ / 16;
}

bool Budget::exceeded(std::size_t object_bytes) const {
  const std::size_t in_use = used(object_bytes);
  return refused_ || (in_use > limit_ && live() > limit_) || in_use > hard_limit();
}

Budget::Loan Budget::lend(std::size_t object_bytes, std::size_t bytes) {
  const Loan loan{limit_, refused_};
  // On top of the live count too: a census may find owners reporting more
  // outside memory than was counted as it was taken.
  const std::size_t in_use = used(object_bytes);
  const std::size_t alive = live();
  const std::size_t room_top = saturating_add(in_use > alive ? in_use : alive, bytes);
  if (room_top > limit_) limit_ = room_top;
  refused_ = false;
  return loan;
}

void Budget::repay(const Loan& loan) {
  limit_ = loan.limit;
  refused_ = refused_ || loan.refused;
}

}  // namespace gc
