// The replication run: from the source page and the templates file named in the
// settings file, writes BaseName + k + ".html" for k = 1, 2, ...: page k is the source
// page with block k of the templates file inserted before source line InsertLine.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "engine/run_values.h"
#include "platform/text_file.h"

namespace engine {

class PageSink;

// Raised by a run that was asked to stop (RunOptions::stop) and has stopped at a line
// boundary. It is not an error: nobody is to be shown a box for it. The run leaves the
// disk as a failure at that point would: the page under way keeps the lines it was given,
// no later page is created, and no file is left open.
class RunStopped : public std::exception {
 public:
  // page: the name of the page left incomplete; empty when the run stopped between two
  // pages, with every page it began complete.
  explicit RunStopped(std::string page) : page_(std::move(page)) {}
  const char* what() const noexcept override { return "the run was stopped"; }
  const std::string& Page() const noexcept { return page_; }

 private:
  std::string page_;
};

// The whole run, as the "Размножить" button performs it. sourceName, lineNumberText
// and baseName are the main window's three fields as typed; "setup.ini" is read from
// StartDir. Throws platform::Error (InOutError, ConvertError, or the refusal of
// a line number no pass can reach) and leaves no file open; pages written before a
// failure stay as far as they got.
void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName);

// How the pages reach the disk. Either way the pages, the checks and the errors are the
// same, in the same order.
enum class PageWrites {
  // Each line by its own open, write and close: the button's way.
  PerLine,
  // Each page by one open, one write and one close. On a failure the page gets what it
  // had received before the error is raised, so only a process killed during a page
  // leaves it shorter than PerLine would have.
  WholePage,
};

struct RunOptions {
  PageWrites writes = PageWrites::PerLine;
  // Which bytes end a line of "setup.ini", the source and the templates file. The pages
  // end every line in CR LF either way.
  platform::LineEnds lineEnds = platform::LineEnds::Cr;
  // When set, called as each page is begun with its number and the number of pages the
  // templates file holds blocks for (counted once before page 1, by a read of its own;
  // 0 when that read fails, which the run itself then reports where it always would).
  std::function<void(std::int64_t page, std::int64_t pages)> progress;
  // When set and lines end at CR alone (LineEnds::Cr), called with the name of
  // "setup.ini", of the source or of the templates file, at most once a name, when what
  // the run read of it holds a LF and no CR: the file is then one line, most likely one
  // whose lines end in LF alone. The source is judged when the run has counted its lines,
  // before page 1; "setup.ini" once read; the templates file when the run ends or stops.
  std::function<void(const std::string& name)> lfWithoutCr;
  // When set, read (one relaxed load) before each page is begun, before each line is put
  // on a page (with whole pages, before each run of lines taken at once from the source's
  // buffer, 64 KiB at most, and before each line of a block), and before each read (64 KiB at most)
  // of the counts made before page 1; once it holds true the run stops there and raises RunStopped,
  // during the counts as before page 1. It may be set from any thread, or from a signal handler
  // (the atomic is lock-free).
  const std::atomic<bool>* stop = nullptr;
};

// The same run with options; Replicate above is this with the defaults.
void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName, const RunOptions& options);

// Copies the next block of TemplatesFile onto the page, reading each line into line: up
// to the line that is exactly end (not written), through a "sdfgsdfg+5445" line
// (written), or to the end of the templates file. Throws InOutError.
void CopyTemplateBlock(std::string& line, PageSink& page, const std::string& end);

}  // namespace engine
