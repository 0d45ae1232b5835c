#include "engine/page_sink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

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

// PageFile.OpenPutClose, or OpenPutEndedClose when ended, with the handle closed on every way
// out.
inline void AppendToPage(std::string_view text, bool ended = false) {
  try {
    if (ended) {
      PageFile.OpenPutEndedClose(text);
    } else {
      PageFile.OpenPutClose(text);
    }
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

}  // namespace

std::string PageName(std::int64_t number, const std::string& base) {
  return base + std::to_string(number) + ".html";
}

namespace {

// Creates the empty page name, truncating an old one, with the per-line routines' handle.
void CreatePage(const std::string& name) {
  BindPage(name);
  try {
    PageFile.CreateFresh();
    PageFile.CloseText();
  } catch (...) {
    PageFile.CloseQuietly();
    throw;
  }
}

}  // namespace

void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  CreatePage(name);
}

void AppendLine(std::string_view text, const std::string& name) {
  if (PageFile.Name() != name) BindPage(name);
  AppendToPage(text);
}

std::int64_t PageSink::PassLines(platform::TextFile& source, std::int64_t most,
                                 const std::atomic<bool>*) {
  std::string_view lines;
  const std::int64_t passed = source.PassWholeLines(std::min(most, LinesAtOnce()), lines);
  if (passed != 0) Lines(lines);
  return passed;
}

void LinePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  // The name made once for the lock and the page.
  std::string page = PageName(number, base);
  lock_.Take(page);
  name = std::move(page);
  CreatePage(name);
  name_ = &name;
  binds_ = PageBinds;
}

void LinePages::Line(std::string_view text) {
  if (binds_ == PageBinds) {
    AppendToPage(text);
  } else {
    AppendLine(text, *name_);
    binds_ = PageBinds;
  }
}

void LinePages::Lines(std::string_view lines) {
  if (binds_ != PageBinds) {
    if (PageFile.Name() != *name_) BindPage(*name_);
    binds_ = PageBinds;
  }
  AppendToPage(lines, true);
}

std::int64_t LinePages::PassLines(platform::TextFile& source, std::int64_t most,
                                  const std::atomic<bool>* stop) {
  if (binds_ != PageBinds) {
    if (PageFile.Name() != *name_) BindPage(*name_);
    binds_ = PageBinds;
  }
  return source.EachWholeLine(
      most, [](std::string_view line) { AppendToPage(line, true); },
      [stop] { return stop == nullptr || !stop->load(std::memory_order_relaxed); });
}

namespace {

// Room made for a block at a page's beginning, before any block has been seen.
constexpr std::size_t kBlockRoom = 64 * 1024;

}  // namespace

WholePages::WholePages(std::uint64_t sourceBytes)
    : sourceBytes_(static_cast<std::size_t>(
          std::min<std::uint64_t>(sourceBytes, std::numeric_limits<std::size_t>::max() / 2))) {}

WholePages::~WholePages() { std::free(page_); }

void WholePages::MakeRoom(std::size_t bytes) {
  if (bytes <= room_) return;
  void* grown = std::realloc(page_, bytes);
  if (grown == nullptr) throw std::bad_alloc();
  page_ = static_cast<char*>(grown);
  room_ = bytes;
}

void LinePages::End() { lock_.Release(); }

void LinePages::Abandon() noexcept { lock_.ReleaseQuietly(); }

void WholePages::Begin(std::string& name, std::int64_t number, const std::string& base) {
  name = PageName(number, base);
  size_ = 0;
  parts_.clear();
  lock_.TakeAndCreate(file_, name);
  MakeRoom(sourceBytes_ + std::max(blockBytes_, kBlockRoom));
}

std::int64_t WholePages::LinesAtOnce() const noexcept {
  return std::numeric_limits<std::int64_t>::max();
}

void WholePages::Built(std::size_t bytes) {
  if (!parts_.empty()) {
    if (parts_.back().kept == nullptr) {
      parts_.back().size += bytes;
    } else {
      parts_.push_back({nullptr, size_, bytes});
    }
  }
  size_ += bytes;
}

void WholePages::Lines(std::string_view lines) {
  const std::size_t bytes = size_ + lines.size();
  if (bytes > room_) MakeRoom(bytes + std::max(bytes / 8, kBlockRoom));
  if (!lines.empty()) std::memcpy(page_ + size_, lines.data(), lines.size());
  Built(lines.size());
}

void WholePages::KeptLines(std::string_view lines) {
  if (lines.empty()) return;
  // What page_ held before the first kept lines goes first.
  if (parts_.empty() && size_ != 0) parts_.push_back({nullptr, 0, size_});
  parts_.push_back({lines.data(), 0, lines.size()});
}

void WholePages::WriteGiven() {
  if (parts_.empty()) {
    if (size_ != 0) file_.Write(page_, size_);
    return;
  }
  runs_.clear();
  for (const Part& part : parts_) {
    runs_.push_back({part.kept != nullptr ? part.kept : page_ + part.at, part.size});
  }
  file_.Write(runs_.data(), runs_.size());
}

void WholePages::Line(std::string_view text) {
  const std::size_t bytes = size_ + text.size() + 2;
  if (bytes > room_) MakeRoom(bytes + std::max(bytes / 8, kBlockRoom));
  if (!text.empty()) std::memcpy(page_ + size_, text.data(), text.size());
  page_[bytes - 2] = '\r';
  page_[bytes - 1] = '\n';
  Built(text.size() + 2);
}

void WholePages::End() {
  if (size_ > sourceBytes_) blockBytes_ = std::max(blockBytes_, size_ - sourceBytes_);
  try {
    WriteGiven();
  } catch (...) {
    // Closed, so that Abandon does not offer the bytes a second time.
    size_ = 0;
    parts_.clear();
    file_.CloseQuietly();
    throw;
  }
  file_.Close();
  lock_.Release();
}

void WholePages::Abandon() noexcept {
  if (file_.IsOpen()) {
    try {
      WriteGiven();
    } catch (...) {
      // The failure that stops the run is the one reported; the page stays as far as
      // this write got.
    }
  }
  size_ = 0;
  parts_.clear();
  file_.CloseQuietly();
  lock_.ReleaseQuietly();
}

}  // namespace engine
