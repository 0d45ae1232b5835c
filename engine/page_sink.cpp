#include "engine/page_sink.h"

#include "platform/text_file.h"

namespace engine {

namespace {

// The page MakeOutputFile and AppendLine write, reused for every line.
platform::TextFile PageFile;

}  // namespace

std::string PageName(std::int64_t number, const std::string& base) {
  return base + std::to_string(number) + ".html";
}

void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  PageFile.Bind(name);
  try {
    PageFile.CreateFresh();
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

void AppendLine(const std::string& text, const std::string& name) {
  if (PageFile.Name() != name) PageFile.Bind(name);
  try {
    PageFile.OpenForAppend();
    PageFile.PutLine(text);
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

void LinePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  lock_.Take(PageName(number, base));
  MakeOutputFile(name, number, base);
  name_ = &name;
}

void LinePages::Line(const std::string& text) { AppendLine(text, *name_); }

void LinePages::End() { lock_.Release(); }

void LinePages::Abandon() noexcept { lock_.ReleaseQuietly(); }

void WholePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  page_.clear();
  lock_.Take(name);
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
  lock_.Release();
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
  lock_.ReleaseQuietly();
}

}  // namespace engine
