// The promise under faults, proved by failing every system call of a run (and of a
// settings save) in turn: the action stops with the message the failure maps to; the
// source page, the templates file and the settings file are unchanged; every page
// finished before the failure is exact and the page being written is a prefix of what
// it would have been; no file is left open; and the next clean action works in full.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/run.h"
#include "platform/files.h"
#include "settings/settings_file.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace faults {
namespace {

using platform::sys::Call;
using testing_support::BoxTextOf;
using testing_support::CallName;
using testing_support::Entries;
using testing_support::FaultPlan;
using testing_support::IsPrefix;
using testing_support::OpenDescriptorCount;
using testing_support::TempDir;
using testing_support::Visible;
using testing_support::WriteBytes;

// The file's bytes, or nothing when it does not exist.
std::optional<std::string> ReadBytes(const std::string& path) {
  return testing_support::BytesIfAny(path);
}

// The failures tried at every call, with the error box's text each one must give.
struct Fault {
  const char* name;
  int error;
  const char* box;
};
const Fault kFaults[] = {
    {"ENOSPC", ENOSPC, "I/O error 112."},
    {"EIO", EIO, "I/O error 1005."},
    {"EACCES", EACCES, "File access denied."},
};

const std::string kEnd = "\xC2\xA7";  // the end character, two bytes in UTF-8
const std::string kSource = "<html>\r\n<body>\r\n<p>text</p>\r\n</body></html>";
const std::string kTemplates =
    "<a href=\"1.html\">one</a>\r\n" + kEnd + "\r\n" +
    "<a href=\"2.html\">two</a>\r\n<a href=\"3.html\">three</a>\r\nsdfgsdfg+5445\r\n"
    "<a href=\"4.html\">four</a>\r\n" +
    kEnd + "\r\n";
// The pages of the run, with each block before source line 2.
const std::vector<std::string> kPages = {
    "<html>\r\n<a href=\"1.html\">one</a>\r\n<body>\r\n<p>text</p>\r\n</body></html>\r\n",
    "<html>\r\n<a href=\"2.html\">two</a>\r\n<a href=\"3.html\">three</a>\r\nsdfgsdfg+5445\r\n"
    "<body>\r\n<p>text</p>\r\n</body></html>\r\n",
    "<html>\r\n<a href=\"4.html\">four</a>\r\n<body>\r\n<p>text</p>\r\n</body></html>\r\n",
};
// Pages of an earlier run lie in the folder, one more than this run reaches.
constexpr int kStalePages = 4;

std::string StalePage(int number) {
  return "stale page " + std::to_string(number) + " of an earlier run\r\n";
}

// A folder holding the settings file, the source page and the templates file of a run
// of three pages, and, when stale, the pages of an earlier run.
class RunFolder {
 public:
  explicit RunFolder(bool stale) : stale_(stale) {
    settings_ = dir_.File("templates.txt") + "\r\n" + kEnd;
    WriteBytes(dir_.File("setup.ini"), settings_);
    WriteBytes(dir_.File("source.html"), kSource);
    WriteBytes(dir_.File("templates.txt"), kTemplates);
    ResetPages();
  }

  const std::string& Path() const { return dir_.Path(); }
  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::string& Settings() const { return settings_; }

  void Run() const { Run(File("source.html"), File("page")); }
  // A run with this folder as the start-up folder.
  void Run(const std::string& source, const std::string& base) const {
    engine::StartDir = dir_.Path();
    engine::Replicate(source, "2", base);
  }

  // Puts the pages back as they were before the run.
  void ResetPages() const {
    for (int k = 1; k <= kStalePages; ++k) {
      std::remove(PageName(k).c_str());
      if (stale_) WriteBytes(PageName(k), StalePage(k));
    }
  }

  std::string PageName(int number) const {
    return dir_.File("page" + std::to_string(number) + ".html");
  }

  // The inputs are byte for byte as before, and nothing but the pages was added.
  void ExpectInputsIntact() const {
    EXPECT_EQ(ReadBytes(dir_.File("setup.ini")), settings_) << "settings file changed";
    EXPECT_EQ(ReadBytes(dir_.File("source.html")), kSource) << "source page changed";
    EXPECT_EQ(ReadBytes(dir_.File("templates.txt")), kTemplates) << "templates file changed";
    for (const std::string& name : Entries(dir_.Path())) {
      bool known = name == "setup.ini" || name == "source.html" || name == "templates.txt";
      for (int k = 1; k <= kStalePages; ++k) {
        known = known || name == "page" + std::to_string(k) + ".html";
      }
      EXPECT_TRUE(known) << "unexpected file " << name;
    }
  }

  // Pages before the one being written are exact, that one is a prefix of what it would
  // have been, and the pages after it are as before the run.
  void ExpectPagesAfterFailure() const {
    int reached = 0;  // the last page the run touched
    for (int k = 1; k <= kStalePages; ++k) {
      if (ReadBytes(PageName(k)) != Before(k)) reached = k;
    }
    ASSERT_LE(reached, int(kPages.size())) << "the run wrote past its last page";
    for (int k = 1; k <= kStalePages; ++k) {
      std::optional<std::string> page = ReadBytes(PageName(k));
      if (k < reached) {
        EXPECT_EQ(page, kPages[k - 1]) << "finished page " << k << " is not exact";
      } else if (k == reached) {
        ASSERT_TRUE(page.has_value()) << "page " << k;
        EXPECT_TRUE(IsPrefix(*page, kPages[k - 1]))
            << "page " << k << " being written is no prefix of its full text: " << Visible(*page);
      }
    }
  }

  // The full series, exact; a stale page beyond it stays as it was.
  void ExpectFullSeries() const {
    for (int k = 1; k <= int(kPages.size()); ++k) {
      EXPECT_EQ(ReadBytes(PageName(k)), kPages[k - 1]) << "page " << k;
    }
    for (int k = int(kPages.size()) + 1; k <= kStalePages; ++k) {
      EXPECT_EQ(ReadBytes(PageName(k)), Before(k)) << "page " << k << " beyond the series";
    }
  }

 private:
  std::optional<std::string> Before(int number) const {
    if (!stale_) return std::nullopt;
    return StalePage(number);
  }

  TempDir dir_;
  bool stale_;
  std::string settings_;
};

std::string ModeName(bool persistent) { return persistent ? "and every call after it" : "once"; }

// The calls a clean action makes, in order.
template <typename Action>
std::vector<Call> CallsOf(Action action) {
  FaultPlan counting;
  action();
  return counting.Calls();
}

TEST(RunFaultSweep, EveryCallOfARunFailedInTurn) {
  std::size_t total = 0;
  for (bool stale : {false, true}) {
    for (bool persistent : {false, true}) {
      for (const Fault& fault : kFaults) {
        RunFolder folder(stale);
        std::vector<Call> calls = CallsOf([&] { folder.Run(); });
        folder.ExpectFullSeries();
        folder.ResetPages();
        ASSERT_FALSE(calls.empty());
        std::printf("run %s, %s %s: %zu failure points\n",
                    stale ? "over old pages" : "in a new folder", fault.name,
                    ModeName(persistent).c_str(), calls.size());
        total += calls.size();

        for (std::size_t k = 1; k <= calls.size(); ++k) {
          SCOPED_TRACE(std::string(stale ? "over old pages" : "in a new folder") + ": call " +
                       std::to_string(k) + " of " + std::to_string(calls.size()) + " (" +
                       CallName(calls[k - 1]) + ") fails with " + fault.name + " " +
                       ModeName(persistent));
          std::size_t descriptors = OpenDescriptorCount();
          std::string box;
          {
            FaultPlan plan(k, fault.error, persistent);
            box = BoxTextOf([&] { folder.Run(); });
            ASSERT_GE(plan.Calls().size(), k);
            EXPECT_EQ(plan.Calls()[k - 1], calls[k - 1]) << "the faulted run took another road";
          }
          EXPECT_EQ(box, fault.box);
          EXPECT_EQ(platform::OpenFileCount(), 0u) << "a file stays in the sharing table";
          EXPECT_EQ(OpenDescriptorCount(), descriptors) << "a descriptor leaked";
          folder.ExpectInputsIntact();
          folder.ExpectPagesAfterFailure();

          EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "(no error)") << "the next run";
          folder.ExpectFullSeries();
          folder.ResetPages();
          if (HasFailure()) return;
        }
      }
    }
  }
  std::printf("runs: %zu failure points in all\n", total);
}

TEST(RunFaultSweep, InterruptedCallsAreRetriedAndTheRunSucceeds) {
  std::size_t total = 0;
  for (bool stale : {false, true}) {
    RunFolder folder(stale);
    std::vector<Call> calls = CallsOf([&] { folder.Run(); });
    folder.ResetPages();
    std::printf("run %s, EINTR: %zu failure points\n", stale ? "over old pages" : "in a new folder",
                calls.size());
    total += calls.size();

    for (std::size_t k = 1; k <= calls.size(); ++k) {
      SCOPED_TRACE(std::string(stale ? "over old pages" : "in a new folder") + ": call " +
                   std::to_string(k) + " (" + CallName(calls[k - 1]) + ") interrupted");
      std::size_t descriptors = OpenDescriptorCount();
      std::vector<Call> made;
      {
        FaultPlan plan(k, EINTR);
        EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "(no error)");
        made = plan.Calls();
      }
      if (calls[k - 1] == Call::Close) {
        // A close is never retried: the descriptor is gone whatever it returned.
        EXPECT_EQ(made.size(), calls.size());
      } else {
        ASSERT_EQ(made.size(), calls.size() + 1);
        EXPECT_EQ(made[k], calls[k - 1]) << "the interrupted call was not made again";
      }
      EXPECT_EQ(platform::OpenFileCount(), 0u);
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      folder.ExpectInputsIntact();
      folder.ExpectFullSeries();
      folder.ResetPages();
      if (HasFailure()) return;
    }
  }
  std::printf("interrupted runs: %zu failure points in all\n", total);
}

// A run that stops at a missing source reaches the one call a full run never makes: the
// look at the folder that tells a missing file (2) from a missing folder (3).
TEST(RunFaultSweep, EveryCallOfARunWithAMissingSourceFailedInTurn) {
  auto runMissing = [](const RunFolder& folder) {
    folder.Run(folder.File("missing.html"), folder.File("page"));
  };
  // An interrupted call is made again, so the run still meets the missing source.
  struct Row {
    Fault fault;
    bool persistent;
  };
  std::vector<Row> rows;
  for (bool persistent : {false, true}) {
    for (const Fault& fault : kFaults) rows.push_back({fault, persistent});
  }
  rows.push_back({{"EINTR", EINTR, "File not found."}, false});

  std::size_t total = 0;
  for (const auto& [fault, persistent] : rows) {
    RunFolder folder(false);
    std::vector<Call> calls;
    {
      FaultPlan counting;
      EXPECT_EQ(BoxTextOf([&] { runMissing(folder); }), "File not found.");
      calls = counting.Calls();
    }
    // Calls after the look at the folder close the templates file on the way out: their
    // failure is not reported over the missing source.
    std::size_t failurePoint = 0;
    for (std::size_t k = 1; k <= calls.size(); ++k) {
      if (calls[k - 1] == Call::Stat) failurePoint = k;
    }
    ASSERT_NE(failurePoint, 0u) << "the run did not look at the source's folder";
    total += calls.size();

    for (std::size_t k = 1; k <= calls.size(); ++k) {
      SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(calls.size()) + " (" +
                   CallName(calls[k - 1]) + ") fails with " + fault.name + " " +
                   ModeName(persistent));
      std::size_t descriptors = OpenDescriptorCount();
      std::string box;
      {
        FaultPlan plan(k, fault.error, persistent);
        box = BoxTextOf([&] { runMissing(folder); });
      }
      EXPECT_EQ(box, k <= failurePoint ? fault.box : "File not found.");
      EXPECT_EQ(platform::OpenFileCount(), 0u);
      EXPECT_EQ(OpenDescriptorCount(), descriptors);
      folder.ExpectInputsIntact();
      EXPECT_FALSE(ReadBytes(folder.PageName(1))) << "a page was created";

      EXPECT_EQ(BoxTextOf([&] { runMissing(folder); }), "File not found.") << "the next run";
      EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "(no error)") << "a run of the real source";
      folder.ExpectFullSeries();
      folder.ResetPages();
      if (HasFailure()) return;
    }
  }
  std::printf("runs with a missing source: %zu failure points in all\n", total);
}

// A settings save over no file, or over an older settings file.
class SaveFolder : public RunFolder {
 public:
  explicit SaveFolder(bool oldFile) : RunFolder(false), oldFile_(oldFile) { ResetSettings(); }

  void Save() const { settings::WriteSettings(Path(), File("templates.txt"), kEnd); }

  void ResetSettings() const {
    std::remove(File("setup.ini").c_str());
    if (oldFile_) WriteBytes(File("setup.ini"), kOldSettings);
  }

  // The settings file after a failed save: as before, or a prefix of the new one.
  void ExpectSettingsAfterFailure() const {
    std::optional<std::string> file = ReadBytes(File("setup.ini"));
    if (!file) {
      EXPECT_FALSE(oldFile_) << "the old settings file is gone";
    } else if (!(oldFile_ && *file == kOldSettings)) {
      EXPECT_TRUE(IsPrefix(*file, Settings())) << "settings file: " << Visible(*file);
    }
  }

  static inline const std::string kOldSettings = "old-templates.kvz\r\n#";

 private:
  bool oldFile_;
};

TEST(SettingsFaultSweep, EveryCallOfASaveFailedInTurn) {
  std::size_t total = 0;
  for (bool oldFile : {false, true}) {
    for (bool persistent : {false, true}) {
      for (const Fault& fault : kFaults) {
        SaveFolder folder(oldFile);
        std::vector<Call> calls = CallsOf([&] { folder.Save(); });
        EXPECT_EQ(ReadBytes(folder.File("setup.ini")), folder.Settings());
        folder.ResetSettings();
        std::printf("save %s, %s %s: %zu failure points\n", oldFile ? "over old settings" : "anew",
                    fault.name, ModeName(persistent).c_str(), calls.size());
        total += calls.size();

        for (std::size_t k = 1; k <= calls.size(); ++k) {
          SCOPED_TRACE(std::string(oldFile ? "over old settings" : "anew") + ": call " +
                       std::to_string(k) + " (" + CallName(calls[k - 1]) + ") fails with " +
                       fault.name + " " + ModeName(persistent));
          std::size_t descriptors = OpenDescriptorCount();
          {
            FaultPlan plan(k, fault.error, persistent);
            EXPECT_EQ(BoxTextOf([&] { folder.Save(); }), fault.box);
          }
          EXPECT_EQ(platform::OpenFileCount(), 0u) << "the settings file stays open";
          EXPECT_EQ(OpenDescriptorCount(), descriptors);
          folder.ExpectSettingsAfterFailure();

          EXPECT_EQ(BoxTextOf([&] { folder.Save(); }), "(no error)") << "the next save";
          EXPECT_EQ(ReadBytes(folder.File("setup.ini")), folder.Settings());
          EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "(no error)") << "the next run";
          folder.ExpectFullSeries();
          folder.ResetPages();
          folder.ResetSettings();
          if (HasFailure()) return;
        }
      }
    }
  }
  {
    SaveFolder folder(true);
    std::vector<Call> calls = CallsOf([&] { folder.Save(); });
    folder.ResetSettings();
    total += calls.size();
    for (std::size_t k = 1; k <= calls.size(); ++k) {
      SCOPED_TRACE("call " + std::to_string(k) + " (" + CallName(calls[k - 1]) + ") interrupted");
      {
        FaultPlan plan(k, EINTR);
        EXPECT_EQ(BoxTextOf([&] { folder.Save(); }), "(no error)");
      }
      EXPECT_EQ(ReadBytes(folder.File("setup.ini")), folder.Settings());
      EXPECT_EQ(platform::OpenFileCount(), 0u);
      folder.ResetSettings();
    }
    std::printf("save over old settings, EINTR: %zu failure points\n", calls.size());
  }
  std::printf("saves: %zu failure points in all\n", total);
}

// Faults the machine makes for real, without the seam.
TEST(RealFaults, FullDeviceAndFoldersStopTheActionAndLeaveNothingOpen) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
  struct Case {
    const char* name;
    // Prepares the folder and performs the action; undone by the folder's end.
    void (*prepare)(const RunFolder&);
    void (*action)(const RunFolder&);
    void (*undo)(const RunFolder&);
    const char* box;
  };
  const Case cases[] = {
      {"page on a full device",
       [](const RunFolder& f) {
         ASSERT_EQ(symlink("/dev/full", (f.File("full1.html")).c_str()), 0);
       },
       [](const RunFolder& f) { f.Run(f.File("source.html"), f.File("full")); },
       [](const RunFolder& f) { std::remove((f.File("full1.html")).c_str()); }, "I/O error 112."},
      {"source is a folder",
       [](const RunFolder& f) { std::filesystem::create_directory(f.File("folder")); },
       [](const RunFolder& f) { f.Run(f.File("folder"), f.File("page")); },
       [](const RunFolder& f) { std::filesystem::remove(f.File("folder")); },
       "File access denied."},
      {"settings saved on a full device",
       [](const RunFolder& f) {
         std::filesystem::rename(f.File("setup.ini"), f.File("setup.keep"));
         ASSERT_EQ(symlink("/dev/full", (f.File("setup.ini")).c_str()), 0);
       },
       [](const RunFolder& f) { settings::WriteSettings(f.Path(), f.File("templates.txt"), kEnd); },
       [](const RunFolder& f) {
         std::remove((f.File("setup.ini")).c_str());
         std::filesystem::rename(f.File("setup.keep"), f.File("setup.ini"));
       },
       "I/O error 112."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFolder folder(false);
    c.prepare(folder);
    std::size_t descriptors = OpenDescriptorCount();
    EXPECT_EQ(BoxTextOf([&] { c.action(folder); }), c.box);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    c.undo(folder);
    folder.ExpectInputsIntact();
    EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "(no error)") << "the next run";
    folder.ExpectFullSeries();
  }
}

}  // namespace
}  // namespace faults
