// Where the run writes the lines of its pages: the one choice between the two ways of
// writing the same pages. The run decides what goes on a page and in which order; a sink
// only decides how the bytes reach the disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/page_lock.h"
#include "platform/text_file.h"

namespace engine {

// The name of page number: base + number + ".html".
std::string PageName(std::int64_t number, const std::string& base);

// The per-line page routines, which LinePages writes with. Both reuse one handle of this
// module, so that appending a line allocates nothing, and close it on every way out.
//
// Creates the empty page base + number + ".html" (truncating an old one) and sets name
// to its name. Throws InOutError.
void MakeOutputFile(std::string& name, std::int64_t number, const std::string& base);
// Appends text and CR LF to the file name, with its own open, write and close. Throws
// InOutError.
void AppendLine(std::string_view text, const std::string& name);

// A page is the run's alone from Begin to End or Abandon: a sink holds the page's lock
// (platform::PageLock) through that time, taken before the page is created or cut, so
// that a second run meeting the page stops there (code 33) instead of writing into it.
class PageSink {
 public:
  virtual ~PageSink() = default;

  // Takes the page's lock, then creates the empty page PageName(number, base),
  // truncating an old one, and sets name to its name. Throws InOutError, with the page
  // left as the failed create leaves it; a page another run holds is left untouched.
  virtual void Begin(std::string& name, std::int64_t number, const std::string& base) = 0;
  // Adds text and CR LF to the page begun last. Throws InOutError.
  virtual void Line(std::string_view text) = 0;
  // Adds whole lines to the page begun last, as Line for each of them: their bytes, each
  // line's text followed by CR LF, at most LinesAtOnce() lines. Throws InOutError.
  virtual void Lines(std::string_view lines) = 0;
  // Lines, for bytes that stay where they are, unchanged, until the page ends (End or
  // Abandon returns): a sink may write them from there rather than copy them. As Lines
  // unless a sink does so.
  virtual void KeptLines(std::string_view lines) { Lines(lines); }
  // The most lines one call of Lines takes.
  virtual std::int64_t LinesAtOnce() const noexcept = 0;
  // Adds the source's next lines to the page begun last, as Lines does, taking them where
  // they stand in its buffer (TextFile::PassWholeLines): at most most lines, and none where
  // the next one is not such a line. A sink that takes one line at a time looks at *stop
  // (nullptr: none) after each line and passes no more once it holds true; the caller looks
  // at it before the first. Returns how many lines were added. Throws InOutError, with the
  // source standing after the line that failed.
  virtual std::int64_t PassLines(platform::TextFile& source, std::int64_t most,
                                 const std::atomic<bool>* stop);
  // The page is complete: every byte of it is on disk once End returns, and its lock is
  // released. Throws InOutError.
  virtual void End() = 0;
  // The run stops during the page: every line the page was given is put on disk as far
  // as the disk takes it, and the page is closed and its lock released. Never throws.
  virtual void Abandon() noexcept = 0;
};

// Each line appended by its own open, write and close (MakeOutputFile and AppendLine):
// at every moment the disk holds every line given so far.
class LinePages final : public PageSink {
 public:
  void Begin(std::string& name, std::int64_t number, const std::string& base) override;
  void Line(std::string_view text) override;
  // One line a call, appended from where it is.
  void Lines(std::string_view lines) override;
  std::int64_t LinesAtOnce() const noexcept override { return 1; }
  // Each line appended by its own open, write and close, straight from the source's buffer.
  std::int64_t PassLines(platform::TextFile& source, std::int64_t most,
                         const std::atomic<bool>* stop) override;
  void End() override;
  void Abandon() noexcept override;

 private:
  const std::string* name_ = nullptr;
  std::uint64_t binds_ =
      0;  // the handle of the per-line routines was bound to *name_ at this count
  platform::PageLock lock_;
};

// The page opened once, when it is created (on POSIX that open's descriptor takes the
// page's lock too: PageLock::TakeAndCreate), built in memory and handed to the file by
// one write at its end, then closed: three calls a page (and the lock's) instead of
// three a line. Lines come in by bufferfuls of the source where they stand whole with
// CR LF breaks (Lines). Until End (or Abandon) the disk holds the empty page; a process killed
// during a page leaves it shorter than LinePages would have.
//
// Lines given as kept (KeptLines) are not copied: the page's one write gathers them from
// where they stand (OsFile::Write of byte runs: one writev on POSIX), with the bytes built
// in memory (the block, lines that did not stand whole) between them. A page of a source
// read whole is then written from the source's bytes and its block in one call, and its
// kept lines take no room here.
//
// Memory: the largest page, kept for the next. Room for a page is made at its beginning,
// for the bytes its source lines make (sourceBytes, counted before the run) and those of
// the largest block so far; only a page that outgrows it (a larger block, or a source
// that grew) is given more, an eighth more than it needs, and moved rather than copied
// where the allocator can. Nothing is doubled: the memory a page takes is its size and
// little more.
class WholePages final : public PageSink {
 public:
  explicit WholePages(std::uint64_t sourceBytes = 0);
  WholePages(const WholePages&) = delete;
  WholePages& operator=(const WholePages&) = delete;
  ~WholePages() override;

  void Begin(std::string& name, std::int64_t number, const std::string& base) override;
  void Line(std::string_view text) override;
  void Lines(std::string_view lines) override;
  void KeptLines(std::string_view lines) override;
  std::int64_t LinesAtOnce() const noexcept override;
  void End() override;
  void Abandon() noexcept override;

 private:
  // Room for at least bytes in all. Throws std::bad_alloc.
  void MakeRoom(std::size_t bytes);
  // bytes more of page_, just put at its end, go on the page after what it has.
  void Built(std::size_t bytes);
  // Writes every byte the page was given, in order. Throws InOutError.
  void WriteGiven();

  // A run of the page's bytes: bytes of page_ from at, or (kept) bytes kept where they are.
  struct Part {
    const char* kept;
    std::size_t at;
    std::size_t size;
  };

  platform::PageLock lock_;
  platform::OsFile file_;
  std::size_t sourceBytes_;
  std::size_t blockBytes_ = 0;  // the most a page has held beyond its source lines
  char* page_ = nullptr;        // room_ bytes from malloc, of which size_ are the page's
  std::size_t size_ = 0;
  std::size_t room_ = 0;
  // The page in order, once lines were given as kept; empty while page_ alone holds it.
  std::vector<Part> parts_;
  std::vector<platform::ByteRun> runs_;  // parts_ for the write, reused
};

}  // namespace engine
