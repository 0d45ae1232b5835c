#include "ui/win32/win32.h"

namespace ui {

Bevel::Bevel(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Bevel::~Bevel() = default;

Bevel* Form::AddBevel(const char*, Bounds bounds, BevelStyle) {
  auto impl = std::make_unique<Bevel::Impl>();
  // An etched line: the light and shadow edges of a raised one-pixel box.
  impl->window =
      win32::PlaceControl(*impl_, L"STATIC", SS_ETCHEDHORZ, bounds, L"", impl_->nextId++);
  return Keep<Bevel>(std::move(impl));
}

}  // namespace ui
