/*
 * Limits how often a progress line is drawn: Show stores each state, Draw prints it, and Erase or
 * End finishes the line, with shown_ carrying the width to cover.
 */
#include "cli/progress_line.h"

#include <algorithm>
#include <utility>

#include "cli/terminal.h"

namespace cli {

ProgressLine::ProgressLine(std::FILE* out, Clock clock)
    : out_(out), clock_(std::move(clock)), shown_(0) {}

void ProgressLine::Show(std::int64_t page, std::int64_t pages) {
  text_ = "page " + std::to_string(page);
  if (pages > 0) text_ += " of " + std::to_string(pages);
  current_ = false;
  const auto now = clock_();
  // A skipped state stays in text_ with current_ false, so End can still draw it.
  if (shown_ != 0 && now - drawn_ < kInterval) return;
  drawn_ = now;
  Draw();
}

void ProgressLine::Draw() {
  std::string line = shown_ != 0 ? "\r" + text_ : text_;
  // A shorter text covers what is left of the longer one.
  if (text_.size() < shown_) line.append(shown_ - text_.size(), ' ');
  Write(out_, line);
  std::fflush(out_);
  shown_ = std::max(shown_, text_.size());
  current_ = true;
}

void ProgressLine::Erase() {
  if (shown_ == 0) return;
  // For a width of 12 this is 14 characters: a carriage return, 12 spaces and another return.
  std::string blank(shown_ + 2, ' ');
  blank.front() = '\r';
  blank.back() = '\r';
  Write(out_, blank);
  std::fflush(out_);
  shown_ = 0;
}

void ProgressLine::End() {
  if (text_.empty()) return;
  if (!current_) Draw();
  Write(out_, "\n");
  std::fflush(out_);
  shown_ = 0;
}

}  // namespace cli
