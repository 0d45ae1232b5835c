// The replication run, end to end on real files: the pages it writes, byte for byte, and
// how it stops. What only one platform has is in run_posix_test.cpp.
#include "engine/run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "tests/run_fixture.h"
#include "tests/support/test_support.h"

namespace run_test {

// "§": two bytes in UTF-8 on Linux, one in the ANSI code page on Windows.
const std::string kSection = platform::CharacterLength(0xC2) == 2 ? "\xC2\xA7" : "\xA7";

TEST_F(RunTest, WritesOnePagePerBlockWithTheBlockBeforeTheChosenLine) {
  Settings("#");
  WriteBytes("src.html", "<html>\r\n<body>\r\n</body>\r\n</html>");
  WriteBytes("tpl.kvz", "<a href=1>\r\n#\r\n<a href=2>\r\n<a href=3>\r\n#\r\n");
  // The templates file holds two blocks, so the run writes out1.html and out2.html. A leftover
  // out3.html shows that it clears nothing past its own last page, and a leftover out1.html that
  // an existing page is overwritten.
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

// One run that must succeed, with the pages expected in number order. The whole list is compared,
// so a page too many fails a case just as a wrong byte does.
struct PagesCase {
  const char* name;
  std::string endLine;  // settings line 2
  std::string source;
  std::string templates;
  std::string line;
  std::vector<std::string> pages;
};

TEST_F(RunTest, PageSets) {
  // A page is the source's lines before the chosen one, the block, then the other lines, with CR
  // LF after each. A lone LF ends no line, but a CR closing the file does: "a\nb\r\nc\r" is the
  // two lines "a\nb" and "c". An end line is the end character and nothing else, and a file that
  // stops right after one starts no further block. Reading stops at 0x1A, so
  // "X\r\n#\x1A\r\nY\r\n#" gives the single block X.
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
    // Pages() would also list what the case before left: the case with three pages is followed by
    // one with a single page. Five names are enough, as no case here makes more than three pages,
    // and removing a missing file is no error.
    for (int k = 1; k <= 5; ++k) std::filesystem::remove("out" + std::to_string(k) + ".html");
    Settings(c.endLine);
    WriteBytes("src.html", c.source);
    WriteBytes("tpl.kvz", c.templates);
    EXPECT_EQ(Run("src.html", c.line, "out"), "") << c.name;
    EXPECT_EQ(Pages(), Visibles(c.pages)) << c.name;
  }
}

// A page's name is the base name exactly as given, then the page number, then ".html". An
// extension or a trailing blank in the base name is kept, so "page.html" gives "page.html1.html".
TEST_F(RunTest, PageNamesComeFromTheBaseName) {
  Settings("#");
  WriteBytes("src.html", "a");
  WriteBytes("tpl.kvz", "X\r\n#\r\n");
  // The run makes no folders itself: a base name in a missing one fails with "Invalid filename."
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

// The settings file stays in the start-up folder while the source, the templates file and the page
// are all relative names. The templates file exists only in "elsewhere", so looking for it beside
// the settings would end in an error instead of "".
TEST_F(RunTest, SettingsComeFromTheStartDirectoryAndNamesFromTheCurrentOne) {
  Settings("#");
  std::filesystem::create_directory("elsewhere");
  WriteBytes("elsewhere/src.html", "a");
  WriteBytes("elsewhere/tpl.kvz", "X\r\n#");
  testing_support::CurrentDir moved(work_ + "/elsewhere");
  EXPECT_EQ(Run("src.html", "1", "out"), "");
  // The full path proves which folder the page went to, whatever the current folder is.
  EXPECT_EQ(ReadBytes(work_ + "/elsewhere/out1.html"), "X\r\na\r\n");
}

// One run that must fail, with the text of its error. An empty list of pages means that no "out"
// page was created before the run stopped.
struct FailureCase {
  const char* name;
  std::string source;
  std::string line;
  std::string base;
  std::string message;
  std::vector<std::string> pages;  // pages "out*.html" left on disk
};

TEST_F(RunTest, FailuresStopTheRunWithTheirMessage) {
  // The source has three lines, hence "1 to 3"; an empty source still counts as one line, hence "1
  // to 1". Where page 2 is the source itself, page 1 is already complete when the clash stops the
  // run, and the list's second entry is the untouched source. The link shows that a clash is found
  // by the file reached, not by its name.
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
      // For link1.html this removes the link and not the source it points to. The error code keeps
      // a failed removal from throwing.
      std::filesystem::remove(name, ignored);
    }
    std::filesystem::create_directory("folder", ignored);
    // With the base name "tpl" page 1 is tpl1.html, so the templates file takes that name to make
    // the two clash.
    Settings("#", c.base == "tpl" ? "tpl1.html" : "tpl.kvz");
    const std::string source = "a\r\nb\r\nc";
    // Three blocks leave page 3 still to come when page 2 fails, so a run that went on after the
    // error would show an extra out3.html.
    const std::string templates = "X\r\n#\r\nY\r\n#\r\nZ\r\n#\r\n";
    WriteBytes("src.html", source);
    WriteBytes("empty.html", "");
    WriteBytes(c.base == "tpl" ? "tpl1.html" : "tpl.kvz", templates);
    // Written for its own case only, since in the others Pages() would count it as a page.
    if (c.source == "out2.html") WriteBytes("out2.html", source);
    // Windows makes no symbolic links for a program without the privilege to.
    std::error_code noLinks;
    // Made afresh for each case because the loop above removed it. A failure is kept in noLinks,
    // so that only the case that needs the link is skipped.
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

// Each run has an error that could come later but must not be the one reported: the first has no
// settings file and also a bad line number, and the missing settings file wins.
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
    // The unfinished page stays on disk after the failure, so each case must remove it before its
    // run.
    EXPECT_EQ(Pages(), Visibles({c.page1})) << c.name;
    EXPECT_EQ(platform::OpenFileCount(), 0u) << c.name;
  }
}

// Where the file system compares names without regard to letter case (Windows), a page
// whose name differs from the source's only in case is the source, and the system's
// sharing rule refuses it before any byte of the source changes.
TEST_F(RunTest, APageNamedAsTheSourceInAnotherLetterCaseIsRefused) {
  // Finds out how names compare here by writing one in lower case and looking for it in upper
  // case.
  WriteBytes("case.tmp", "");
  if (!Exists("CASE.TMP")) GTEST_SKIP() << "names here differ by letter case";
  Settings("#");
  WriteBytes("tpl.kvz", "X\r\n#\r\nY\r\n#\r\n");
  // With the base name "out", page 2 is out2.html, the same file as this source where case is
  // ignored. Page 1 does not clash, so it is written in full first.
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
  // A folder holding the page's name makes the failure come after page 1, while the source and the
  // templates file are in use.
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

}  // namespace run_test
