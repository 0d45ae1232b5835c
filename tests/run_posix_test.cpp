// The replication run on POSIX: what only it has (FIFOs, sockets, devices under a name).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "settings/settings_file.h"
#include "tests/run_fixture.h"

namespace run_test {
namespace {

// Every file the program reads or writes must be a regular file: anything else is
// refused with "File access denied." at once, without waiting on it or reading it, in
// each of the places a file is named.
TEST_F(RunTest, FilesThatAreNotRegularFilesAreRefusedWhereverTheyAreNamed) {
  struct Kind {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Kind kinds[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"endless device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"socket",
       [](const std::string& path) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(path.size(), sizeof address.sun_path);
         path.copy(address.sun_path, path.size());
         ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
       }},
      {"folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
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
      kind.make(path);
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
  const std::string before = "a\r\nb\r\n";
  const std::string after = "A\r\nB\r\n";
  auto page = [](const std::string& source, int k) {
    return Visible(source.substr(0, 3) + "X" + std::to_string(k) + "\r\n" + source.substr(3));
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
         WriteBytes("src.html", after);
         setTimes("src.html", old);
       },
       true},
      {"replaced by another file, its time set as the old one's",
       [&] {
         struct stat old {};
         ASSERT_EQ(::stat("src.html", &old), 0);
         WriteBytes("src.new", after);
         setTimes("src.new", old);
         ASSERT_EQ(::rename("src.new", "src.html"), 0);
       },
       false},
  };
  for (const bool kept : {true, false}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.name) + (kept ? ", bytes kept" : ", changed just now"));
      WriteBytes("src.html", before);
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

}  // namespace
}  // namespace run_test
