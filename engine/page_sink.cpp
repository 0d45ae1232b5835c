#include "engine/page_sink.h"

#include "engine/run.h"

namespace engine {

std::string PageName(std::int64_t number, const std::string& base) {
  return base + std::to_string(number) + ".html";
}

void LinePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  MakeOutputFile(name, number, base);
  name_ = &name;
}

void LinePages::Line(const std::string& text) { AppendLine(text, *name_); }

void WholePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  page_.clear();
  file_.Open(name, platform::Access::CreateFresh);
}

void WholePages::Line(const std::string& text) {
  page_.append(text);
  page_.append("\r\n");
}

void WholePages::End() {
  try {
    if (!page_.empty()) file_.Write(page_.data(), page_.size());
  } catch (...) {
    // Closed, so that Abandon does not offer the bytes a second time.
    page_.clear();
    file_.CloseQuietly();
    throw;
  }
  file_.Close();
}

void WholePages::Abandon() noexcept {
  if (file_.IsOpen() && !page_.empty()) {
    try {
      file_.Write(page_.data(), page_.size());
    } catch (...) {
      // The failure that stops the run is the one reported; the page stays as far as
      // this write got.
    }
  }
  page_.clear();
  file_.CloseQuietly();
}

}  // namespace engine
