// The platform's component: a name, and the state flags that some operations consult.
#pragma once

#include <cstdint>
#include <string>

// Each flag is a bit of its own, so several can be on at once in one byte: csLoading with
// csUpdating is 9. A new flag needs an unused bit, 16 to 128.
enum TComponentStateFlag : std::uint8_t {
  csLoading = 1,
  csDesigning = 2,
  csDestroying = 4,
  csUpdating = 8,
};

class TComponent {
 public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  virtual ~TComponent() = default;

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }

  std::uint8_t ComponentState() const { return FComponentState; }
  bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
  void SetComponentState(TComponentStateFlag flag, bool on) {
    // Changes this one bit and keeps the others: from 9, csUpdating off leaves 1. Setting a flag
    // twice equals setting it once, so calls do not nest.
    FComponentState = on ? (FComponentState | flag) : (FComponentState & ~flag);
  }

 private:
  std::string FName;
  std::uint8_t FComponentState = 0;
};
