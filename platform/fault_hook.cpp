/*
 * Holds the installed hook and keeps the pointer that Asked tests in step with it.
 */
#include "platform/fault_hook.h"

#include <utility>

namespace platform::sys {
namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

Outcome AskHook(Call call) { return Hook()(call); }

}  // namespace

namespace detail {
Outcome (*answer)(Call) = nullptr;
}  // namespace detail

void SetFaultHook(FaultHook hook) {
  Hook() = std::move(hook);
  // Calling an empty std::function throws, so an empty hook must leave null here.
  detail::answer = Hook() ? &AskHook : nullptr;
}

}  // namespace platform::sys
