// The replication run, end to end on real files: the pages it writes, byte for byte, and
// how it stops. What only one platform has is in run_linux_test.cpp.
#include "engine/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/page_lock.h"
#include "platform/testing.h"
#include "tests/engine/run_fixture.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace run_test {

// "§": two bytes in UTF-8 on Linux, one in the ANSI code page on Windows.
const std::string kSection = platform::CharacterLength(0xC2) == 2 ? "\xC2\xA7" : "\xA7";

TEST_F(RunTest, WritesOnePagePerBlockWithTheBlockBeforeTheChosenLine) {
  Settings("#");
  WriteBytes("src.html", "<html>\r\n<body>\r\n</body>\r\n</html>");
  WriteBytes("tpl.kvz", "<a href=1>\r\n#\r\n<a href=2>\r\n<a href=3>\r\n#\r\n");
  WriteBytes("out3.html", "from an earlier run");
  WriteBytes("out1.html", "to be rewritten");

  EXPECT_EQ(Run("src.html", "3", "out"), "");

  EXPECT_EQ(Visible(ReadBytes("out1.html")),
            Visible("<html>\r\n<body>\r\n<a href=1>\r\n</body>\r\n</html>\r\n"));
  EXPECT_EQ(Visible(ReadBytes("out2.html")),
            Visible("<html>\r\n<body>\r\n<a href=2>\r\n<a href=3>\r\n</body>\r\n</html>\r\n"));
  EXPECT_EQ(ReadBytes("out3.html"), "from an earlier run") << "higher pages stay untouched";
  EXPECT_EQ(ReadBytes("src.html"), "<html>\r\n<body>\r\n</body>\r\n</html>");
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

struct PagesCase {
  const char* name;
  std::string endLine;  // settings line 2
  std::string source;
  std::string templates;
  std::string line;
  std::vector<std::string> pages;
};

TEST_F(RunTest, PageSets) {
  const PagesCase cases[] = {
      {"insert before the first line",
       "#",
       "a\r\nb\r\n",
       "X\r\n#\r\nY\r\n#\r\n",
       "1",
       {"X\r\na\r\nb\r\n", "Y\r\na\r\nb\r\n"}},
      {"insert before the last line", "#", "a\r\nb\r\nc", "X\r\n#", "3", {"a\r\nb\r\nX\r\nc\r\n"}},
      {"empty source: each page is its block",
       "#",
       "",
       "X\r\n#\r\nY1\r\nY2\r\n#\r\n",
       "1",
       {"X\r\n", "Y1\r\nY2\r\n"}},
      {"two end lines in a row: an empty block",
       "#",
       "a\nb\r\nc\r",
       "X\r\n#\r\n#\r\nZ\r\n#",
       "2",
       {"a\nb\r\nX\r\nc\r\n", "a\nb\r\nc\r\n", "a\nb\r\nZ\r\nc\r\n"}},
      {"a line holding the end character and more is content",
       "#",
       "a\r\nb",
       "# \r\n##\r\n#\r\n",
       "2",
       {"a\r\n# \r\n##\r\nb\r\n"}},
      {"the marker line is written and ends the block",
       "#",
       "a\r\nb",
       "X\r\nsdfgsdfg+5445\r\nY\r\n#\r\n",
       "2",
       {"a\r\nX\r\nsdfgsdfg+5445\r\nb\r\n", "a\r\nY\r\nb\r\n"}},
      {"templates end on a marker line without a break",
       "#",
       "a\r\nb",
       "X\r\n#\r\nY\r\nsdfgsdfg+5445",
       "2",
       {"a\r\nX\r\nb\r\n", "a\r\nY\r\nsdfgsdfg+5445\r\nb\r\n"}},
      {"LF-only source is one line", "#", "a\nb\nc\n", "X\r\n#", "1", {"X\r\na\nb\nc\n\r\n"}},
      {"templates ending inside a block keep that page",
       "#",
       "a\r\nb",
       "X\r\n#\r\nY\r\n",
       "2",
       {"a\r\nX\r\nb\r\n", "a\r\nY\r\nb\r\n"}},
      {"an empty line after the last end line starts a block",
       "#",
       "a\r\nb",
       "X\r\n#\r\n\r\n",
       "2",
       {"a\r\nX\r\nb\r\n", "a\r\n\r\nb\r\n"}},
      {"empty templates file: the source alone", "#", "a\r\nb", "", "2", {"a\r\nb\r\n"}},
      {"no end character: blocks end at the marker or the end",
       "",
       "a\r\nb",
       "X\r\n#\r\nsdfgsdfg+5445\r\nY\r\n",
       "1",
       {"X\r\n#\r\nsdfgsdfg+5445\r\na\r\nb\r\n", "Y\r\na\r\nb\r\n"}},
      {"end character taken from a longer second line",
       "#;",
       "a\r\nb",
       "X\r\n#;\r\n#\r\n",
       "1",
       {"X\r\n#;\r\na\r\nb\r\n"}},
      {"end character above ASCII",
       kSection,
       "a\r\nb",
       "X\r\n" + kSection + "\r\nY\r\n" + kSection,
       "2",
       {"a\r\nX\r\nb\r\n", "a\r\nY\r\nb\r\n"}},
      {"bytes after 0x1A are not read",
       "#",
       "a\r\nb\x1A"
       "c\r\n",
       "X\r\n#\x1A\r\nY\r\n#",
       "2",
       {"a\r\nX\r\nb\r\n"}},
      {"hexadecimal line number", "#", "a\r\nb\r\nc", "X\r\n#", "$2", {"a\r\nX\r\nb\r\nc\r\n"}},
  };
  for (const PagesCase& c : cases) {
    for (int k = 1; k <= 5; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
    Settings(c.endLine);
    WriteBytes("src.html", c.source);
    WriteBytes("tpl.kvz", c.templates);
    // The progress is told each page as it begins, and the count of the pages the run
    // writes from the first on, an empty templates file's one page among them.
    std::vector<std::pair<std::int64_t, std::int64_t>> shown;
    engine::RunOptions options;
    options.progress = [&shown](std::int64_t page, std::int64_t pages) {
      shown.emplace_back(page, pages);
    };
    EXPECT_EQ(Run("src.html", c.line, "out", options), "") << c.name;
    EXPECT_EQ(Pages(), Visibles(c.pages)) << c.name;
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;
    const auto pages = static_cast<std::int64_t>(c.pages.size());
    for (std::int64_t k = 1; k <= pages; ++k) expected.emplace_back(k, pages);
    EXPECT_EQ(shown, expected) << c.name;
  }
}

// With LF lines a lone LF ends a line of setup.ini, the source and the templates file
// too; the pages still end every line in CR LF, and the progress counts the same pages.
TEST_F(RunTest, WithLfLinesALoneLfEndsLinesOfEveryFileItReads) {
  const struct {
    const char* name;
    std::string settings;
    std::string source;
    std::string templates;
    std::string line;
    std::string message;
    std::vector<std::string> pages;
  } cases[] = {
      {"LF everywhere",
       "tpl.kvz\n#\n",
       "a\nb\nc\n",
       "X\n#\nY1\nY2\n#\n",
       "2",
       "",
       {"a\r\nX\r\nb\r\nc\r\n", "a\r\nY1\r\nY2\r\nb\r\nc\r\n"}},
      {"CR LF files read as before",
       "tpl.kvz\r\n#",
       "a\r\nb",
       "X\r\n#\r\nY\r\n#\r\n",
       "2",
       "",
       {"a\r\nX\r\nb\r\n", "a\r\nY\r\nb\r\n"}},
      {"mixed breaks",
       "tpl.kvz\r\n#",
       "a\rb\nc\r\n",
       "X\n#\r\nY\r#",
       "3",
       "",
       {"a\r\nb\r\nX\r\nc\r\n", "a\r\nb\r\nY\r\nc\r\n"}},
      {"LF CR: an empty line between",
       "tpl.kvz\n#",
       "a\n\rb",
       "X\n#",
       "3",
       "",
       {"a\r\n\r\nX\r\nb\r\n"}},
      {"0x1A still ends every file",
       "tpl.kvz\n#\x1A"
       "junk",
       "a\nb\x1A\nc\n",
       "X\n#\x1A\nY\n#\n",
       "2",
       "",
       {"a\r\nX\r\nb\r\n"}},
      {"the marker line ends a block",
       "tpl.kvz\n#",
       "a",
       "X\nsdfgsdfg+5445\nY\n#\n",
       "1",
       "",
       {"X\r\nsdfgsdfg+5445\r\na\r\n", "Y\r\na\r\n"}},
      {"the line number counts LF lines",
       "tpl.kvz\n#",
       "a\nb\nc\n",
       "X\n#\n",
       "4",
       "Line number 4 is out of range (1 to 3)",
       {}},
  };
  for (const auto& c : cases) {
    for (engine::PageWrites writes : {engine::PageWrites::PerLine, engine::PageWrites::WholePage}) {
      SCOPED_TRACE(std::string(c.name) +
                   (writes == engine::PageWrites::PerLine ? "" : ", whole pages"));
      for (int k = 1; k <= 3; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
      WriteBytes(startDir_ + "/setup.ini", c.settings);
      WriteBytes("src.html", c.source);
      WriteBytes("tpl.kvz", c.templates);
      engine::RunOptions options;
      options.writes = writes;
      options.lineEnds = platform::LineEnds::CrOrLf;
      std::int64_t counted = -1;
      options.progress = [&counted](std::int64_t, std::int64_t pages) { counted = pages; };
      EXPECT_EQ(Run("src.html", c.line, "out", options), c.message);
      EXPECT_EQ(Pages(), Visibles(c.pages));
      if (!c.pages.empty()) {
        EXPECT_EQ(counted, std::int64_t(c.pages.size()));
      }
    }
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// Random sources and templates files made of known lines joined by every kind of break,
// with a LF alone among them: the pages of a run with LF lines are the known lines, each
// ended by CR LF.
TEST_F(RunTest, WithLfLinesPagesHoldTheLinesTheFilesWereMadeOf) {
  std::mt19937 random(1224);
  const char* const breaks[] = {"\r\n", "\r", "\n"};
  auto randomLine = [&random] {
    std::string line(random() % 5, ' ');
    for (char& c : line) c = "ab #<>"[random() % 6];
    return line == "#" ? std::string("##") : line;
  };
  // The lines joined by random breaks; the last line's break may be left off unless that
  // would lose an empty line. An empty line after a lone CR is not ended by a LF, which
  // would make one break of the two.
  auto join = [&random, &breaks](const std::vector<std::string>& lines) {
    std::string bytes;
    std::string previous;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::string brk = breaks[random() % 3];
      if (lines[k].empty() && previous == "\r" && brk == "\n") brk = "\r";
      const bool last = k + 1 == lines.size();
      if (last && !lines[k].empty() && random() % 2 == 0) brk = "";
      bytes += lines[k] + brk;
      previous = brk;
    }
    return bytes;
  };
  for (int round = 0; round < 150; ++round) {
    std::vector<std::string> source(1 + random() % 6);
    for (std::string& line : source) line = randomLine();
    std::vector<std::vector<std::string>> blocks(1 + random() % 3);
    std::vector<std::string> templates;
    for (auto& block : blocks) {
      block.resize(random() % 3);
      for (std::string& line : block) line = randomLine();
      templates.insert(templates.end(), block.begin(), block.end());
      templates.push_back("#");
    }
    const std::size_t insert = 1 + random() % source.size();
    const bool whole = random() % 2 == 0;

    WriteBytes(startDir_ + "/setup.ini", join({"tpl.kvz", "#"}));
    WriteBytes("src.html", join(source));
    WriteBytes("tpl.kvz", join(templates));
    std::vector<std::string> expected;
    for (const auto& block : blocks) {
      std::string page;
      for (std::size_t k = 0; k < source.size(); ++k) {
        if (k + 1 == insert) {
          for (const std::string& line : block) page += line + "\r\n";
        }
        page += source[k] + "\r\n";
      }
      expected.push_back(page);
    }
    for (int k = 1; k <= 4; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
    engine::RunOptions options;
    options.lineEnds = platform::LineEnds::CrOrLf;
    options.writes = whole ? engine::PageWrites::WholePage : engine::PageWrites::PerLine;
    ASSERT_EQ(Run("src.html", std::to_string(insert), "out", options), "")
        << "source " << Visible(ReadBytes("src.html")) << ", templates "
        << Visible(ReadBytes("tpl.kvz"));
    ASSERT_EQ(Pages(), Visibles(expected))
        << "source " << Visible(ReadBytes("src.html")) << ", templates "
        << Visible(ReadBytes("tpl.kvz")) << ", line " << insert << (whole ? ", whole pages" : "");
  }
}

// A file that held a LF and no CR in what the run read of it, read with lines ending at
// CR alone, is named once, whether the run ends or stops; with LF lines none is.
TEST_F(RunTest, NamesEachFileReadWithLfAndNoCrOnce) {
  // A name holding a LF is refused as the platform refuses it ("File not found." on
  // Linux, "I/O error 123." on Windows).
  const std::string kAnyFailure = "(a failure)";
  const std::string settingsName = startDir_ + platform::PathDelimiter() + "setup.ini";
  const struct {
    const char* name;
    std::string settings;
    std::string source;
    std::string templates;
    std::string line;
    platform::LineEnds lineEnds;
    std::string message;
    std::vector<std::string> named;
  } cases[] = {
      {"CR LF files",
       "tpl.kvz\r\n#",
       "a\r\nb",
       "X\r\n#\r\nY\r\n#",
       "2",
       platform::LineEnds::Cr,
       "",
       {}},
      {"an LF source, named once over three pages",
       "tpl.kvz\r\n#",
       "a\nb\n",
       "X\r\n#\r\nY\r\n#\r\nZ",
       "1",
       platform::LineEnds::Cr,
       "",
       {"src.html"}},
      {"an LF source and templates file, the source first",
       "tpl.kvz\r\n#",
       "a\nb\n",
       "X\n#\n",
       "1",
       platform::LineEnds::Cr,
       "",
       {"src.html", "tpl.kvz"}},
      {"a run that stops at the line number still names the source",
       "tpl.kvz\r\n#",
       "a\nb\n",
       "X\r\n#",
       "2",
       platform::LineEnds::Cr,
       "Line number 2 is out of range (1 to 1)",
       {"src.html"}},
      {"an LF settings file, before the templates file it names is missed",
       "tpl.kvz\n#\n",
       "a",
       "X\r\n#",
       "1",
       platform::LineEnds::Cr,
       kAnyFailure,
       {settingsName}},
      {"the source and the templates file one file, named once",
       "src.html\r\n#",
       "a\nb\n",
       "",
       "1",
       platform::LineEnds::Cr,
       "",
       {"src.html"}},
      {"a CR anywhere in what was read",
       "tpl.kvz\r\n#",
       "a\nb\r\n",
       "X\n#\rY\n",
       "1",
       platform::LineEnds::Cr,
       "",
       {}},
      {"a CR past the 0x1A is not read",
       "tpl.kvz\r\n#",
       "a\nb\x1A\r\n",
       "X\r\n#",
       "1",
       platform::LineEnds::Cr,
       "",
       {"src.html"}},
      {"LF lines", "tpl.kvz\n#\n", "a\nb\n", "X\n#\n", "2", platform::LineEnds::CrOrLf, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(startDir_ + "/setup.ini", c.settings);
    WriteBytes("src.html", c.source);
    WriteBytes("tpl.kvz", c.templates);
    engine::RunOptions options;
    options.lineEnds = c.lineEnds;
    std::vector<std::string> named;
    options.lfWithoutCr = [&named](const std::string& name) { named.push_back(name); };
    const std::string box = Run("src.html", c.line, "out", options);
    if (c.message == kAnyFailure) {
      EXPECT_NE(box, "");
    } else {
      EXPECT_EQ(box, c.message);
    }
    EXPECT_EQ(named, c.named);
  }
}

// The templates file is judged on what the run read of it also when the run stops after
// the block: here the write of the source line after it fails.
TEST_F(RunTest, NamesTheTemplatesFileWhenTheRunStopsAfterItsBlock) {
  Settings("#");
  WriteBytes("src.html", "a\r\nb\r\nc");
  WriteBytes("tpl.kvz", "X\nY\n");
  engine::RunOptions options;
  std::vector<std::string> named;
  options.lfWithoutCr = [&named](const std::string& name) { named.push_back(name); };
  const int ioError = testing_support::SystemErrors().at(1).error;
  platform::sys::SetFaultHook([ioError, writes = 0](platform::sys::Call call) mutable {
    if (call == platform::sys::Call::Write && ++writes == 3) {
      return platform::sys::Outcome::Fail(ioError);
    }
    return platform::sys::Outcome::Happen();
  });
  const std::string box = Run("src.html", "2", "out", options);
  platform::sys::SetFaultHook(nullptr);
  EXPECT_NE(box, "");
  EXPECT_EQ(ReadBytes("out1.html"), "a\r\nX\nY\n\r\n") << "stopped after the block";
  EXPECT_EQ(named, std::vector<std::string>{"tpl.kvz"});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A stop asked during the run takes effect at the next line boundary: the page under way
// keeps the lines it was given and is named, no later page is created, nothing stays
// open. Asked between two pages, it leaves every page it began complete. CurLine is the
// line read last (in a block, the one the stop kept off the page), also where the stop
// comes between two of the source lines that go on the page one after another.
TEST_F(RunTest, AStopEndsTheRunAtTheNextLineBoundary) {
  Settings("#");
  WriteBytes("tpl.kvz", "X\r\nZ\r\n#\r\nY\r\n#\r\n");
  struct Case {
    const char* name;
    int stopAtWrite;  // the stop is asked as this write of a line is made
    std::string page;
    std::vector<std::string> pages;
    std::string curLine;
    std::string source = "a\r\nb\r\nc";
    std::string line = "2";
  };
  const std::vector<Case> cases = {
      {"after the first line", 1, "out1.html", {"a\r\n"}, "a"},
      {"inside a block", 2, "out1.html", {"a\r\nX\r\n"}, "Z"},
      {"after the last line of a page", 5, "", {"a\r\nX\r\nZ\r\nb\r\nc\r\n"}, "c"},
      {"between two source lines before the block",
       2,
       "out1.html",
       {"a\r\nb\r\n"},
       "b",
       "a\r\nb\r\nc\r\nd\r\n",
       "4"},
      {"between two source lines after the block",
       4,
       "out1.html",
       {"a\r\nX\r\nZ\r\nb\r\n"},
       "b",
       "a\r\nb\r\nc\r\nd\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("src.html", c.source);
    for (int k = 1; k <= 2; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
    std::atomic<bool> stop{false};
    engine::RunOptions options;
    options.stop = &stop;
    platform::sys::SetFaultHook(
        [&stop, at = c.stopAtWrite, writes = 0](platform::sys::Call call) mutable {
          if (call == platform::sys::Call::Write && ++writes == at) stop = true;
          return platform::sys::Outcome::Happen();
        });
    const std::string page = RunUntilStopped(options, c.line);
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(Pages(), Visibles(c.pages));
    EXPECT_EQ(engine::CurLine, c.curLine);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

// Line by line, a line whose write fails ends the run there: the page holds every line
// before it, and CurLine is that line, wherever it stands among the source lines that go
// on the page one after another. A write that moves only part of a line is followed by
// the rest.
TEST_F(RunTest, ALineWhoseWriteFailsEndsThePageBeforeIt) {
  using platform::sys::Outcome;
  Settings("#");
  WriteBytes("src.html", "a\r\nb\r\nc\r\nd\r\n");
  WriteBytes("tpl.kvz", "X\r\n#\r\n");
  const testing_support::SystemError disk = testing_support::SystemErrors().at(0);
  struct Case {
    const char* name;
    int write;  // the write of a line given outcome
    Outcome outcome;
    std::string box;
    std::string page;
    std::string curLine;
  };
  const std::vector<Case> cases = {
      {"the second source line", 2, Outcome::Fail(disk.error), disk.box, "a\r\n", "b"},
      {"a source line after the block", 4, Outcome::Fail(disk.error), disk.box, "a\r\nb\r\nX\r\n",
       "c"},
      {"a source line written in part", 2, Outcome::Short(1), "", "a\r\nb\r\nX\r\nc\r\nd\r\n", "d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("out1.html");
    platform::sys::SetFaultHook([&c, writes = 0](platform::sys::Call call) mutable {
      if (call == platform::sys::Call::Write && ++writes == c.write) return c.outcome;
      return Outcome::Happen();
    });
    const std::string box = Run("src.html", "3", "out");
    platform::sys::SetFaultHook(nullptr);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(Visible(ReadBytes("out1.html")), Visible(c.page));
    EXPECT_EQ(engine::CurLine, c.curLine);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

// Writing whole pages, a stop asked as page 2 is begun leaves page 1 whole and page 2
// created empty, as a failure there would.
TEST_F(RunTest, AStopWritingWholePagesLeavesThePagesBeforeWhole) {
  Settings("#");
  WriteBytes("src.html", "a\r\nb");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\nW\r\n#\r\n");
  std::atomic<bool> stop{false};
  engine::RunOptions options;
  options.writes = engine::PageWrites::WholePage;
  options.stop = &stop;
  options.progress = [&stop](std::int64_t page, std::int64_t) { stop = page == 2; };
  std::string page;
  engine::StartDir = startDir_;
  try {
    engine::Replicate("src.html", "2", "out", options);
  } catch (const engine::RunStopped& stopped) {
    page = stopped.Page();
  }
  EXPECT_EQ(page, "out2.html");
  EXPECT_EQ(Pages(), Visibles({"a\r\nX\r\nb\r\n", ""}));
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A page that another run holds stops this run where it meets it, both ways of writing,
// before a byte of that page changes: the pages before it are written, no later one is,
// and the other run's page keeps its lines.
TEST_F(RunTest, APageAnotherRunHoldsStopsTheRunUntouched) {
  Settings("#");
  WriteBytes("src.html", "a\r\nb");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\nW\r\n#\r\n");
  for (engine::PageWrites writes : {engine::PageWrites::PerLine, engine::PageWrites::WholePage}) {
    SCOPED_TRACE(writes == engine::PageWrites::PerLine ? "line by line" : "whole pages");
    for (int k = 1; k <= 3; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
    WriteBytes("out2.html", "the other run's line\r\n");
    platform::PageLock otherRun;
    otherRun.Take("out2.html");
    engine::RunOptions options;
    options.writes = writes;
    std::string name;
    int code = 0;
    try {
      engine::StartDir = startDir_;
      engine::Replicate("src.html", "2", "out", options);
    } catch (const platform::InOutError& error) {
      name = error.FileName();
      code = error.Code();
    }
    EXPECT_EQ(code, platform::codes::kLockViolation);
    EXPECT_EQ(name, "out2.html");
    EXPECT_EQ(Pages(), Visibles({"a\r\nX\r\nb\r\n", "the other run's line\r\n"}));
    EXPECT_EQ(platform::OpenFileCount(), 0u);
    otherRun.Release();
    EXPECT_EQ(Run("src.html", "2", "out"), "") << "the page is free once the other run is done";
  }
}

TEST_F(RunTest, PageNamesComeFromTheBaseName) {
  Settings("#");
  WriteBytes("src.html", "a");
  WriteBytes("tpl.kvz", "X\r\n#\r\n");
  std::filesystem::create_directory("sub");
  const struct {
    const char* base;
    const char* page;
  } cases[] = {
      {"", "1.html"},
      {"page.html", "page.html1.html"},
      {"sub/p", "sub/p1.html"},
      {"with blank ", "with blank 1.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("src.html", "1", c.base), "") << c.base;
    EXPECT_EQ(ReadBytes(c.page), "X\r\na\r\n") << c.base;
  }
}

TEST_F(RunTest, SettingsComeFromTheStartDirectoryAndNamesFromTheCurrentOne) {
  Settings("#");
  std::filesystem::create_directory("elsewhere");
  WriteBytes("elsewhere/src.html", "a");
  WriteBytes("elsewhere/tpl.kvz", "X\r\n#");
  testing_support::CurrentDir moved(work_ + "/elsewhere");
  EXPECT_EQ(Run("src.html", "1", "out"), "");
  EXPECT_EQ(ReadBytes(work_ + "/elsewhere/out1.html"), "X\r\na\r\n");
}

// Without a start-up folder the run has no settings: it stops as without the file,
// before any page, though the current folder holds a setup.ini.
TEST_F(RunTest, WithoutAStartFolderTheRunFindsNoSettings) {
  WriteBytes("setup.ini", "tpl.kvz\r\n#");
  WriteBytes("src.html", "a");
  WriteBytes("tpl.kvz", "X\r\n#");
  const std::string text = BoxTextOf([] {
    engine::StartDir.reset();
    engine::Replicate("src.html", "1", "out");
  });
  EXPECT_EQ(text, "File not found.");
  EXPECT_EQ(Pages(), std::vector<std::string>{});
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

struct FailureCase {
  const char* name;
  std::string source;
  std::string line;
  std::string base;
  std::string message;
  std::vector<std::string> pages;  // pages "out*.html" left on disk
};

TEST_F(RunTest, FailuresStopTheRunWithTheirMessage) {
  const FailureCase cases[] = {
      {"empty line number", "src.html", "", "out", "'' is not a valid integer value.", {}},
      {"blank after the number", "src.html", "2 ", "out", "'2 ' is not a valid integer value.", {}},
      {"line number zero", "src.html", "0", "out", "Line number 0 is out of range (1 to 3)", {}},
      {"line number past the source",
       "src.html",
       "4",
       "out",
       "Line number 4 is out of range (1 to 3)",
       {}},
      {"negative line number",
       "src.html",
       "-1",
       "out",
       "Line number -1 is out of range (1 to 3)",
       {}},
      {"empty source allows only line 1",
       "empty.html",
       "2",
       "out",
       "Line number 2 is out of range (1 to 1)",
       {}},
      {"missing source", "missing.html", "1", "out", "File not found.", {}},
      {"source in a missing folder", "nofolder/src.html", "1", "out", "Invalid filename.", {}},
      {"source is a folder", "folder", "1", "out", "File access denied.", {}},
      {"base name in a missing folder", "src.html", "1", "nofolder/out", "Invalid filename.", {}},
      {"a page named as the source",
       "out2.html",
       "1",
       "out",
       "I/O error 32.",
       {"X\r\na\r\nb\r\nc\r\n", "a\r\nb\r\nc"}},
      {"a page named as the templates file", "src.html", "1", "tpl", "I/O error 32.", {}},
      {"a page that is a link to the source", "src.html", "1", "link", "I/O error 32.", {}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    for (const char* name : {"out1.html", "out2.html", "out3.html", "tpl1.html", "link1.html"}) {
      std::filesystem::remove(name, ignored);
    }
    std::filesystem::create_directory("folder", ignored);
    Settings("#", c.base == "tpl" ? "tpl1.html" : "tpl.kvz");
    const std::string source = "a\r\nb\r\nc";
    const std::string templates = "X\r\n#\r\nY\r\n#\r\nZ\r\n#\r\n";
    WriteBytes("src.html", source);
    WriteBytes("empty.html", "");
    WriteBytes(c.base == "tpl" ? "tpl1.html" : "tpl.kvz", templates);
    if (c.source == "out2.html") WriteBytes("out2.html", source);
    // Windows makes no symbolic links for a program without the privilege to.
    std::error_code noLinks;
    std::filesystem::create_symlink("src.html", "link1.html", noLinks);
    if (c.base == "link" && noLinks) continue;

    EXPECT_EQ(Run(c.source, c.line, c.base), c.message);
    EXPECT_EQ(Pages(), Visibles(c.pages));
    EXPECT_EQ(ReadBytes(c.source == "out2.html" ? "out2.html" : "src.html"), source)
        << "the source is never changed";
    EXPECT_EQ(ReadBytes(c.base == "tpl" ? "tpl1.html" : "tpl.kvz"), templates)
        << "the templates file is never changed";
    EXPECT_EQ(platform::OpenFileCount(), 0u) << "nothing is left open";
  }
}

TEST_F(RunTest, SettingsAreReadFirst) {
  WriteBytes("src.html", "a");
  EXPECT_EQ(Run("src.html", "not a number", "out"), "File not found.");
  Settings("#", "missing.kvz");
  EXPECT_EQ(Run("src.html", "1", "out"), "File not found.");
  EXPECT_FALSE(Exists("out1.html")) << "nothing is created before the templates file opens";
}

// Without standard streams an empty name opens, and the first read from it fails after
// page 1 was created.
TEST_F(RunTest, EmptySourceOrTemplatesNameFailsAtTheFirstRead) {
  WriteBytes("src.html", "a\r\nb\r\nc");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#");
  const struct {
    const char* name;
    std::string templatesName;
    std::string source;
    std::string line;
    std::string page1;
  } cases[] = {
      {"empty source name, block first", "tpl.kvz", "", "1", "X\r\n"},
      {"empty source name, block later", "tpl.kvz", "", "2", ""},
      {"empty templates name", "", "src.html", "3", "a\r\nb\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("out1.html");
    Settings("#", c.templatesName);
    EXPECT_EQ(Run(c.source, c.line, "out"), "I/O error 6.") << c.name;
    EXPECT_EQ(Pages(), Visibles({c.page1})) << c.name;
    EXPECT_EQ(platform::OpenFileCount(), 0u) << c.name;
  }
}

// Where the file system compares names without regard to letter case (Windows), a page
// whose name differs from the source's only in case is the source, and the system's
// sharing rule refuses it before any byte of the source changes.
TEST_F(RunTest, APageNamedAsTheSourceInAnotherLetterCaseIsRefused) {
  WriteBytes("case.tmp", "");
  if (!Exists("CASE.TMP")) GTEST_SKIP() << "names here differ by letter case";
  Settings("#");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\n");
  WriteBytes("OUT2.html", "a\r\nb");
  EXPECT_EQ(Run("OUT2.html", "1", "out"), "I/O error 32.");
  EXPECT_EQ(ReadBytes("out1.html"), "X\r\na\r\nb\r\n");
  EXPECT_EQ(ReadBytes("OUT2.html"), "a\r\nb") << "the source is never changed";
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// After a failure the files the run held are released: the same run, mended, works.
TEST_F(RunTest, ARunAfterAFailureOpensTheSameFilesAgain) {
  Settings("#");
  WriteBytes("src.html", "a\r\nb");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\n");
  std::filesystem::create_directory("out2.html");  // page 2 cannot be created
  EXPECT_EQ(Run("src.html", "2", "out"), "File access denied.");
  EXPECT_EQ(ReadBytes("out1.html"), "a\r\nX\r\nb\r\n");
  std::filesystem::remove("out2.html");
  EXPECT_EQ(Run("src.html", "2", "out"), "");
  EXPECT_EQ(Pages(), Visibles({"a\r\nX\r\nb\r\n", "a\r\nY\r\nb\r\n"}));
  // The output pages themselves may be the next run's source and templates.
  Settings("#", "out2.html");
  EXPECT_EQ(Run("out1.html", "1", "next"), "");
  EXPECT_EQ(ReadBytes("next1.html"), "a\r\nY\r\nb\r\na\r\nX\r\nb\r\n");
}

namespace {

// Whole pages against the line-by-line run: the same inputs, run once each way in a
// folder of its own, leave the same error and the same files byte for byte, whatever
// the lines end in and wherever the run stops.
struct WholePagesCase {
  const char* name;
  std::string source;      // "src.html"
  std::string templates;   // "tpl.kvz", with "#" as the end character
  std::string line;        // the line number field
  std::string sourceName;  // the source field: "src.html", or a page's name
  // Before the run, in the work folder: each file's name and bytes; a name ending in "/"
  // is a folder.
  std::vector<std::pair<std::string, std::string>> files = {};
  // When set, makes for each run the hook that answers its system calls through the seam.
  std::function<platform::sys::FaultHook()> fault = nullptr;
  // When not 0, the run's file-size limit in bytes; the case is left out where the system
  // has no such limit (Windows).
  std::uint64_t fileSizeLimit = 0;
};

// What a run left: the error box's text, then every file of the folder with its bytes.
std::vector<std::string> RunLeaves(const std::string& folder, const WholePagesCase& c,
                                   engine::PageWrites writes) {
  std::filesystem::create_directories(folder + "/start");
  std::filesystem::create_directories(folder + "/work");
  WriteBytes(folder + "/start/setup.ini", "tpl.kvz\r\n#");
  testing_support::CurrentDir inWork(folder + "/work");
  WriteBytes("src.html", c.source);
  WriteBytes("tpl.kvz", c.templates);
  for (const auto& [name, bytes] : c.files) {
    if (name.back() == '/') {
      std::filesystem::create_directory(name);
    } else {
      WriteBytes(name, bytes);
    }
  }

  if (c.fileSizeLimit != 0) testing_support::LimitFileSize(c.fileSizeLimit);
  if (c.fault) platform::sys::SetFaultHook(c.fault());
  std::string box = BoxTextOf([&] {
    engine::StartDir = folder + "/start";
    engine::RunOptions options;
    options.writes = writes;
    engine::Replicate(c.sourceName, c.line, "out", options);
  });
  platform::sys::SetFaultHook(nullptr);
  if (c.fileSizeLimit != 0) testing_support::LimitFileSize(0);

  std::vector<std::string> left = {"box: " + box};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    left.push_back(name + ": " +
                   (std::filesystem::is_directory(name) ? "(folder)" : Visible(ReadBytes(name))));
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u) << "nothing is left open";
  return left;
}

// Hooks that give outcome to the n-th call of kind; every other call happens.
std::function<platform::sys::FaultHook()> AtNth(platform::sys::Call kind, int n,
                                                platform::sys::Outcome outcome) {
  return [=] {
    return [=, seen = 0](platform::sys::Call call) mutable {
      if (call == kind && ++seen == n) return outcome;
      return platform::sys::Outcome::Happen();
    };
  };
}

// Hooks that give outcome to the first read made while the run writes page number page
// (0: before page 1, the run's first read); every other call happens.
std::function<platform::sys::FaultHook()> AtFirstReadOfPage(std::int64_t page,
                                                            platform::sys::Outcome outcome) {
  return [=] {
    engine::FileNo = 0;  // as the run sets it before its first page: nothing of a run before
    return [=, done = false](platform::sys::Call call) mutable {
      if (call != platform::sys::Call::Read || done || engine::FileNo != page) {
        return platform::sys::Outcome::Happen();
      }
      done = true;
      return outcome;
    };
  };
}

TEST(WholePages, LeaveWhatTheLineByLineRunLeaves) {
  // The reads of each run, whatever time its files were written at.
  testing_support::ChangeStampMarginHeld margin(testing_support::ChangeStampMarginHeld::kNever);
  // A source of more than one read (64 KiB): its second read comes in the middle of
  // each page, after the block.
  std::string big;
  for (int k = 0; k < 90; ++k) big += std::string(1000, char('a' + k % 26)) + "\r\n";
  big += "no final break";
  const std::string blocks = "X\r\n#\r\nY1\r\nY2\r\n#\r\nZ\r\n";
  // Each larger than the room a page is first given beyond its source lines, the second
  // larger than the room the first left.
  const std::string largeBlocks = std::string(70000, 'x') + "\r\n#\r\n" + std::string(100000, 'y') +
                                  "\r\n" + std::string(90000, 'z') + "\r\n#\r\nsmall\r\n";
  using platform::sys::Call;
  std::vector<WholePagesCase> cases = {
      {"CR LF", "a\r\nb\r\nc\r\n", blocks, "2", "src.html"},
      {"lone CR", "a\rb\rc", blocks, "3", "src.html"},
      {"lone LF is part of a line", "a\nb\r\nc\n", "X\nX\r\n#\r\nY\n", "2", "src.html"},
      {"CR CR LF: an empty line", "a\r\r\nb", blocks, "2", "src.html"},
      {"0x1A ends source and templates", "a\r\nb\x1A\r\nc", "X\r\n#\x1AY\r\n#", "2", "src.html"},
      {"no final break, block last", "a\r\nb", blocks, "2", "src.html"},
      {"empty source", "", blocks, "1", "src.html"},
      {"empty templates file", "a\r\nb", "", "1", "src.html"},
      {"marker line ends a block", "a", "X\r\nsdfgsdfg+5445\r\nY\r\n#", "1", "src.html"},
      {"line out of range", "a\r\nb", blocks, "3", "src.html", {{"out1.html", "old page"}}},
      {"not a number", "a\r\nb", blocks, "1x", "src.html", {{"out1.html", "old page"}}},
      {"page 2 is the source", "a\r\nb", blocks, "2", "out2.html", {{"out2.html", "s1\r\ns2"}}},
      {"page 1 is the source", "a\r\nb", blocks, "2", "out1.html", {{"out1.html", "s1\r\ns2"}}},
      {"page folder in the way", "a\r\nb", blocks, "2", "src.html", {{"out2.html/", ""}}},
      {"large source", big, blocks, "45", "src.html"},
      {"blocks larger than the room made for them", big, largeBlocks, "45", "src.html"},
      {"lone CR breaks, each a byte more on the page", "a\rb\rc\r", largeBlocks, "2", "src.html"},
      {"page past the file-size limit", big, blocks, "45", "src.html", {}, nullptr, 70000},
      {"page past the file-size limit, short pages",
       "a\r\nb\r\nc",
       blocks,
       "2",
       "src.html",
       {},
       nullptr,
       7},
  };
  // The first read of each page's pass over the large source fails (a device's I/O
  // error, in the system's numbering), or returns 0 (the end of the file there), and so
  // does the first read of the run (the settings'): the same reads both ways, though the
  // two make a different number of reads of the source (whole pages read it whole).
  using platform::sys::Outcome;
  const int ioError = testing_support::SystemErrors().at(1).error;
  for (std::int64_t page = 0; page <= 4; ++page) {
    cases.push_back({"first read of the page fails",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtFirstReadOfPage(page, Outcome::Fail(ioError))});
    cases.push_back({"first read of the page returns 0",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtFirstReadOfPage(page, Outcome::Short(0))});
  }
  // The opens up to the first page's create are the same both ways.
  for (int n = 1; n <= 5; ++n) {
    cases.push_back({"open fails",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtNth(Call::Open, n, Outcome::Fail(ioError))});
  }

  TempDir dir;
  int number = 0;
  for (const WholePagesCase& c : cases) {
    std::string folder = dir.File(std::to_string(++number));
    SCOPED_TRACE(std::to_string(number) + ": " + c.name);
    if (c.fileSizeLimit != 0 && !testing_support::LimitFileSize(0)) {
      std::printf("%s: no file-size limit here\n", c.name);
      continue;
    }
    std::vector<std::string> perLine = RunLeaves(folder + "/line", c, engine::PageWrites::PerLine);
    std::vector<std::string> whole = RunLeaves(folder + "/whole", c, engine::PageWrites::WholePage);
    EXPECT_EQ(whole, perLine);
  }

  // Every read of a run of whole pages over the large source fails in turn, or returns 0:
  // in the settings, the count, a page. Each leaves what the line-by-line run leaves when
  // one of its reads does so (it makes more of them: a page's source takes two reads and
  // the one that finds the end), with the same message.
  for (const bool fails : {true, false}) {
    const Outcome outcome = fails ? Outcome::Fail(ioError) : Outcome::Short(0);
    std::vector<std::vector<std::string>> lineRunLeaves;
    for (int n = 1; n <= 24; ++n) {
      WholePagesCase c{"", big, blocks, "45", "src.html", {}, AtNth(Call::Read, n, outcome)};
      lineRunLeaves.push_back(
          RunLeaves(dir.File("line read " + std::to_string(n) + (fails ? " fails" : " returns 0")),
                    c, engine::PageWrites::PerLine));
    }
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE("read " + std::to_string(n) + (fails ? " fails" : " returns 0"));
      WholePagesCase c{"", big, blocks, "45", "src.html", {}, AtNth(Call::Read, n, outcome)};
      std::vector<std::string> whole =
          RunLeaves(dir.File("whole read " + std::to_string(n) + (fails ? " fails" : " returns 0")),
                    c, engine::PageWrites::WholePage);
      EXPECT_NE(std::find(lineRunLeaves.begin(), lineRunLeaves.end(), whole), lineRunLeaves.end())
          << "no read of the line-by-line run leaves " << ::testing::PrintToString(whole);
    }
  }
}

}  // namespace

// A stop asked while the run counts, before page 1, the source's lines or the templates
// file's blocks (for the progress) is seen at the count's next read: no read or open is
// made after it, the run stops as it does before page 1, with no page begun and nothing
// left open, both ways of writing.
TEST_F(RunTest, AStopDuringTheCountsEndsTheRunAtTheNextRead) {
  using platform::sys::Call;
  Settings("#");
  // Several reads each: a count of either file crosses more than one bufferful (the
  // source is longer than whole pages read at once, 4 MiB).
  std::string source, templates;
  for (int k = 0; k < 300000; ++k) source += "source line " + std::to_string(k) + "\r\n";
  for (int k = 0; k < 20000; ++k) templates += "block " + std::to_string(k) + "\r\n#\r\n";
  WriteBytes("src.html", source);
  WriteBytes("tpl.kvz", templates);
  struct Case {
    const char* name;
    int countOpen;  // the open of the count: the settings, the run's templates, then these
    engine::PageWrites writes;
  };
  const std::vector<Case> cases = {
      {"counting the source's lines", 3, engine::PageWrites::PerLine},
      {"counting the templates file's blocks", 4, engine::PageWrites::PerLine},
      {"counting the source's lines, whole pages", 3, engine::PageWrites::WholePage},
      {"counting the templates file's blocks, whole pages", 4, engine::PageWrites::WholePage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{false};
    int callsAfterStop = 0;
    platform::sys::SetFaultHook([&, opens = 0, reads = 0](Call call) mutable {
      if (stop) {
        if (call != Call::Close) ++callsAfterStop;
      } else if (call == Call::Open) {
        ++opens;
      } else if (call == Call::Read && opens == c.countOpen && ++reads == 2) {
        stop = true;  // as the count's second read is made
      }
      return platform::sys::Outcome::Happen();
    });
    engine::RunOptions options;
    options.writes = c.writes;
    options.stop = &stop;
    std::int64_t pagesBegun = 0;
    options.progress = [&pagesBegun](std::int64_t, std::int64_t) { ++pagesBegun; };
    const std::string page = RunUntilStopped(options);
    platform::sys::SetFaultHook(nullptr);
    EXPECT_TRUE(stop) << "the stop was asked";
    EXPECT_EQ(page, "") << "stopped with no page incomplete";
    EXPECT_EQ(callsAfterStop, 0) << "calls made after the stop";
    EXPECT_EQ(pagesBegun, 0);
    EXPECT_FALSE(Exists("out1.html"));
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

// Every break of the source comes out as CR LF, wherever it stands among lines that go
// on the page as they stand (CR LF ones) and lines that do not (a CR alone, a last line
// with no break, a 0x1A that ends the file), both ways of writing; CurLine is the line
// read last when the run ends.
TEST_F(RunTest, EveryBreakOfTheSourceComesOutAsCrLf) {
  Settings("#");
  WriteBytes("tpl.kvz", "X\r\n#\r\n");
  struct Case {
    const char* name;
    std::string source;
    std::string line;
    std::string page;
    std::string curLine;
  };
  const std::vector<Case> cases = {
      {"CR alone between CR LF lines", "a\r\nb\rc\r\nd\re", "1", "X\r\na\r\nb\r\nc\r\nd\r\ne\r\n",
       "e"},
      {"CR alone first, block after it", "a\rb\r\nc\r", "2", "a\r\nX\r\nb\r\nc\r\n", "c"},
      {"a lone LF is a byte of its line", "a\nb\r\nc\n\r\nd\r\n", "3", "a\nb\r\nc\n\r\nX\r\nd\r\n",
       "d"},
      {"CR CR is an empty line", "a\r\r\nb\r\n", "3", "a\r\n\r\nX\r\nb\r\n", "b"},
      {"0x1A ends the file",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       "2", "a\r\nX\r\nb\r\n", "b"},
      {"an empty source: the block alone, to its end line", "", "1", "X\r\n", "#"},
  };
  for (const auto writes : {engine::PageWrites::PerLine, engine::PageWrites::WholePage}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (writes == engine::PageWrites::WholePage ? ", whole pages" : ", line by line"));
      WriteBytes("src.html", c.source);
      engine::RunOptions options;
      options.writes = writes;
      EXPECT_EQ(Run("src.html", c.line, "out", options), "");
      EXPECT_EQ(Visible(ReadBytes("out1.html")), Visible(c.page));
      EXPECT_EQ(Visible(engine::CurLine), Visible(c.curLine));
    }
  }
}

// The sharing rule holds on every line of a page: the page opened for reading in the
// middle of a run (here after the run's third line) is refused the next line, line by line, with
// the lines before on disk; with whole pages, open for writing from its create to its end, the page
// refuses that open itself.
TEST_F(RunTest, AnOpenOfThePageDuringTheRunIsRefusedAsTheSharingRuleSays) {
  using platform::sys::Call;
  Settings("#");
  WriteBytes("src.html", "a\r\nb\r\nc\r\nd\r\ne\r\n");
  WriteBytes("tpl.kvz", "X\r\n#\r\n");
  struct Case {
    const char* name;
    engine::PageWrites writes;
    std::string box;
    std::string openedPage;  // what the open in the middle of the page met
    std::string page;
  };
  const std::vector<Case> cases = {
      {"line by line", engine::PageWrites::PerLine, "I/O error 32.", "", "a\r\nX\r\nb\r\n"},
      {"whole pages", engine::PageWrites::WholePage, "", "I/O error 32.",
       "a\r\nX\r\nb\r\nc\r\nd\r\ne\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("out1.html");
    platform::OsFile reader;
    std::string opened = "(not opened)";
    bool inHook = false;
    platform::sys::SetFaultHook([&, writes = 0, opens = 0, done = false](Call call) mutable {
      if (inHook) return platform::sys::Outcome::Happen();
      // Line by line, as the fourth line's open is asked for, after the third line's
      // close; with whole pages, at the first read after the page's create (the run's fifth
      // open, or its sixth where the lock has a handle of its own).
      if (call == Call::Write) ++writes;
      if (call == Call::Open) ++opens;
      const bool now = c.writes == engine::PageWrites::PerLine
                           ? call == Call::Open && writes == 3 && !done
                           : call == Call::Read && opens >= 5 && !done;
      if (now) {
        done = true;
        inHook = true;
        opened = BoxTextOf([&] { reader.Open("out1.html", platform::Access::Read); });
        inHook = false;
      }
      return platform::sys::Outcome::Happen();
    });
    engine::RunOptions options;
    options.writes = c.writes;
    const std::string box = Run("src.html", "2", "out", options);
    platform::sys::SetFaultHook(nullptr);
    reader.CloseQuietly();
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(opened, c.openedPage);
    EXPECT_EQ(Visible(ReadBytes("out1.html")), Visible(c.page));
    EXPECT_EQ(platform::OpenFileCount(), 0u);
  }
}

}  // namespace run_test
