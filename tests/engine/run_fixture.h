// The replication run's tests' fixture, shared by run_test.cpp and the part of them only
// one platform has (run_linux_test.cpp).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/run.h"
#include "platform/errors.h"
#include "tests/support/test_support.h"

namespace run_test {

using testing_support::BoxTextOf;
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
  std::string Run(const std::string& source, const std::string& line, const std::string& base,
                  const engine::RunOptions& options = {}) {
    return BoxTextOf([&] {
      engine::StartDir = startDir_;
      engine::Replicate(source, line, base, options);
    });
  }

  // Runs "src.html" with the block before line (2 unless given) into out1.html, ... and
  // returns the page the run names as left incomplete when it stops ("" between pages), or
  // "(not stopped)" when it ends without stopping.
  std::string RunUntilStopped(const engine::RunOptions& options, const std::string& line = "2") {
    try {
      engine::StartDir = startDir_;
      engine::Replicate("src.html", line, "out", options);
    } catch (const engine::RunStopped& stopped) {
      return stopped.Page();
    }
    return "(not stopped)";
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

  TempDir dir_;
  std::string startDir_;
  std::string work_;
  std::optional<testing_support::CurrentDir> inWork_;
};

}  // namespace run_test
