// The promise under faults, proved by answering every system call of a run (and of a
// settings save) in turn with each outcome the seam can give. A failed call stops the
// action with the message the failure maps to; every page finished before it is exact
// and the page being written is a prefix of what it would have been. An interrupted
// call, or a read or write that moves fewer bytes than asked, changes nothing: the
// output is byte for byte that of a clean action. A read that returns 0 ends the file
// it reads there. Whatever happens, the source page, the templates file and the
// settings file are unchanged (but for the save itself), no file is left open, and the
// next clean action works in full.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/run.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/testing.h"
#include "settings/settings_file.h"
#include "tests/support/fault_plan.h"
#include "tests/support/test_support.h"

namespace faults {
namespace {

using platform::sys::Call;
using platform::sys::Outcome;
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

// What an outcome must leave behind.
enum class Expect {
  Fails,     // the action stops with the row's box text
  Same,      // the action succeeds and its output is that of a clean action
  EndsFile,  // the file being read ends at that read
};

// The outcomes of the seam tried at every call they fit, with what each must leave.
struct SeamFault {
  std::string name;  // what the call does, for the failure message
  Outcome outcome;
  std::set<Call> only;  // the kinds of call it is given to; empty for every kind
  bool fromThenOn;      // given to every later call of those kinds too
  Expect expect;
  const char* box = nullptr;  // Fails: the error box's text
};
// The system's failures come in its own numbering (testing_support::SystemErrors); an
// interruption is tried where the system has one.
std::vector<SeamFault> SeamFaults() {
  std::vector<SeamFault> faults;
  for (const testing_support::SystemError& error : testing_support::SystemErrors()) {
    faults.push_back({std::string("fails with ") + error.name,
                      Outcome::Fail(error.error),
                      {},
                      false,
                      Expect::Fails,
                      error.box});
  }
  for (const testing_support::SystemError& error : testing_support::SystemErrors()) {
    faults.push_back({std::string("fails with ") + error.name + ", as does every later call",
                      Outcome::Fail(error.error),
                      {},
                      true,
                      Expect::Fails,
                      error.box});
  }
  if (int interrupted = testing_support::InterruptedError(); interrupted != 0) {
    faults.push_back({"is interrupted once", Outcome::Fail(interrupted), {}, false, Expect::Same});
  }
  const SeamFault shortened[] = {
      {"writes 1 byte", Outcome::Short(1), {Call::Write}, false, Expect::Same},
      {"writes 1 byte, as does every later write",
       Outcome::Short(1),
       {Call::Write},
       true,
       Expect::Same},
      {"reads 1 byte", Outcome::Short(1), {Call::Read}, false, Expect::Same},
      {"reads 1 byte, as does every later read",
       Outcome::Short(1),
       {Call::Read},
       true,
       Expect::Same},
      {"reads 0 bytes (the end of the file)",
       Outcome::Short(0),
       {Call::Read},
       false,
       Expect::EndsFile},
  };
  faults.insert(faults.end(), std::begin(shortened), std::end(shortened));
  return faults;
}

// The numbers (from 1) of the calls of a clean action that fault fits.
std::vector<std::size_t> PointsOf(const std::vector<Call>& calls, const SeamFault& fault) {
  std::vector<std::size_t> points;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    if (fault.only.empty() || fault.only.count(calls[k - 1]) != 0) points.push_back(k);
  }
  return points;
}

std::string Trace(const std::vector<Call>& calls, std::size_t k, const SeamFault& fault) {
  return "call " + std::to_string(k) + " of " + std::to_string(calls.size()) + " (" +
         CallName(calls[k - 1]) + ") " + fault.name;
}

// The end character: two bytes in UTF-8 on Linux; on Windows, whose characters are one
// byte each, that byte alone.
const std::string kEnd = platform::CharacterLength(0xC2) == 2 ? "\xC2\xA7" : "\xA7";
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
  explicit RunFolder(bool stale, engine::PageWrites writes = engine::PageWrites::PerLine)
      : stale_(stale), writes_(writes) {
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
    engine::RunOptions options;
    options.writes = writes_;
    engine::Replicate(source, "2", base, options);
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
  void ExpectFullSeries() const { EXPECT_TRUE(PagesAre(kPages)) << PagesNow(); }

  // Pages 1 to pages.size() are exactly pages, and the rest are as before the run.
  bool PagesAre(const std::vector<std::string>& pages) const {
    for (int k = 1; k <= kStalePages; ++k) {
      std::optional<std::string> expected = Before(k);
      if (k <= int(pages.size())) expected = pages[k - 1];
      if (ReadBytes(PageName(k)) != expected) return false;
    }
    return true;
  }

  // The pages as they are, for a failure message.
  std::string PagesNow() const {
    std::string text;
    for (int k = 1; k <= kStalePages; ++k) {
      std::optional<std::string> page = ReadBytes(PageName(k));
      text += "\n  page " + std::to_string(k) + ": " + (page ? Visible(*page) : "(none)");
    }
    return text;
  }

 private:
  std::optional<std::string> Before(int number) const {
    if (!stale_) return std::nullopt;
    return StalePage(number);
  }

  TempDir dir_;
  bool stale_;
  engine::PageWrites writes_;
  std::string settings_;
};

// The calls a clean action makes, in order.
template <typename Action>
std::vector<Call> CallsOf(Action action) {
  FaultPlan counting;
  action();
  return counting.Calls();
}

// Answers call k of action with the outcome of each row of the table, for every call k
// the row fits, and checks what every outcome must leave: the calls before k made as in
// the clean action, and nothing open. check(fault, k, box) then checks what that row's
// outcome leaves, and puts the folder back. Returns the number of calls tried; stops at
// the first failure.
template <typename Action, typename Check>
std::size_t SweepOutcomes(const std::string& what, const std::vector<Call>& calls, Action action,
                          Check check) {
  std::size_t total = 0;
  for (const SeamFault& fault : SeamFaults()) {
    std::vector<std::size_t> points = PointsOf(calls, fault);
    std::printf("%s, a call that %s: %zu points\n", what.c_str(), fault.name.c_str(),
                points.size());
    total += points.size();
    for (std::size_t k : points) {
      SCOPED_TRACE(what + ": " + Trace(calls, k, fault));
      std::size_t descriptors = OpenDescriptorCount();
      std::string box;
      {
        FaultPlan plan(k, fault.outcome, fault.fromThenOn, fault.only);
        box = BoxTextOf(action);
        EXPECT_GE(plan.Calls().size(), k) << "the action stopped before the call";
        if (plan.Calls().size() >= k) {
          EXPECT_EQ(plan.Calls()[k - 1], calls[k - 1]) << "the action took another road";
        }
      }
      EXPECT_EQ(platform::OpenFileCount(), 0u) << "a file stays in the sharing table";
      EXPECT_EQ(OpenDescriptorCount(), descriptors) << "a descriptor leaked";
      check(fault, k, box);
      if (::testing::Test::HasFailure()) return total;
    }
  }
  return total;
}

// What a run may end in when one read returns 0. With these small inputs every read
// returns a whole file or nothing, so the file that ends is one of the inputs, empty
// from that read on (the read at a file's real end changes nothing).
struct RunResult {
  std::string box;
  std::vector<std::string> pages;  // pages 1, 2, ... as written; later ones as before
};
std::vector<RunResult> RunsOverAnEmptiedFile() {
  const std::string sourceAlone = "<html>\r\n<body>\r\n<p>text</p>\r\n</body></html>\r\n";
  std::vector<RunResult> results = {
      {"", kPages},
      // The settings file: no templates name, so the templates are the absent standard
      // stream, and the first read of them fails.
      {"I/O error 6.", {"<html>\r\n"}},
      // The templates file: page 1 gets no block, and the run ends with it.
      {"", {sourceAlone}},
      // The source while its lines are counted: line 2 is out of range.
      {"Line number 2 is out of range (1 to 1)", {}},
  };
  // The source in pass k: page k is one empty line, and the pass that reached no
  // insertion ends the run.
  for (std::size_t k = 1; k <= kPages.size(); ++k) {
    std::vector<std::string> pages(kPages.begin(), kPages.begin() + (k - 1));
    pages.push_back("\r\n");
    results.push_back({"", pages});
  }
  return results;
}

// The sweep of a run whose pages are written as writes says. With whole pages, where
// keptSource, the source is older than the clock by the margin of its kept bytes, so
// that every page after the count takes them: the run then reads it once.
void SweepRuns(engine::PageWrites writes, const std::string& how, bool keptSource = false) {
  const std::vector<RunResult> overAnEmptiedFile = RunsOverAnEmptiedFile();
  std::size_t total = 0;
  testing_support::ChangeStampMarginHeld margin(
      keptSource ? 1 : testing_support::ChangeStampMarginHeld::kNever);
  for (bool stale : {false, true}) {
    RunFolder folder(stale, writes);
    if (keptSource) {
      ASSERT_TRUE(
          testing_support::ChangeStampMarginHeld::WaitUntilOlder(folder.File("source.html")));
    }
    auto run = [&] { folder.Run(); };
    std::vector<Call> calls = CallsOf(run);
    folder.ExpectFullSeries();
    folder.ResetPages();
    ASSERT_FALSE(calls.empty());

    auto check = [&](const SeamFault& fault, std::size_t, const std::string& box) {
      folder.ExpectInputsIntact();
      switch (fault.expect) {
        case Expect::Fails:
          EXPECT_EQ(box, fault.box);
          folder.ExpectPagesAfterFailure();
          break;
        case Expect::Same:
          EXPECT_EQ(box, "");
          folder.ExpectFullSeries();
          break;
        case Expect::EndsFile: {
          bool known = false;
          for (const RunResult& result : overAnEmptiedFile) {
            known = known || (box == result.box && folder.PagesAre(result.pages));
          }
          EXPECT_TRUE(known) << "no run over an emptied input ends so: " << box
                             << folder.PagesNow();
          break;
        }
      }
      folder.ResetPages();
      EXPECT_EQ(BoxTextOf(run), "") << "the next run";
      folder.ExpectFullSeries();
      folder.ResetPages();
    };
    total +=
        SweepOutcomes(how + (stale ? " over old pages" : " in a new folder"), calls, run, check);
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("%s: %zu points in all\n", how.c_str(), total);
}

TEST(RunFaultSweep, EveryCallOfARunMeetsEveryOutcome) {
  SweepRuns(engine::PageWrites::PerLine, "run");
}

// Whole pages keep the same promise: a page stopped by a failure holds what it had been
// given, as far as the disk took it.
TEST(RunFaultSweep, EveryCallOfARunOfWholePagesMeetsEveryOutcome) {
  SweepRuns(engine::PageWrites::WholePage, "run of whole pages");
}

// And so do they where the source's bytes are kept from its count to the last page.
TEST(RunFaultSweep, EveryCallOfARunOfWholePagesOverAKeptSourceMeetsEveryOutcome) {
  SweepRuns(engine::PageWrites::WholePage, "run of whole pages over a kept source", true);
}

// A run that stops at a missing source reaches the one call a full run never makes: the
// look at the folder that tells a missing file (2) from a missing folder (3).
TEST(RunFaultSweep, EveryCallOfARunWithAMissingSourceMeetsEveryOutcome) {
  if (!testing_support::MissingFileNeedsALook()) {
    GTEST_SKIP() << "the system tells a missing file from a missing folder itself";
  }
  RunFolder folder(false);
  auto runMissing = [&] { folder.Run(folder.File("missing.html"), folder.File("page")); };
  std::vector<Call> calls;
  {
    FaultPlan counting;
    EXPECT_EQ(BoxTextOf(runMissing), "File not found.");
    calls = counting.Calls();
  }
  // Calls after the look at the folder close the templates file on the way out: their
  // failure is not reported over the missing source.
  std::size_t lookAtFolder = 0;
  for (std::size_t k = 1; k <= calls.size(); ++k) {
    if (calls[k - 1] == Call::Stat) lookAtFolder = k;
  }
  ASSERT_NE(lookAtFolder, 0u) << "the run did not look at the source's folder";

  auto check = [&](const SeamFault& fault, std::size_t k, const std::string& box) {
    // Whatever else a read of the settings file meets, the source is still missing.
    bool fails = fault.expect == Expect::Fails && k <= lookAtFolder;
    EXPECT_EQ(box, fails ? fault.box : "File not found.");
    folder.ExpectInputsIntact();
    EXPECT_FALSE(ReadBytes(folder.PageName(1))) << "a page was created";

    EXPECT_EQ(BoxTextOf(runMissing), "File not found.") << "the next run";
    EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "") << "a run of the real source";
    folder.ExpectFullSeries();
    folder.ResetPages();
  };
  std::size_t total = SweepOutcomes("run with a missing source", calls, runMissing, check);
  std::printf("runs with a missing source: %zu points in all\n", total);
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

  // The settings file as it was before the save: the old one, or none.
  std::optional<std::string> Before() const {
    return oldFile_ ? std::optional<std::string>(kOldSettings) : std::nullopt;
  }

  // Temporary files of a save left in the folder (removed, so the next check starts clean).
  std::size_t TakeStrayFiles() const {
    std::size_t stray = 0;
    for (const std::string& name : Entries(Path())) {
      if (name.rfind(".setup.ini.", 0) == 0) {
        std::remove(File(name).c_str());
        ++stray;
      }
    }
    return stray;
  }

  static inline const std::string kOldSettings = "old-templates.kvz\r\n#";

 private:
  bool oldFile_;
};

// A save is one step: whichever call fails, the settings file is the old one (or none)
// when the failure came before the rename, and the whole new one after it; never a part.
TEST(SettingsFaultSweep, EveryCallOfASaveMeetsEveryOutcome) {
  std::size_t total = 0;
  for (bool oldFile : {false, true}) {
    SaveFolder folder(oldFile);
    auto save = [&] { folder.Save(); };
    std::vector<Call> calls = CallsOf(save);
    EXPECT_EQ(ReadBytes(folder.File("setup.ini")), folder.Settings());
    EXPECT_EQ(folder.TakeStrayFiles(), 0u);
    folder.ResetSettings();
    std::size_t rename = 0;
    std::size_t temporaryOpen = 0;
    // The temporary file's open is the last open before the first write (a platform may
    // look at the target with an open of its own first).
    bool written = false;
    for (std::size_t k = 1; k <= calls.size(); ++k) {
      if (calls[k - 1] == Call::Rename) rename = k;
      if (calls[k - 1] == Call::Open && !written) temporaryOpen = k;
      if (calls[k - 1] == Call::Write) written = true;
    }
    ASSERT_NE(rename, 0u) << "the save renamed nothing";
    const testing_support::SaveEnd end = testing_support::EndOfASave(oldFile);
    ASSERT_EQ(calls.back(), end.call) << "the save ends with " << CallName(end.call);

    // A save reads nothing: the outcomes of reads find no call here.
    auto check = [&](const SeamFault& fault, std::size_t k, const std::string& box) {
      std::optional<std::string> file = ReadBytes(folder.File("setup.ini"));
      if (fault.expect != Expect::Fails) {
        EXPECT_EQ(box, "");
        EXPECT_EQ(file, folder.Settings());
      } else if (box.empty()) {
        // Two failures do not fail a save: a folder that refuses the temporary file, where
        // the file is then written in place, and (on POSIX) the close of the folder after
        // its flush.
        bool inPlace = k == temporaryOpen &&
                       fault.outcome.error == testing_support::AccessDeniedError() &&
                       !fault.fromThenOn;
        EXPECT_TRUE(inPlace || (k == calls.size() && end.mayFail)) << "the save did not fail";
        EXPECT_EQ(file, folder.Settings());
      } else {
        EXPECT_EQ(box, fault.box);
        if (k <= rename) {
          EXPECT_EQ(file, folder.Before()) << "the old settings file changed";
        } else {
          EXPECT_EQ(file, folder.Settings()) << "the renamed file is not the new one";
        }
      }
      // Only a failed removal leaves what it removes behind: of the temporary file itself,
      // or (on Windows, the save's last call) of the old file's backup once the new file is
      // in place.
      std::size_t stray = folder.TakeStrayFiles();
      if (!fault.fromThenOn && !(k == calls.size() && end.mayFail)) {
        EXPECT_EQ(stray, 0u) << "a temporary file is left";
      }
      EXPECT_EQ(platform::OpenFileCount(), 0u);
      EXPECT_EQ(BoxTextOf(save), "") << "the next save";
      EXPECT_EQ(ReadBytes(folder.File("setup.ini")), folder.Settings());
      EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "") << "the next run";
      folder.ExpectFullSeries();
      folder.ResetPages();
      folder.ResetSettings();
    };
    total += SweepOutcomes(oldFile ? "save over old settings" : "save anew", calls, save, check);
    if (HasFailure()) return;
  }
  std::printf("saves: %zu points in all\n", total);
}

// Faults the machine makes for real, without the seam.
TEST(RealFaults, FileSizeLimitAndFoldersStopTheActionAndLeaveNothingOpen) {
  struct Case {
    const char* name;
    // The most bytes a file may grow to during the action (0: no limit). Where the
    // system has no such limit (Windows) the case is left out.
    std::uint64_t sizeLimit;
    // Prepares the folder and performs the action; undone by the folder's end.
    void (*prepare)(const RunFolder&);
    void (*action)(const RunFolder&);
    void (*undo)(const RunFolder&);
    const char* box;
  };
  const Case cases[] = {
      {"page past the file-size limit", 100, [](const RunFolder&) {},
       [](const RunFolder& f) { f.Run(); }, [](const RunFolder&) {}, "I/O error 112."},
      {"source is a folder", 0,
       [](const RunFolder& f) { std::filesystem::create_directory(f.File("folder")); },
       [](const RunFolder& f) { f.Run(f.File("folder"), f.File("page")); },
       [](const RunFolder& f) { std::filesystem::remove(f.File("folder")); },
       "File access denied."},
      {"settings saved past the file-size limit", 10, [](const RunFolder&) {},
       [](const RunFolder& f) { settings::WriteSettings(f.Path(), "other.kvz", "#"); },
       [](const RunFolder&) {}, "I/O error 112."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFolder folder(false);
    c.prepare(folder);
    std::size_t descriptors = OpenDescriptorCount();
    if (c.sizeLimit != 0 && !testing_support::LimitFileSize(c.sizeLimit)) {
      std::printf("%s: no file-size limit here\n", c.name);
      c.undo(folder);
      continue;
    }
    std::string box = BoxTextOf([&] { c.action(folder); });
    if (c.sizeLimit != 0) testing_support::LimitFileSize(0);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(platform::OpenFileCount(), 0u);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    c.undo(folder);
    folder.ExpectInputsIntact();
    EXPECT_EQ(BoxTextOf([&] { folder.Run(); }), "") << "the next run";
    folder.ExpectFullSeries();
  }
}

}  // namespace
}  // namespace faults
