// The replication run on POSIX: what only it has (FIFOs, sockets, devices under a name).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_values.h"
#include "platform/errors.h"
#include "platform/fault_hook.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "settings/settings_file.h"
#include "tests/engine/run_fixture.h"

namespace run_test {
namespace {

// Every file the program reads or writes must be a regular file: anything else is
// refused with "File access denied." at once, without waiting on it or reading it, in
// each of the places a file is named.
TEST_F(RunTest, FilesThatAreNotRegularFilesAreRefusedWhereverTheyAreNamed) {
  struct Kind {
    const char* name;
    bool (*make)(const std::string& path);  // false: this kind cannot be made here
  };
  const Kind kinds[] = {
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0644) == 0; }},
      // The device of /dev/zero, never /dev/zero itself where the test could replace it:
      // a save that wrongly renames its new file over the one named would replace the
      // system's device when the tests run as root. So a node of the test's own, where it
      // may make one (as root); a user who may not can replace nothing in /dev either,
      // and gets a link to /dev/zero.
      {"endless device",
       [](const std::string& path) {
         if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) return true;
         if (geteuid() == 0) return false;
         std::filesystem::create_symlink("/dev/zero", path);
         return true;
       }},
      {"socket",
       [](const std::string& path) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.size() >= sizeof address.sun_path) return false;
         path.copy(address.sun_path, path.size());
         const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       }},
      {"folder", [](const std::string& path) { return std::filesystem::create_directory(path); }},
  };
  struct Role {
    const char* name;
    const char* file;  // in the work folder, or "setup.ini" in the start-up folder
    bool settings;     // the file is the start-up folder's "setup.ini"
    std::function<std::string()> action;  // the error box's text
  };
  auto run = [this] { return Run("src.html", "1", "out"); };
  const Role roles[] = {
      {"source", "odd", false, [this] { return Run("odd", "1", "out"); }},
      {"templates file", "tpl.kvz", false, run},
      {"settings file of a run", "setup.ini", true, run},
      {"settings file of the window", "setup.ini", true,
       [this] { return BoxTextOf([&] { settings::ReadWindowSettings(startDir_); }); }},
      {"settings file saved", "setup.ini", true,
       [this] { return BoxTextOf([&] { settings::WriteSettings(startDir_, "tpl.kvz", "#"); }); }},
      {"existing page", "out1.html", false, run},
  };
  for (const Kind& kind : kinds) {
    for (const Role& role : roles) {
      SCOPED_TRACE(std::string(kind.name) + " as the " + role.name);
      for (const auto& entry : std::filesystem::directory_iterator(work_)) {
        std::filesystem::remove_all(entry.path());
      }
      std::filesystem::remove_all(startDir_ + "/setup.ini");
      Settings("#");
      WriteBytes("src.html", "a\r\nb");
      WriteBytes("tpl.kvz", "X\r\n#\r\n");
      std::string path = role.settings ? startDir_ + "/setup.ini" : work_ + "/" + role.file;
      std::filesystem::remove(path);
      if (!kind.make(path)) {
        // Only the device may be impossible to make (as root without the right to make
        // nodes); any other kind not made is a fault of the test's folder.
        EXPECT_STREQ(kind.name, "endless device") << "could not be made: " << path;
        continue;
      }
      alarm(10);  // a blocked open ends the test instead of hanging it
      std::string box = role.action();
      alarm(0);
      EXPECT_EQ(box, "File access denied.");
      EXPECT_EQ(std::filesystem::symlink_status(path).type() != std::filesystem::file_type::regular,
                true)
          << "the file was replaced";
      if (std::string(role.file) != "out1.html") {
        EXPECT_FALSE(Exists("out1.html"));
      }
      EXPECT_EQ(platform::OpenFileCount(), 0u);
    }
  }
}

// With whole pages a source unchanged since the page before is not read again, and one
// that changed is: a change of the same length, with its time of last change set back,
// made after page 2's open, is on page 3 and after. Page 2 takes the bytes kept from page
// 1 when the source's stamp is old enough to show any later change (its change time
// older than the clock by the margin, here the least, a nanosecond); a source changed just now (the
// margin of 2 seconds) is read again at every page, and page 2 is then the changed one where the
// file it opened changed (a file put in its place leaves that one as it was).
TEST_F(RunTest, WholePagesReadASourceChangedBetweenPagesAfresh) {
  struct stat folder {};
  ASSERT_EQ(::stat(work_.c_str(), &folder), 0);
  if (major(folder.st_dev) == 0) GTEST_SKIP() << "the tests' file system keeps no source's bytes";
  Settings("#");
  WriteBytes("tpl.kvz", "X1\r\n#\r\nX2\r\n#\r\nX3\r\n#\r\nX4\r\n#\r\n");
  // The source's bytes, its first line, and the lines after it as they go on a page.
  struct Source {
    std::string bytes;
    std::string first;
    std::string rest;
  };
  const Source before = {"a\r\nbbb\r\n", "a", "bbb\r\n"};
  // Of the same length: CR LF lines, and a CR alone after the block.
  const Source changed[] = {{"A\r\nBBB\r\n", "A", "BBB\r\n"}, {"A\r\nB\rC\r\n", "A", "B\r\nC\r\n"}};
  Source after;
  auto page = [](const Source& source, int k) {
    return Visible(source.first + "\r\nX" + std::to_string(k) + "\r\n" + source.rest);
  };
  auto setTimes = [](const std::string& path, const struct stat& old) {
    struct timespec times[2] = {old.st_atim, old.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  struct Change {
    const char* name;
    std::function<void()> make;
    bool inPlace;  // the file open for page 2 changes; a file replaced keeps its bytes
  };
  const std::vector<Change> changes = {
      {"written over in place, its time set back",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat("src.html", &old), 0);
         WriteBytes("src.html", after.bytes);
         setTimes("src.html", old);
       },
       true},
      {"replaced by another file, its time set as the old one's",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat("src.html", &old), 0);
         WriteBytes("src.new", after.bytes);
         setTimes("src.new", old);
         ASSERT_EQ(::rename("src.new", "src.html"), 0);
       },
       false},
  };
  for (const bool kept : {true, false}) {
    for (const Change& change : changes) {
      for (const Source& into : changed) {
        after = into;
        SCOPED_TRACE(std::string(change.name) + (kept ? ", bytes kept" : ", changed just now") +
                     ", into " + Visible(after.bytes));
        WriteBytes("src.html", before.bytes);
        testing_support::ChangeStampMarginHeld margin(kept ? 1 : 2000000000);
        if (kept) {
          ASSERT_TRUE(testing_support::ChangeStampMarginHeld::WaitUntilOlder("src.html"));
        }
        engine::RunOptions options;
        options.writes = engine::PageWrites::WholePage;
        options.progress = [&](std::int64_t number, std::int64_t) {
          if (number == 2) change.make();
        };
        EXPECT_EQ(Run("src.html", "2", "out", options), "");
        EXPECT_EQ(Pages(), (std::vector<std::string>{
                               page(before, 1), page(kept || !change.inPlace ? before : after, 2),
                               page(after, 3), page(after, 4)}));
      }
    }
  }
}

// A page over a source whose bytes are kept from its count takes the lines after the
// block at once where the count found every line ending in CR LF and no 0x1A, and reads
// them line by line otherwise: either way the pages, the line read last (CurLine) and the
// steps of the last page (LineNo) are the line-by-line run's, with the block before the
// first line, one in the middle, or the last; and the kept source is read once, by its
// count, where a source changed just now is read for every page too.
TEST_F(RunTest, WholePagesOverAKeptSourceAreTheLineByLineRunsPages) {
  struct stat folder {};
  ASSERT_EQ(::stat(work_.c_str(), &folder), 0);
  if (major(folder.st_dev) == 0) GTEST_SKIP() << "the tests' file system keeps no source's bytes";
  Settings("#");
  WriteBytes("tpl.kvz", "X1\r\n#\r\nX2a\r\nX2b\r\n#\r\nX3\r\n#\r\n");
  struct Case {
    const char* name;
    std::string source;
  };
  const std::vector<Case> cases = {
      {"CR LF lines", "a\r\nbb\r\nccc\r\n"},
      {"one line", "only\r\n"},
      {"a lone LF inside a line", "a\nb\r\nc\n\r\nd\r\n"},
      {"no break after the last line", "a\r\nb\r\nc"},
      {"a lone CR", "a\r\nb\rc\r\n"},
      {"a 0x1A where the count's bytes match the file's length",
       "a\r\nb\x1A"
       "c"},
      {"a 0x1A after the last break", "a\r\nb\r\n\x1A"},
      {"a lone CR, and a 0x1A after the last break", "a\rb\r\n\x1A"},
      {"empty lines", "\r\n\r\n\r\n"},
  };
  struct Left {
    std::vector<std::string> pages;
    std::string curLine;
    std::int64_t lineNo;
    int reads;
  };
  auto run = [&](engine::PageWrites writes, const std::string& line, const std::string& base) {
    Left left{};
    platform::sys::SetFaultHook([&left](platform::sys::Call call) {
      if (call == platform::sys::Call::Read) ++left.reads;
      return platform::sys::Outcome::Happen();
    });
    engine::RunOptions options;
    options.writes = writes;
    EXPECT_EQ(Run("src.html", line, base, options), "");
    platform::sys::SetFaultHook(nullptr);
    left.pages = Pages(base);
    left.curLine = Visible(engine::CurLine);
    left.lineNo = engine::LineNo;
    return left;
  };
  int number = 0;
  for (const Case& c : cases) {
    WriteBytes("src.html", c.source);
    const std::int64_t lines = std::count(c.source.begin(), c.source.end(), '\r');
    for (const std::int64_t line : {std::int64_t{1}, (lines + 1) / 2, lines}) {
      SCOPED_TRACE(std::string(c.name) + ", before line " + std::to_string(line));
      if (line < 1) continue;
      const std::string at = std::to_string(line);
      const std::string base = "p" + std::to_string(++number) + "-";
      Left perLine = run(engine::PageWrites::PerLine, at, base + "line");
      Left fresh, kept;
      {
        testing_support::ChangeStampMarginHeld margin(
            testing_support::ChangeStampMarginHeld::kNever);
        fresh = run(engine::PageWrites::WholePage, at, base + "fresh");
      }
      {
        testing_support::ChangeStampMarginHeld margin(1);
        ASSERT_TRUE(testing_support::ChangeStampMarginHeld::WaitUntilOlder("src.html"));
        kept = run(engine::PageWrites::WholePage, at, base + "kept");
      }
      for (const Left* whole : {&fresh, &kept}) {
        EXPECT_EQ(whole->pages, perLine.pages);
        EXPECT_EQ(whole->curLine, perLine.curLine);
        EXPECT_EQ(whole->lineNo, perLine.lineNo);
      }
      EXPECT_EQ(kept.reads, fresh.reads - 3) << "the kept source read again";
    }
  }
}

}  // namespace
}  // namespace run_test
