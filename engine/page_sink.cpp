#include "engine/page_sink.h"

#include "platform/text_file.h"

namespace engine {

namespace {

// The page MakeOutputFile and AppendLine write, reused for every line, and how many times
// it has been bound to a name: a LinePages that finds the count as it left it knows the
// handle still names its page, without comparing the name on every line.
platform::TextFile PageFile;
std::uint64_t PageBinds = 0;

void BindPage(const std::string& name) {
  PageFile.Bind(name);
  ++PageBinds;
}

// PageFile.AppendLine, with the handle closed on every way out.
inline void AppendToPage(const std::string& text) {
  try {
    PageFile.AppendLine(text);
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

}  // namespace

std::string PageName(std::int64_t number, const std::string& base) {
  return base + std::to_string(number) + ".html";
}

void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  BindPage(name);
  try {
    PageFile.CreateFresh();
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

void AppendLine(const std::string& text, const std::string& name) {
  if (PageFile.Name() != name) BindPage(name);
  AppendToPage(text);
}

void LinePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  MakeOutputFile(name, number, base);
  name_ = &name;
  binds_ = PageBinds;
}

void LinePages::Line(const std::string& text) {
  if (binds_ == PageBinds) {
    AppendToPage(text);
  } else {
    AppendLine(text, *name_);
    binds_ = PageBinds;
  }
}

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
