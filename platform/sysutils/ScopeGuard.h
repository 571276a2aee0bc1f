// Runs an action when a scope is left, however it is left: the one way to undo a temporary
// change (a state, an active record, disabled controls) on every path.
#pragma once

#include <exception>
#include <utility>

// The action runs from the destructor, so it must not raise; wrap it in its own try when it
// can. Dismiss() drops the action (for a caller that has already undone the change itself).
template <typename Action>
class [[nodiscard]] TScopeGuard {
 public:
  explicit TScopeGuard(Action action) : FAction(std::move(action)) {}
  TScopeGuard(const TScopeGuard&) = delete;
  TScopeGuard& operator=(const TScopeGuard&) = delete;
  ~TScopeGuard() {
    if (FArmed) FAction();
  }
  void Dismiss() noexcept { FArmed = false; }

 private:
  Action FAction;
  bool FArmed = true;
};
