#include "platform/fault_hook.h"

#include <utility>

namespace platform::sys {
namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

Outcome Asked(Call call) {
  const FaultHook& hook = Hook();
  return hook ? hook(call) : Outcome::Happen();
}

}  // namespace platform::sys
