// The line model of text files: how bytes split into lines, where a file ends, what the
// read operations return at the end, and what is written.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/testing.h"
#include "tests/fuzz/line_model.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace {

using platform::LineEnds;
using platform::TextFile;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

using namespace std::string_literals;

// Buffer sizes at which every line and break of the cases below straddles a refill.
const std::size_t kBufferSizes[] = {1, 2, 3, 5, TextFile::kDefaultBufferSize};

// Reads the whole file the way the program does: NextLine until AtFileEnd.
// The lines of PATH read through FILE, bound to it and opened (and left open).
std::vector<std::string> LinesThrough(TextFile& file, const std::string& path) {
  file.Bind(path);
  file.OpenForRead();
  std::vector<std::string> lines;
  std::string line;
  while (!file.AtFileEnd()) {
    file.NextLine(line);
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> ReadLines(const std::string& path, std::size_t bufferSize,
                                   LineEnds lineEnds = LineEnds::Cr) {
  TextFile file(bufferSize);
  file.SetLineEnds(lineEnds);
  std::vector<std::string> lines = LinesThrough(file, path);
  file.CloseText();
  return lines;
}

struct LinesCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextFileRead, SplitsLinesAtCrAndCrLfOnly) {
  const LinesCase cases[] = {
      {"empty file", "", {}},
      {"one line, no final break", "abc", {"abc"}},
      {"CR LF ends a line", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone ends a line", "a\rb\r", {"a", "b"}},
      {"missing final break", "a\r\nb", {"a", "b"}},
      {"LF alone is an ordinary byte", "a\nb\nc\r\n", {"a\nb\nc"}},
      {"CR CR LF is two breaks", "a\r\r\nb", {"a", "", "b"}},
      {"LF CR: the LF belongs to the line", "a\n\rb", {"a\n", "b"}},
      {"two final breaks give an empty last line", "a\r\n\r\n", {"a", ""}},
      {"CR LF LF: second LF starts the next line", "a\r\n\nb", {"a", "\nb"}},
      {"0x1A ends the file", "a\r\nb\x1A\r\nhidden\r\n", {"a", "b"}},
      {"0x1A at the start",
       "\x1A"
       "abc",
       {}},
      {"0x1A right after a break",
       "a\r\n\x1A"
       "b",
       {"a"}},
      {"0x1A right after a CR", "a\r\x1A\n", {"a"}},
      {"zero bytes pass through", "a\0b\r\n\0"s, {"a\0b"s, "\0"s}},
      {"high bytes pass through", "\xC0\xFF\xE9\r\n", {"\xC0\xFF\xE9"}},
  };
  TempDir dir;
  for (const LinesCase& c : cases) {
    WriteBytes(dir.File("in"), c.bytes);
    for (std::size_t size : kBufferSizes) {
      EXPECT_EQ(ReadLines(dir.File("in"), size), c.lines)
          << c.name << ", buffer " << size << ", bytes " << Visible(c.bytes);
    }
  }
}

TEST(TextFileRead, WithLfLinesALoneLfEndsALineToo) {
  const LinesCase cases[] = {
      {"LF ends a line", "a\nb\nc", {"a", "b", "c"}},
      {"a final LF adds no empty line", "a\nb\n", {"a", "b"}},
      {"a file of one LF", "\n", {""}},
      {"CR LF is still one break", "a\r\nb\r\n", {"a", "b"}},
      {"CR alone still ends a line", "a\rb", {"a", "b"}},
      {"mixed breaks", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"LF LF: an empty line between", "a\n\nb", {"a", "", "b"}},
      {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF is two breaks", "a\r\r\nb", {"a", "", "b"}},
      {"0x1A still ends the file", "a\nb\x1A\nhidden\n", {"a", "b"}},
      {"0x1A right after a LF",
       "a\n\x1A"
       "b\n",
       {"a"}},
      {"zero bytes pass through", "a\0b\n\0"s, {"a\0b"s, "\0"s}},
  };
  TempDir dir;
  for (const LinesCase& c : cases) {
    WriteBytes(dir.File("in"), c.bytes);
    for (std::size_t size : kBufferSizes) {
      EXPECT_EQ(ReadLines(dir.File("in"), size, LineEnds::CrOrLf), c.lines)
          << c.name << ", buffer " << size << ", bytes " << Visible(c.bytes);
    }
  }
}

// Whether what was read holds a LF and no CR, after reading to the end either way, and
// after the handle is closed; bytes past a 0x1A do not count, and a new open starts over.
TEST(TextFileRead, TellsWhetherWhatWasReadHeldLfAndNoCr) {
  const struct {
    const char* name;
    std::string bytes;
    bool lfWithoutCr;
  } cases[] = {
      {"empty file", "", false},
      {"no break at all", "abc", false},
      {"LF line ends", "a\nb\n", true},
      {"CR LF line ends", "a\r\nb\r\n", false},
      {"CR line ends", "a\rb", false},
      {"a CR after many LF", "a\nb\nc\nd\r", false},
      {"a CR past the 0x1A is never read", "a\nb\x1A\r\n", true},
      {"a LF past the 0x1A is never read", "ab\x1A\n", false},
  };
  TempDir dir;
  WriteBytes(dir.File("crlf"), "x\r\n");
  for (const auto& c : cases) {
    WriteBytes(dir.File("in"), c.bytes);
    for (LineEnds lineEnds : {LineEnds::Cr, LineEnds::CrOrLf}) {
      for (std::size_t size : kBufferSizes) {
        TextFile file(size);
        file.SetLineEnds(lineEnds);
        file.Bind(dir.File("crlf"));
        file.OpenForRead();
        (void)file.AtFileEnd();
        file.Bind(dir.File("in"));
        file.OpenForRead();
        std::string line;
        while (!file.AtFileEnd()) file.NextLine(line);
        file.CloseText();
        EXPECT_EQ(file.LfWithoutCr(), c.lfWithoutCr)
            << c.name << ", buffer " << size << (lineEnds == LineEnds::Cr ? "" : ", LF lines");
      }
    }
  }
}

// Every read operation, in random order, on random files of the bytes that matter,
// against the model of the line rules, either way lines may end.
TEST(TextFileRead, AgreesWithTheLineModelOnRandomFiles) {
  TempDir dir;
  std::mt19937 random(20261224);
  const std::string alphabet = "ab\r\n\r\n\x1A"s + '\0';
  const char* const names[] = {"TakeLine",  "SkipToNextLine", "NextLine",
                               "TakeByte",  "AtFileEnd",      "OpenForRead again",
                               "SkipLines", "PassWholeLines", "EachWholeLine"};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 24, ' ');
    for (char& b : bytes) b = alphabet[random() % alphabet.size()];
    const bool lfLines = random() % 2 == 1;
    const std::size_t size = kBufferSizes[random() % std::size(kBufferSizes)];
    WriteBytes(dir.File("in"), bytes);

    TextFile file(size);
    file.SetLineEnds(lfLines ? LineEnds::CrOrLf : LineEnds::Cr);
    file.Bind(dir.File("in"));
    file.OpenForRead();
    model::LineModel expected(bytes, lfLines);
    std::string done;  // the operations so far, for the failure message
    std::string line;
    std::string lastPassed;  // the last line passed whole since the open
    for (int step = 0; step < 30; ++step) {
      const int operation = int(random() % std::size(names));
      done += std::string(names[operation]) + "; ";
      std::string real, model;
      switch (operation) {
        case 0:
          file.TakeLine(line);
          real = line;
          model = expected.TakeLine();
          break;
        case 1: {
          // It passes as many bytes as TakeLine would have taken.
          real = std::to_string(file.SkipToNextLine());
          model::LineModel taken = expected;
          model = std::to_string(taken.TakeLine().size());
          expected.SkipToNextLine();
          break;
        }
        case 2:
          file.NextLine(line);
          real = line;
          model = expected.NextLine();
          break;
        case 3:
          real = std::string(1, file.TakeByte());
          model = std::string(1, expected.TakeByte());
          break;
        case 4:
          real = file.AtFileEnd() ? "end" : "more";
          model = expected.AtFileEnd() ? "end" : "more";
          break;
        case 5:
          file.OpenForRead();
          expected.Restart();
          lastPassed.clear();
          break;
        case 6: {
          // Every line left, and their bytes, as NextLine would have read them.
          std::uint64_t bytes = 0;
          const std::int64_t skipped = file.SkipLines(bytes);
          real = std::to_string(skipped) + " lines, " + std::to_string(bytes);
          std::size_t lines = 0, modelBytes = 0;
          for (; !expected.AtFileEnd(); ++lines) modelBytes += expected.NextLine().size();
          model = std::to_string(lines) + " lines, " + std::to_string(modelBytes);
          break;
        }
        case 7:
        case 8: {
          // Lines passed whole, at once or one at a time until more() says no: each the
          // model's next line and CR LF; the last of them is LastLine.
          const std::int64_t most = 1 + std::int64_t(random() % 3);
          const std::int64_t until = 1 + std::int64_t(random() % 3);
          std::string_view lines;
          std::string each;
          std::int64_t passed = 0;
          std::int64_t given = 0;
          if (operation == 7) {
            passed = file.PassWholeLines(most, lines);
            given = passed;
          } else {
            passed = file.EachWholeLine(
                most,
                [&each, &given](std::string_view one) {
                  each += one;
                  ++given;
                },
                [&given, until] { return given < until; });
            lines = each;
          }
          const std::int64_t bound = operation == 7 ? most : std::min(most, until);
          if (passed != given || passed > bound) {
            real = "passed " + std::to_string(passed) + " of at most " + std::to_string(bound) +
                   ", given " + std::to_string(given) + "; ";
          }
          for (std::int64_t k = 0; k < passed; ++k) {
            lastPassed = expected.NextLine();
            model += lastPassed + "\r\n";
          }
          real += std::string(lines);
          real += "| last " + std::string(file.LastLine());
          model += "| last " + lastPassed;
          break;
        }
      }
      ASSERT_EQ(Visible(real), Visible(model))
          << "bytes " << Visible(bytes) << ", buffer " << size << (lfLines ? ", LF lines" : "")
          << ", after " << done;
    }
    while (!file.AtFileEnd()) file.NextLine(line);
    ASSERT_EQ(file.LfWithoutCr(), expected.LfWithoutCr()) << "bytes " << Visible(bytes);
    file.CloseText();
  }
}

TEST(TextFileRead, TakeByteReturnsCrAloneAndEofByteAtTheEnd) {
  const struct {
    const char* name;
    std::string bytes;
    std::string taken;  // what TakeByte returns, call after call
  } cases[] = {
      {"empty file", "", "\x1A\x1A"},
      {"break is CR then LF", "a\r\nb", "a\r\nb\x1A\x1A"},
      {"stops at 0x1A", "x\x1Ay", "x\x1A\x1A"},
      {"zero byte", "\0"s, "\0\x1A"s},
  };
  TempDir dir;
  for (const auto& c : cases) {
    WriteBytes(dir.File("in"), c.bytes);
    for (std::size_t size : kBufferSizes) {
      TextFile file(size);
      file.Bind(dir.File("in"));
      file.OpenForRead();
      std::string taken;
      for (std::size_t k = 0; k < c.taken.size(); ++k) taken += file.TakeByte();
      EXPECT_EQ(taken, c.taken) << c.name << ", buffer " << size;
      EXPECT_TRUE(file.AtFileEnd()) << c.name;
      file.CloseText();
    }
  }
}

TEST(TextFileRead, TakeLineLeavesTheBreakAndSkipToNextLineStopsAtTheEnd) {
  TempDir dir;
  WriteBytes(dir.File("in"), "first\r\nsecond\x1Alater");
  TextFile file(2);
  file.Bind(dir.File("in"));
  file.OpenForRead();
  std::string line;
  file.TakeLine(line);
  EXPECT_EQ(line, "first");
  file.TakeLine(line);
  EXPECT_EQ(line, "") << "the position stays at the CR";
  file.SkipToNextLine();
  EXPECT_EQ(file.TakeByte(), 's');
  file.SkipToNextLine();
  EXPECT_TRUE(file.AtFileEnd()) << "skipping stops at the 0x1A";
  for (int k = 0; k < 3; ++k) {
    line = "stale";
    file.NextLine(line);
    EXPECT_EQ(line, "") << "NextLine at the end, call " << k;
  }
  EXPECT_EQ(file.TakeByte(), '\x1A');
  file.CloseText();
}

TEST(TextFileRead, OpenForReadOnAnOpenHandleStartsAgain) {
  TempDir dir;
  WriteBytes(dir.File("in"), "one\r\ntwo\r\n");
  TextFile file;
  file.Bind(dir.File("in"));
  file.OpenForRead();
  std::string line;
  file.NextLine(line);
  file.NextLine(line);
  EXPECT_TRUE(file.AtFileEnd());
  file.OpenForRead();
  file.NextLine(line);
  EXPECT_EQ(line, "one");
  file.CloseText();
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// What a handle tells of its reading (a 0x1A met, a read the stop kept from being made) is
// of the open it read since: the next open, of another file or of the same one, starts
// with neither, by bufferfuls or whole. The run reads the source's count from them, and a
// count told of an earlier file's 0x1A or stop would take its source for another.
TEST(TextFileRead, EachOpenStartsWithNoEndByteMetAndNoStop) {
  TempDir dir;
  WriteBytes(dir.File("ended"),
             "a\r\nb\x1A"
             "c\r\n");
  WriteBytes(dir.File("plain"), "a\r\nb\r\n");
  const std::vector<std::string> plain = {"a", "b"};
  for (std::size_t most : {std::size_t{0}, std::size_t{1} << 20}) {
    SCOPED_TRACE(most == 0 ? "read by bufferfuls" : "read whole");
    std::atomic<bool> stop{false};
    TextFile file(2);
    file.ReadWholeFiles(most);
    file.StopReadsWhen(&stop);
    auto read = [&file](const std::string& name) { return LinesThrough(file, name); };
    EXPECT_EQ(read(dir.File("ended")), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(file.MetEndOfFileByte());
    EXPECT_EQ(read(dir.File("plain")), plain);
    EXPECT_FALSE(file.MetEndOfFileByte()) << "another file";
    read(dir.File("ended"));
    file.OpenForRead();
    EXPECT_FALSE(file.MetEndOfFileByte()) << "the same file opened again";
    stop = true;
    EXPECT_EQ(read(dir.File("plain")), std::vector<std::string>{});
    EXPECT_TRUE(file.Stopped());
    stop = false;
    EXPECT_EQ(read(dir.File("plain")), plain);
    EXPECT_FALSE(file.Stopped());
    file.CloseText();
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(TextFileWrite, WritesBytesUnchangedWithCrLfAfterEachLine) {
  TempDir dir;
  for (std::size_t size : kBufferSizes) {
    TextFile file(size);
    file.Bind(dir.File("out"));
    file.CreateFresh();
    file.PutText("");
    file.PutLine("");
    file.PutLine("lf\nkept");
    file.PutText("\0\t\xFF"s);
    file.PutText("end");
    file.CloseText();
    EXPECT_EQ(Visible(ReadBytes(dir.File("out"))), Visible("\r\nlf\nkept\r\n\0\t\xFF"
                                                           "end"s))
        << "buffer " << size;
  }
}

TEST(TextFileWrite, CreateFreshTruncatesAndOpenForAppendAddsAtTheEnd) {
  TempDir dir;
  WriteBytes(dir.File("out"), "old contents\r\n");
  TextFile file;
  file.Bind(dir.File("out"));
  file.CreateFresh();
  file.CloseText();
  EXPECT_EQ(ReadBytes(dir.File("out")), "");
  for (const char* text : {"a", "b"}) {
    file.OpenForAppend();
    file.PutLine(text);
    file.CloseText();
  }
  EXPECT_EQ(ReadBytes(dir.File("out")), "a\r\nb\r\n");
  // Bound to another name, the handle appends to that file, by each way of appending, and
  // never again to the file it wrote last.
  WriteBytes(dir.File("other"), "x\r\n");
  file.Bind(dir.File("other"));
  file.OpenForAppend();
  file.PutLine("c");
  file.CloseText();
  file.Bind(dir.File("out"));
  file.Bind(dir.File("other"));
  file.OpenPutClose("d");
  EXPECT_EQ(ReadBytes(dir.File("out")), "a\r\nb\r\n");
  EXPECT_EQ(ReadBytes(dir.File("other")), "x\r\nc\r\nd\r\n");
}

// OpenPutClose is OpenForAppend, PutLine and CloseText made at once: the same system calls in
// the same order, the same bytes on disk, and under a fault at any one of those calls the
// same failure, the same file, and nothing left open.
TEST(TextFileWrite, OpenPutCloseIsItsThreeStepsInOneCall) {
  using platform::sys::Outcome;
  enum class Before { Created, Bound, Reading };
  const struct {
    const char* name;
    std::size_t bufferSize;
    Before before;  // what the handle did last before the lines
    std::vector<std::string> lines;
  } cases[] = {
      {"short lines", TextFile::kDefaultBufferSize, Before::Created, {"a", "", "<p>line</p>"}},
      {"a line that fills the buffer with its break", 8, Before::Created, {"123456", "x"}},
      {"a line one byte too long for the buffer", 8, Before::Created, {"1234567", "x"}},
      {"a line longer than the buffer", 8, Before::Created, {"1234567890", "x"}},
      {"the first lines after a bind", TextFile::kDefaultBufferSize, Before::Bound, {"a", "b"}},
      {"lines while the handle reads the file",
       TextFile::kDefaultBufferSize,
       Before::Reading,
       {"a", "b"}},
  };
  struct Outcomes {
    std::vector<platform::sys::Call> calls;
    int code = 0;  // of the line that failed, 0 when none did
    std::string bytes;
    std::size_t open = 0;
  };
  TempDir dir;
  for (const auto& c : cases) {
    // Each way of appending, with call number at (from 1; 0 for none) answered by outcome.
    auto append = [&](bool inOneCall, std::size_t at, Outcome outcome) {
      const std::string name = dir.File(inOneCall ? "one call" : "three steps");
      WriteBytes(name, "old\r\n");
      TextFile file(c.bufferSize);
      file.Bind(name);
      if (c.before == Before::Created) {
        file.CreateFresh();
        file.CloseText();
      } else if (c.before == Before::Reading) {
        file.OpenForRead();
      }
      Outcomes result;
      {
        testing_support::FaultPlan plan(at, outcome);
        try {
          for (const std::string& line : c.lines) {
            if (inOneCall) {
              file.OpenPutClose(line);
            } else {
              file.OpenForAppend();
              file.PutLine(line);
              file.CloseText();
            }
          }
        } catch (const platform::InOutError& error) {
          result.code = error.Code();
          file.CloseQuietly();
        }
        result.calls = plan.Calls();
      }
      result.bytes = ReadBytes(name);
      result.open = platform::OpenFileCount();
      return result;
    };
    const std::size_t calls = append(false, 0, Outcome::Happen()).calls.size();
    for (std::size_t at = 0; at <= calls; ++at) {
      for (Outcome outcome : {Outcome::Fail(EIO), Outcome::Short(1)}) {
        const Outcomes steps = append(false, at, outcome);
        const Outcomes oneCall = append(true, at, outcome);
        const std::string where = std::string(c.name) + ", call " + std::to_string(at) +
                                  (outcome.kind == Outcome::Kind::Fail ? " fails" : " is short");
        EXPECT_EQ(oneCall.calls, steps.calls) << where;
        EXPECT_EQ(oneCall.code, steps.code) << where;
        EXPECT_EQ(Visible(oneCall.bytes), Visible(steps.bytes)) << where;
        EXPECT_EQ(oneCall.open, 0u) << where;
      }
    }
  }
}

// A page appended line by line is the file found when it was created, and the sharing
// rules hold for it all the same: while another name of it is open, a line is refused with
// 32, and once that name is closed the next line goes on. Other files opened and closed
// meanwhile take the places the page's file had in the table of open files, and one held
// open in such a place is not taken for the page: the next line goes on, counted as the
// page's.
TEST(TextFileWrite, OpenPutCloseIsRefusedWhileAnotherNameOfTheFileIsOpen) {
  TempDir dir;
  const std::string page = dir.File("page.html");
  for (const char* other : {"a", "b", "c"}) WriteBytes(dir.File(other), other);
  TextFile out;
  out.Bind(page);
  out.CreateFresh();
  out.CloseText();
  out.OpenPutClose("one");
  for (const char* other : {"a", "b", "c"}) {
    TextFile meanwhile;
    meanwhile.Bind(dir.File(other));
    meanwhile.OpenForRead();
  }
  {
    TextFile reader;
    reader.Bind(dir.Path() + "/./page.html");
    reader.OpenForRead();
    try {
      out.OpenPutClose("refused");
      ADD_FAILURE() << "a line appended while the page is open for reading";
    } catch (const platform::InOutError& error) {
      EXPECT_EQ(error.Code(), 32);
    }
    reader.CloseText();
  }
  out.OpenPutClose("two");
  {
    TextFile held;
    held.Bind(dir.File("a"));
    held.OpenForRead();
    out.OpenPutClose("three");
    EXPECT_EQ(platform::OpenFileCount(), 1u);
    held.CloseText();
  }
  EXPECT_EQ(ReadBytes(page), "one\r\ntwo\r\nthree\r\n");
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(TextFileLongLine, FiftyMegabyteLineIsReadAndWrittenWhole) {
  TempDir dir;
  std::string line(50 * 1024 * 1024, 'x');
  line[12345] = '\n';  // an ordinary byte, not a break
  TextFile out;
  out.Bind(dir.File("long"));
  out.CreateFresh();
  out.PutLine(line);
  out.PutLine("after");
  out.CloseText();

  TextFile in;
  in.Bind(dir.File("long"));
  in.OpenForRead();
  std::string read;
  in.NextLine(read);
  EXPECT_EQ(read.size(), line.size());
  EXPECT_TRUE(read == line);
  in.NextLine(read);
  EXPECT_EQ(read, "after");
  EXPECT_TRUE(in.AtFileEnd());
  in.CloseText();
}

// A read that fails consumes nothing: reading on goes on from the same byte, and never
// offers the bytes of the previous buffer again.
TEST(TextFileRead, AFailedReadLeavesNoOldBytesBehind) {
  TempDir dir;
  WriteBytes(dir.File("in"), "abcd");
  TextFile file(2);
  file.Bind(dir.File("in"));
  file.OpenForRead();
  EXPECT_EQ(file.TakeByte(), 'a');
  EXPECT_EQ(file.TakeByte(), 'b');
  platform::sys::SetFaultHook([](platform::sys::Call call) {
    using platform::sys::Outcome;
    return call == platform::sys::Call::Read ? Outcome::Fail(EIO) : Outcome::Happen();
  });
  EXPECT_THROW(file.TakeByte(), platform::InOutError);
  platform::sys::SetFaultHook(nullptr);
  EXPECT_EQ(file.TakeByte(), 'c');
  EXPECT_EQ(file.TakeByte(), 'd');
  EXPECT_TRUE(file.AtFileEnd());
  file.CloseText();
}

// Misuse of a handle's state gives the handle-state codes.
TEST(TextFileState, OperationsInTheWrongStateFailWithTheirCodes) {
  TempDir dir;
  WriteBytes(dir.File("in"), "x");
  enum class State { Closed, Reading, Writing };
  const struct {
    const char* name;
    State state;
    void (*operation)(TextFile&);
    int code;
  } cases[] = {
      {"close a closed handle", State::Closed, [](TextFile& f) { f.CloseText(); }, 103},
      {"write a closed handle", State::Closed, [](TextFile& f) { f.PutText("a"); }, 103},
      {"write a line to a closed handle", State::Closed, [](TextFile& f) { f.PutLine("a"); }, 103},
      {"read a closed handle", State::Closed,
       [](TextFile& f) {
         std::string s;
         f.TakeLine(s);
       },
       104},
      {"end test on a closed handle", State::Closed, [](TextFile& f) { (void)f.AtFileEnd(); }, 104},
      {"read a handle open for writing", State::Writing, [](TextFile& f) { (void)f.TakeByte(); },
       104},
      {"skip on a handle open for writing", State::Writing, [](TextFile& f) { f.SkipToNextLine(); },
       104},
      {"write a handle open for reading", State::Reading, [](TextFile& f) { f.PutLine("a"); }, 105},
  };
  for (const auto& c : cases) {
    TextFile file;
    if (c.state == State::Reading) {
      file.Bind(dir.File("in"));
      file.OpenForRead();
    } else if (c.state == State::Writing) {
      file.Bind(dir.File("out"));
      file.CreateFresh();
    }
    try {
      c.operation(file);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const platform::InOutError& error) {
      EXPECT_EQ(error.Code(), c.code) << c.name;
      EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(c.code)) << c.name;
    }
  }
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A windowed program has no standard streams: the empty name opens, and the first read
// from it fails.
TEST(TextFileEmptyName, OpensAndFailsAtTheFirstReadWithInvalidHandle) {
  TempDir dir;
  testing_support::CurrentDir inside(dir.Path());
  TextFile file;
  file.Bind("");
  file.OpenForRead();
  try {
    (void)file.AtFileEnd();
    ADD_FAILURE() << "reading the absent standard input succeeded";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(std::string(error.what()), "I/O error 6");
  }
  file.CloseText();

  file.CreateFresh();
  file.PutLine("lost");
  EXPECT_THROW(file.CloseText(), platform::InOutError);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is created under the empty name";
  EXPECT_FALSE(file.IsOpen());
}

#if !defined(_WIN32)
// Whole reads (TextFile::ReadWholeFiles), and the bytes they keep from one open to the next.

// Reads the file at path whole with the handle, and counts the reads it makes.
struct WholeRead {
  std::vector<std::string> lines;
  int reads = 0;
  bool whole = false;  // HoldsWholeFile once the lines were read
};
WholeRead ReadWholeCounting(TextFile& file, const std::string& path,
                            const platform::sys::FaultHook& answer = nullptr) {
  WholeRead read;
  platform::sys::SetFaultHook([&](platform::sys::Call call) {
    if (call == platform::sys::Call::Read) ++read.reads;
    return answer ? answer(call) : platform::sys::Outcome::Happen();
  });
  file.Bind(path);
  file.OpenForRead();
  std::string line;
  while (!file.AtFileEnd()) {
    file.NextLine(line);
    read.lines.push_back(line);
  }
  read.whole = file.HoldsWholeFile();
  file.CloseText();
  platform::sys::SetFaultHook(nullptr);
  return read;
}

// A file read whole gives the lines that reading it by bufferfuls gives, in the one read
// that asks for a byte more than its length; a read that stops short is not its end,
// one that comes back with the byte more means the file grew, and it is read on to its
// end; a file longer than whole reads take is read by bufferfuls.
TEST(TextFileWholeRead, ReadsTheFileInOneReadSizedFromItsLength) {
  using platform::sys::Call;
  using platform::sys::Outcome;
  const std::string lines = "a\r\nb\rc\n\r\n\r\nlast line";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t most;                     // ReadWholeFiles
    std::function<Outcome(Call)> answer;  // nullptr: every call happens
    std::string grown;                    // appended after the open, before the first read
    int reads;
    bool whole;
  };
  const auto oneByte = [](Call call) {
    return call == Call::Read ? Outcome::Short(1) : Outcome::Happen();
  };
  const std::vector<Case> cases = {
      {"lines of every kind", lines, 1 << 20, nullptr, "", 1, true},
      {"0x1A, bytes after it",
       "a\r\nb\x1A"
       "c\r\n",
       1 << 20, nullptr, "", 1, true},
      {"empty file", "", 1 << 20, nullptr, "", 1, true},
      {"longer than the bufferful", std::string(100000, 'x') + "\r\ny", 1 << 20, nullptr, "", 1,
       true},
      {"each read gives 1 byte", lines, 1 << 20, oneByte, "", int(lines.size()), true},
      {"length the most whole reads take", lines, lines.size(), nullptr, "", 1, true},
      {"longer than whole reads take", lines, lines.size() - 1, nullptr, "", 2, false},
      {"grown after the open", lines, 1 << 20, nullptr, "\r\nmore\r\n", 2, true},
      {"longer than the bufferful, grown after the open past the byte more",
       std::string(100000, 'x'), 1 << 20, nullptr, "\r\nmore\r\n", 3, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(dir.File("in"), c.bytes + c.grown);
    const std::vector<std::string> expected = ReadLines(dir.File("in"), 7);
    WriteBytes(dir.File("in"), c.bytes);
    TextFile file;
    file.ReadWholeFiles(c.most);
    WholeRead read;
    if (c.grown.empty()) {
      read = ReadWholeCounting(file, dir.File("in"), c.answer);
    } else {
      // Grown between the open and its first read.
      platform::sys::SetFaultHook([&, grown = false](Call call) mutable {
        if (call == Call::Read) {
          ++read.reads;
          if (!grown) WriteBytes(dir.File("in"), c.bytes + c.grown);
          grown = true;
        }
        return Outcome::Happen();
      });
      file.Bind(dir.File("in"));
      file.OpenForRead();
      std::string line;
      while (!file.AtFileEnd()) {
        file.NextLine(line);
        read.lines.push_back(line);
      }
      read.whole = file.HoldsWholeFile();
      file.CloseText();
      platform::sys::SetFaultHook(nullptr);
    }
    EXPECT_EQ(read.lines, expected);
    EXPECT_EQ(read.reads, c.reads);
    EXPECT_EQ(read.whole, c.whole);
  }
}

// The file system of the tests' folders stamps change times by this machine's clock on
// a block device: the kept bytes' rule applies there.
bool KeepsBytesIn(const TempDir& dir) {
  struct stat info {};
  return ::stat(dir.Path().c_str(), &info) == 0 && major(info.st_dev) != 0;
}

// The bytes of a whole read are taken again by the next open only while the file's
// stamp shows it unchanged: every change of it, of the same length and with its time of
// last change set back, is read afresh; and only once the file's stamp is older than the
// clock by the margin, so that a change after the read cannot keep the stamp.
TEST(TextFileWholeRead, KeepsTheBytesForTheNextOpenOnlyWhileTheFileIsUnchanged) {
  TempDir dir;
  if (!KeepsBytesIn(dir))
    GTEST_SKIP() << "the tests' file system stamps no changes this machine's clock shows";
  const std::string path = dir.File("in");
  const std::string before = "one\r\ntwo\r\n";
  const std::string after = "One\r\nTwo\r\n";  // the same length
  // The file's time of last change set back to what it was, in nanoseconds.
  auto modifiedSetBack = [&path](const struct stat& old) {
    struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  struct Change {
    const char* name;
    std::function<void()> make;
  };
  const std::vector<Change> changes = {
      {"rewritten in place through the file layer, its time set back",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat(path.c_str(), &old), 0);
         TextFile writer;
         writer.Bind(path);
         writer.CreateFresh();
         writer.PutText(after);
         writer.CloseText();
         modifiedSetBack(old);
       }},
      {"written over in place, its time set back",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat(path.c_str(), &old), 0);
         int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, after.data(), after.size(), 0), ssize_t(after.size()));
         ::close(fd);
         modifiedSetBack(old);
       }},
      {"replaced by another file, its time set as the old one's",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat(path.c_str(), &old), 0);
         WriteBytes(path + ".new", after);
         struct timespec times[2] = {old.st_atim, old.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, (path + ".new").c_str(), times, 0), 0);
         ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
       }},
      {"written anew at once", [&] { WriteBytes(path, after); }},
  };
  // The least margin: the clock past the stamp.
  std::optional<testing_support::ChangeStampMarginHeld> margin(std::in_place, 1);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    WriteBytes(path, before);
    ASSERT_TRUE(testing_support::ChangeStampMarginHeld::WaitUntilOlder(path));
    TextFile file;
    file.ReadWholeFiles(1 << 20);
    EXPECT_EQ(ReadWholeCounting(file, path).reads, 1);
    WholeRead again = ReadWholeCounting(file, path);
    EXPECT_EQ(again.reads, 0) << "the unchanged file is read again";
    EXPECT_EQ(again.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(again.whole);
    change.make();
    WholeRead changed = ReadWholeCounting(file, path);
    EXPECT_EQ(changed.reads, 1);
    EXPECT_EQ(changed.lines, (std::vector<std::string>{"One", "Two"}));
    file.ReadWholeFiles(0);
    EXPECT_EQ(ReadWholeCounting(file, path).reads, 2) << "whole reads turned off keep nothing";
  }

  // A read that ended before the file's length (0 bytes, where the seam says so) keeps
  // nothing: the next open reads the file again, whole.
  {
    WriteBytes(path, before);
    ASSERT_TRUE(testing_support::ChangeStampMarginHeld::WaitUntilOlder(path));
    TextFile file;
    file.ReadWholeFiles(1 << 20);
    auto ends = [](platform::sys::Call call) {
      return call == platform::sys::Call::Read ? platform::sys::Outcome::Short(0)
                                               : platform::sys::Outcome::Happen();
    };
    EXPECT_EQ(ReadWholeCounting(file, path, ends).lines, std::vector<std::string>{});
    WholeRead again = ReadWholeCounting(file, path);
    EXPECT_EQ(again.reads, 1);
    EXPECT_EQ(again.lines, (std::vector<std::string>{"one", "two"}));
  }

  // With a margin of 2 seconds a file changed just now is read again at every open.
  margin.emplace(2000000000);
  WriteBytes(path, before);
  TextFile file;
  file.ReadWholeFiles(1 << 20);
  EXPECT_EQ(ReadWholeCounting(file, path).reads, 1);
  EXPECT_EQ(ReadWholeCounting(file, path).reads, 1);
}

// The margin by which the clock must pass a change time covers the grain the time was
// cut to: ten times the largest power of ten that divides it, 2 seconds for whole seconds.
TEST(TextFileWholeRead, TheMarginCoversTheGrainOfTheChangeTime) {
  struct Case {
    std::int64_t changed;
    std::int64_t margin;
  };
  const std::int64_t second = 1000000000;
  const Case cases[] = {
      {1700000000 * second + 123456789, 10},         // nanoseconds (ext4, XFS)
      {1700000000 * second + 123456700, 1000},       // 100 ns (NTFS)
      {1700000000 * second + 120000000, 100000000},  // 10 ms (exFAT)
      {1700000000 * second + 100000000, second},     // a tenth of a second
      {1700000001 * second, 2 * second},             // whole seconds (ext3)
      {1700000000 * second, 2 * second},             // even seconds (FAT)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ChangeStampMargin(c.changed), c.margin) << c.changed;
  }
}
#endif

}  // namespace
