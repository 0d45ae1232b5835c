// The replication run on POSIX: what only it has (FIFOs, sockets, devices under a name).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/errors.h"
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

}  // namespace
}  // namespace run_test
