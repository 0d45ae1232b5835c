// The line model of text files: how bytes split into lines, where a file ends, what the
// read operations return at the end, and what is written.
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "tests/support/test_support.h"

namespace {

using platform::TextFile;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

using namespace std::string_literals;

// Buffer sizes at which every line and break of the cases below straddles a refill.
const std::size_t kBufferSizes[] = {1, 2, 3, 5, TextFile::kDefaultBufferSize};

// Reads the whole file the way the program does: NextLine until AtFileEnd.
std::vector<std::string> ReadLines(const std::string& path, std::size_t bufferSize) {
  TextFile file(bufferSize);
  file.Bind(path);
  file.OpenForRead();
  std::vector<std::string> lines;
  std::string line;
  // The end is asked for before each line because NextLine at the end gives an empty string
  // instead of failing: reading first would add a line the file does not have. An empty file so
  // gives no lines at all.
  while (!file.AtFileEnd()) {
    file.NextLine(line);
    lines.push_back(line);
  }
  file.CloseText();
  return lines;
}

struct LinesCase {
  const char* name;
  // A std::string with its length, so that a case can hold zero bytes.
  std::string bytes;
  std::vector<std::string> lines;
};

// Lines come without their breaks. In "a\r\r\nb" the first CR ends "a", the second CR and its LF
// end an empty line, and "b" ends with the file: three lines.
TEST(TextFileRead, SplitsLinesAtCrAndCrLfOnly) {
  // The s suffix keeps the zero bytes, where a plain literal would stop at the first. "\x1A"
  // stands apart from "abc" and "b" because a hex escape takes in every hex digit that follows it.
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
    // The expected lines are the same for every size. At size 1 a CR and its LF never share a
    // buffer, so the pairing of the two must outlast a refill.
    for (std::size_t size : kBufferSizes) {
      EXPECT_EQ(ReadLines(dir.File("in"), size), c.lines)
          << c.name << ", buffer " << size << ", bytes " << Visible(c.bytes);
    }
  }
}

// Unlike NextLine, TakeByte hands out both bytes of a break. The expected text of most cases ends
// in two 0x1A, to show that a call at the end gives 0x1A again and does not move on: "x\x1Ay"
// never gives its 'y'.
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
      // One call for each expected byte, so that the calls run past the end of the data: the empty
      // file is asked twice.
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
  // With two bytes to a buffer, "first\r\n" splits as fi, rs, t CR, LF s: the skip from the CR has
  // to refill before it finds the LF.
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
  // No break follows "econd", so only the 0x1A can stop this skip; "later" is never reached.
  file.SkipToNextLine();
  EXPECT_TRUE(file.AtFileEnd()) << "skipping stops at the 0x1A";
  for (int k = 0; k < 3; ++k) {
    // A value left from before would show if NextLine returned at the end without clearing the
    // string.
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
  // Opened again with no CloseText between: the position goes back to "one", and the single
  // CloseText below must leave no file open, so the first opening may not stay counted.
  file.OpenForRead();
  file.NextLine(line);
  EXPECT_EQ(line, "one");
  file.CloseText();
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

TEST(TextFileWrite, WritesBytesUnchangedWithCrLfAfterEachLine) {
  TempDir dir;
  for (std::size_t size : kBufferSizes) {
    TextFile file(size);
    file.Bind(dir.File("out"));
    file.CreateFresh();
    // An empty PutText adds nothing, while the empty PutLine after it writes a bare CR LF, the
    // first two bytes expected below.
    file.PutText("");
    file.PutLine("");
    file.PutLine("lf\nkept");
    file.PutText("\0\t\xFF"s);
    file.PutText("end");
    file.CloseText();
    // Visible on both sides makes a failure readable. "end" is a literal of its own because its
    // 'e' would otherwise be read as a further digit of \xFF.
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
  // Closed with nothing written, so the empty file comes from CreateFresh alone.
  file.CloseText();
  EXPECT_EQ(ReadBytes(dir.File("out")), "");
  // Each round opens and closes the file anew under the name bound once above; "b" lands after
  // "a\r\n" only if every opening starts at the end.
  for (const char* text : {"a", "b"}) {
    file.OpenForAppend();
    file.PutLine(text);
    file.CloseText();
  }
  EXPECT_EQ(ReadBytes(dir.File("out")), "a\r\nb\r\n");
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
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two strings of 50 MB; the size
  // check before it tells a cut line from a changed one.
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
  // Two bytes to a buffer: 'a' and 'b' use up the first, and the third TakeByte has to read from
  // the file.
  TextFile file(2);
  file.Bind(dir.File("in"));
  file.OpenForRead();
  EXPECT_EQ(file.TakeByte(), 'a');
  EXPECT_EQ(file.TakeByte(), 'b');
  // Only Read calls fail; the others go through. The hook stays until it is replaced, so it is
  // cleared before reading goes on.
  platform::sys::SetFaultHook([](platform::sys::Call call) {
    using platform::sys::Outcome;
    return call == platform::sys::Call::Read ? Outcome::Fail(EIO) : Outcome::Happen();
  });
  EXPECT_THROW(file.TakeByte(), platform::InOutError);
  platform::sys::SetFaultHook(nullptr);
  // The next byte is 'c': 'a' would mean the old buffer was offered again, 'd' that the failed
  // read had consumed a byte.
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
  // Closing or writing a closed handle gives 103, reading one that is not open for reading 104,
  // writing one open for reading 105. The lambdas capture nothing, so they convert to plain
  // function pointers.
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
    // A new object for each case, so that no state carries over; the closed cases do not even bind
    // a name.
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
      // Reached only when the operation raised nothing.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const platform::InOutError& error) {
      EXPECT_EQ(error.Code(), c.code) << c.name;
      EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(c.code)) << c.name;
    }
  }
  // The cases that open a file never call CloseText, so this holds only if a TextFile closes its
  // file when it goes.
  EXPECT_EQ(platform::OpenFileCount(), 0u);
}

// A windowed program has no standard streams: the empty name opens, and the first read
// from it fails.
TEST(TextFileEmptyName, OpensAndFailsAtTheFirstReadWithInvalidHandle) {
  TempDir dir;
  // A file made under a relative name would land in this folder, where the check below looks.
  // Declared after dir, it goes first and so leaves the folder before the folder is removed.
  testing_support::CurrentDir inside(dir.Path());
  TextFile file;
  file.Bind("");
  file.OpenForRead();
  // OpenForRead has already succeeded outside the try; the end test is the first call that needs
  // data, and so the one that fails.
  try {
    (void)file.AtFileEnd();
    ADD_FAILURE() << "reading the absent standard input succeeded";
  } catch (const platform::InOutError& error) {
    EXPECT_EQ(std::string(error.what()), "I/O error 6");
  }
  file.CloseText();

  file.CreateFresh();
  // The line is accepted without an error; the failure comes out at CloseText, which must still
  // leave the handle closed, as IsOpen shows.
  file.PutLine("lost");
  EXPECT_THROW(file.CloseText(), platform::InOutError);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << "nothing is created under the empty name";
  EXPECT_FALSE(file.IsOpen());
}

}  // namespace
