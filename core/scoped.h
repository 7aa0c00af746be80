#pragma once
// The two guards of nesting: a field kept for the length of a scope, and a
// depth counter bounded by a limit.  Both put their field back on every exit,
// normal or unwinding; neither reports, writes or throws from its destructor.

#include <utility>

// Saves `field`, optionally gives it a new value, and restores the saved
// value when the scope ends:
//   ScopedValue keep(cx.fmt.rflag, int16_t{0});
template <typename T>
class ScopedValue {
 public:
  explicit ScopedValue(T& field) : field_(field), saved_(field) {}
  template <typename U>
  ScopedValue(T& field, U&& value) : field_(field), saved_(field) {
    field_ = std::forward<U>(value);
  }
  ~ScopedValue() { field_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& field_;
  T saved_;
};

template <typename T>
ScopedValue(T&) -> ScopedValue<T>;
template <typename T, typename U>
ScopedValue(T&, U&&) -> ScopedValue<T>;

// One more level of a nesting bounded by `limit`: when `depth` already
// stands at the limit, `over()` is called before anything changes, and must
// not return (each limit ends the run with its own message); otherwise the
// depth goes up by one for the length of the scope.
class DepthGuard {
 public:
  template <typename Over>
  DepthGuard(int& depth, int limit, Over&& over) : depth_(depth) {
    if (depth_ >= limit) over();
    ++depth_;
  }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};
