#include "ui/win32/win32.h"

namespace ui {
namespace {

// The width and height the label's text takes in font.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  RECT needed{0, 0, 0, 0};
  ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return {needed.right, needed.bottom};
}

LONG AverageWidth(HWND window, HFONT font) {
  HDC dc = ::GetDC(window);
  HGDIOBJ old = ::SelectObject(dc, font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return metrics.tmAveCharWidth;
}

}  // namespace

namespace win32 {

// Where the system has no font of the design's name, its substitute may be wider than
// the design's face, and the text would be cut at the box's edge: the font is then
// narrowed until the text fits. A scaled font's line may also come out a pixel taller
// than the scaled box (the face rounds its ascent and descent each on its own): it is
// then made a pixel smaller. With the design's own fonts at 96 dpi nothing changes.
void FitLabelText(Label::Impl& label) {
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(label.window, WM_GETFONT, 0, 0));
  if (font == nullptr) return;
  RECT box;
  ::GetClientRect(label.window, &box);
  const std::wstring text = WindowText(label.window);
  SIZE size = TextSize(label.window, font, text);
  if (size.cx <= box.right && size.cy <= box.bottom) return;
  LOGFONTW wanted{};
  ::GetObjectW(font, sizeof wanted, &wanted);
  const auto remake = [&] {
    font = ::CreateFontIndirectW(&wanted);
    size = TextSize(label.window, font, text);
    if (label.fitted != nullptr) ::DeleteObject(label.fitted);
    label.fitted = font;
  };
  if (size.cy > box.bottom && wanted.lfHeight < -1) {
    ++wanted.lfHeight;
    remake();
  }
  LONG average = wanted.lfWidth != 0 ? wanted.lfWidth : AverageWidth(label.window, font);
  for (int attempt = 0; attempt < 20 && size.cx > box.right && average > 1; ++attempt) {
    wanted.lfWidth = std::max<LONG>(1, average * box.right / size.cx);
    if (wanted.lfWidth >= average) wanted.lfWidth = average - 1;
    average = wanted.lfWidth;
    remake();
  }
  ::SendMessageW(label.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

}  // namespace win32

Label::Label(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Label::~Label() {
  if (impl_->fitted != nullptr) ::DeleteObject(impl_->fitted);
}

// Win32 has no link from a static control to the edit it names: the accessible name of
// an edit (what a screen reader says of it) comes from the static control just before it
// in the z-order. The edit keeps its label until the form puts the controls in the tab
// order (FinishControls), and the label just before it then.
void Label::SetFocusControl(Edit* edit) {
  ::SetPropW(edit->Internals().window, win32::kNamingLabel, impl_->window);
}

void Label::SetText(const std::string& bytes) {
  ::SetWindowTextW(impl_->window, win32::FromUtf8(bytes).c_str());
  if (impl_->fitted != nullptr) {
    ::SendMessageW(impl_->window, WM_SETFONT, reinterpret_cast<WPARAM>(impl_->font), FALSE);
    ::DeleteObject(impl_->fitted);
    impl_->fitted = nullptr;
  }
  win32::FitLabelText(*impl_);
}

Label* Form::AddLabel(const char*, Bounds bounds, const std::string& text) {
  auto impl = std::make_unique<Label::Impl>();
  impl->window = win32::PlaceControl(*impl_, L"STATIC", SS_LEFT | SS_NOPREFIX, bounds,
                                     win32::FromUtf8(text), impl_->nextId++);
  impl->font = impl_->font;
  Label* label = Keep<Label>(std::move(impl));
  impl_->labels.push_back(label);
  win32::FitLabelText(label->Internals());
  return label;
}

Label* Form::AddLabel(const char* name, Bounds bounds, const std::string& text,
                      const FontSpec& font) {
  Label* label = AddLabel(name, bounds, text);
  Label::Impl& impl = label->Internals();
  impl.ownFont = font;
  impl.font = win32::MakeFont(font, impl_->dpi);
  impl.color = win32::ToColorRef(font.color);
  impl.ownColor = true;
  ::SendMessageW(impl.window, WM_SETFONT, reinterpret_cast<WPARAM>(impl.font), FALSE);
  win32::FitLabelText(impl);
  return label;
}

}  // namespace ui
