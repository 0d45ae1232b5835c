/*
 * Defines the bevel handle's constructor and destructor, where Impl is complete.
 */
#include "platform/ui/win32/win32.h"

namespace platform::ui {

Bevel::Bevel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bevel::~Bevel() = default;

}  // namespace platform::ui
