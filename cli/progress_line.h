// The one line "page k of N" that tamblet-run keeps up to date on a terminal while it
// writes, redrawn in place (a carriage return, then the new text over the old).
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace cli {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Redrawn at most this often.
  static constexpr std::chrono::milliseconds kInterval{100};

  // Draws on out; clock tells the time (the steady clock unless a test gives its own).
  explicit ProgressLine(std::FILE* out, Clock clock = std::chrono::steady_clock::now);

  // Page page of pages is being written (pages 0: not known, "page k" alone). Drawn at
  // once the first time, then when kInterval has passed since the last drawing.
  void Show(std::int64_t page, std::int64_t pages);
  // The run ended: the line is wiped and the cursor left at its start.
  void Erase();
  // The run stopped: the latest page is drawn and the line ended, so that a message
  // can follow on a line of its own.
  void End();

 private:
  void Draw();

  std::FILE* out_;
  Clock clock_;
  std::string text_;     // the latest state
  std::size_t shown_;    // the width of what stands on the line, 0 when nothing does
  bool current_ = true;  // text_ is what stands on the line
  std::chrono::steady_clock::time_point drawn_;
};

}  // namespace cli
