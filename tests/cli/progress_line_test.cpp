// The progress line of tamblet-run, driven by a clock of the test's own: what it writes
// for a series of pages shown at given times, and how it ends.
#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testing_support::Visible;

// One call of Show; ms counts from the clock's start, not from the previous entry.
struct Shown {
  int ms;  // the clock when the page is shown
  std::int64_t page;
  // 0 when the total is not known: the text is then "page 9", with no "of".
  std::int64_t pages;
};

enum class Ending { Erase, End };

struct ProgressCase {
  const char* name;
  std::vector<Shown> shown;
  Ending ending;
  std::string written;
};

TEST(ProgressLine, DrawsAtMostTenTimesASecondAndEndsAsTheRunDoes) {
  // Eleven blanks, the length of "page 1 of 3", between two returns to the line's start.
  const std::string wipe11 = "\r           \r";
  // The interval runs from the last page drawn: with pages at 0, 100, 150 and 250 ms, the one at
  // 150 is skipped, only 50 after the last, and the one at 250 is drawn. A shorter text is padded
  // to the length it covers: "page 1" takes 7 blanks to hide the 13 characters of "page 10 of 12".
  const ProgressCase cases[] = {
      {"pages faster than the interval: the first is drawn, then wiped",
       {{0, 1, 3}, {10, 2, 3}, {99, 3, 3}},
       Ending::Erase,
       "page 1 of 3" + wipe11},
      {"a page due at each interval is drawn over the last",
       {{0, 1, 3}, {100, 2, 3}, {150, 3, 3}, {250, 4, 9}},
       Ending::Erase,
       "page 1 of 3\rpage 2 of 3\rpage 4 of 9" + wipe11},
      {"a stop draws the latest page, then ends the line",
       {{0, 1, 3}, {10, 2, 3}},
       Ending::End,
       "page 1 of 3\rpage 2 of 3\n"},
      {"a stop on a page already drawn ends the line", {{0, 1, 3}}, Ending::End, "page 1 of 3\n"},
      {"pages not counted", {{0, 9, 0}, {100, 10, 0}}, Ending::Erase, "page 9\rpage 10\r       \r"},
      {"a run of one page is counted too", {{0, 1, 1}}, Ending::End, "page 1 of 1\n"},
      {"a shorter text covers the longer one",
       {{0, 10, 12}, {200, 1, 0}},
       Ending::End,
       "page 10 of 12\rpage 1       \n"},
      {"no page: nothing to wipe", {}, Ending::Erase, ""},
      {"no page: nothing to end", {}, Ending::End, ""},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::chrono::steady_clock::time_point now{};
    {
      // The clock reads now by reference, so each assignment in the loop moves the time the next
      // Show sees.
      cli::ProgressLine progress(out, [&now] { return now; });
      for (const Shown& s : c.shown) {
        now = std::chrono::steady_clock::time_point{} + std::chrono::milliseconds(s.ms);
        progress.Show(s.page, s.pages);
      }
      c.ending == Ending::Erase ? progress.Erase() : progress.End();
    }
    // The position after the last write is the byte count, so it is taken before rewinding; with
    // nothing written it is 0.
    std::string written(static_cast<std::size_t>(std::ftell(out)), '\0');
    std::rewind(out);
    ASSERT_EQ(std::fread(written.data(), 1, written.size(), out), written.size());
    std::fclose(out);
    EXPECT_EQ(Visible(written), Visible(c.written));
  }
}

}  // namespace
