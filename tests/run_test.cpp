// The replication run, end to end on real files: the pages it writes, byte for byte, and
// how it stops.
#include "engine/run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/syscalls_posix.h"
#include "settings/settings_file.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

// A start-up folder with the settings file, and a work folder that is the current
// directory, where the source, the templates and the pages lie.
class RunTest : public ::testing::Test {
 protected:
  RunTest() : startDir_(dir_.File("start")), work_(dir_.File("work")) {
    std::filesystem::create_directory(startDir_);
    std::filesystem::create_directory(work_);
    inWork_.emplace(work_);
  }

  // setup.ini naming the templates file "tpl.kvz" with the given second line.
  void Settings(const std::string& endLine, const std::string& templatesName = "tpl.kvz") {
    WriteBytes(startDir_ + "/setup.ini", templatesName + "\r\n" + endLine);
  }

  // Runs and returns the error box's text, or "" on success.
  std::string Run(const std::string& source, const std::string& line, const std::string& base) {
    try {
      engine::StartDir = startDir_;
      engine::Replicate(source, line, base);
      return "";
    } catch (const platform::Error& error) {
      return platform::BoxText(error.what());
    }
  }

  // The pages base1.html, base2.html, ... that exist in the work folder.
  std::vector<std::string> Pages(const std::string& base = "out") {
    std::vector<std::string> pages;
    for (int k = 1; Exists(work_ + "/" + base + std::to_string(k) + ".html"); ++k) {
      pages.push_back(Visible(ReadBytes(work_ + "/" + base + std::to_string(k) + ".html")));
    }
    return pages;
  }

  static std::vector<std::string> Visibles(const std::vector<std::string>& pages) {
    std::vector<std::string> out;
    for (const auto& page : pages) out.push_back(Visible(page));
    return out;
  }

  // The error box's text of an action, or "" when it succeeds.
  template <typename Action>
  std::string BoxOf(Action action) {
    try {
      action();
      return "";
    } catch (const platform::Error& error) {
      return platform::BoxText(error.what());
    }
  }

  TempDir dir_;
  std::string startDir_;
  std::string work_;
  std::optional<testing_support::CurrentDir> inWork_;
};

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
      {"UTF-8 end character",
       "§",
       "a\r\nb",
       "X\r\n§\r\nY\r\n§",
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
    EXPECT_EQ(Run("src.html", c.line, "out"), "") << c.name;
    EXPECT_EQ(Pages(), Visibles(c.pages)) << c.name;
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
    std::filesystem::create_symlink("src.html", "link1.html");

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
       [this] { return BoxOf([&] { settings::ReadWindowSettings(startDir_); }); }},
      {"settings file saved", "setup.ini", true,
       [this] { return BoxOf([&] { settings::WriteSettings(startDir_, "tpl.kvz", "#"); }); }},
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
  std::size_t fileSizeLimit = 0;  // when not 0, the run's file-size limit in bytes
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

  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (c.fileSizeLimit != 0) {
    struct rlimit limit = saved;
    limit.rlim_cur = c.fileSizeLimit;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (c.fault) platform::sys::SetFaultHook(c.fault());
  std::string box;
  try {
    engine::StartDir = folder + "/start";
    engine::RunOptions options;
    options.writes = writes;
    engine::Replicate(c.sourceName, c.line, "out", options);
  } catch (const platform::Error& error) {
    box = platform::BoxText(error.what());
  }
  platform::sys::SetFaultHook(nullptr);
  setrlimit(RLIMIT_FSIZE, &saved);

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

TEST(WholePages, LeaveWhatTheLineByLineRunLeaves) {
  // A source of more than one read (64 KiB): its second read comes in the middle of
  // each page, after the block.
  std::string big;
  for (int k = 0; k < 90; ++k) big += std::string(1000, char('a' + k % 26)) + "\r\n";
  big += "no final break";
  const std::string blocks = "X\r\n#\r\nY1\r\nY2\r\n#\r\nZ\r\n";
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
  // Every read of a run over the large source fails in turn, or returns 0 (the end of
  // the file there): in the settings, the templates, the count, at the start or in the
  // middle of a page. The reads are the same both ways; the last ones tried are past a
  // clean run's.
  using platform::sys::Outcome;
  for (int n = 1; n <= 20; ++n) {
    cases.push_back({"read fails",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtNth(Call::Read, n, Outcome::Fail(EIO))});
    cases.push_back({"read returns 0",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtNth(Call::Read, n, Outcome::Short(0))});
  }
  // The opens up to the first page's create are the same both ways.
  for (int n = 1; n <= 5; ++n) {
    cases.push_back({"open fails",
                     big,
                     blocks,
                     "45",
                     "src.html",
                     {},
                     AtNth(Call::Open, n, Outcome::Fail(EIO))});
  }

  TempDir dir;
  int number = 0;
  for (const WholePagesCase& c : cases) {
    std::string folder = dir.File(std::to_string(++number));
    SCOPED_TRACE(std::to_string(number) + ": " + c.name);
    std::vector<std::string> perLine = RunLeaves(folder + "/line", c, engine::PageWrites::PerLine);
    std::vector<std::string> whole = RunLeaves(folder + "/whole", c, engine::PageWrites::WholePage);
    EXPECT_EQ(whole, perLine);
  }
}

}  // namespace
