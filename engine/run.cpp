#include "engine/run.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/page_sink.h"
#include "platform/errors.h"
#include "platform/str_to_int.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"

namespace engine {

using platform::LineEnds;
using platform::StrToInt;
using platform::TextFile;

namespace {

const std::string kBlockEndLine = "sdfgsdfg+5445";

// Files the run has open when a failure abandons it are closed on the way out, so that
// the next run can open them again.
struct RunFilesClosed {
  ~RunFilesClosed() {
    SourceFile.CloseQuietly();
    // The bytes of a source read whole are not kept past the run.
    SourceFile.ReadWholeFiles(0);
    TemplatesFile.CloseQuietly();
    SettingsFile.CloseQuietly();
  }
};

// Tells the run's caller of each file that, read with lines ending at CR alone, held a
// LF and no CR in what the run read of it: once a name.
class LfWithoutCrNotices {
 public:
  explicit LfWithoutCrNotices(const RunOptions& options) : options_(options) {}

  void Judge(const TextFile& file) {
    if (!options_.lfWithoutCr || options_.lineEnds != LineEnds::Cr || !file.LfWithoutCr()) return;
    if (std::find(told_.begin(), told_.end(), file.Name()) != told_.end()) return;
    told_.push_back(file.Name());
    options_.lfWithoutCr(file.Name());
  }

 private:
  const RunOptions& options_;
  std::vector<std::string> told_;
};

// Whether the run's caller has asked it to stop.
bool StopAsked(const std::atomic<bool>* stop) {
  return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// With whole pages, a source of at most this many bytes is read whole for each page (and
// its bytes kept from one page to the next where TextFile may keep them), whatever its
// lines are: at most this much memory beyond the page.
constexpr std::size_t kWholeSourceMost = 4 * 1024 * 1024;

// The source's lines, and the bytes they make on a page (each line, then CR LF).
struct SourceCount {
  std::int64_t lines = 0;
  std::uint64_t pageBytes = 0;
  // The source's length at the count's open, where the system gave one. Equal to
  // pageBytes with no 0x1A met, every line of it ends in CR LF: the page's source lines
  // are the source's bytes as they stand (Clean).
  std::optional<std::uint64_t> length;
  bool endByte = false;  // a 0x1A ended it
  // The whole read the count made (TextFile::WholeReadNumber), 0 for none.
  std::uint64_t wholeRead = 0;

  bool Clean() const { return length == pageBytes && !endByte; }
};

// Counts the source, passing over each line without copying it; a stop asked meanwhile
// ends the count at its next read, with the count cut short. An empty name (a standard
// stream the program does not have) is not counted.
SourceCount CountSourceLines(const std::atomic<bool>* stop) {
  struct ReadsUnwatched {
    ~ReadsUnwatched() { SourceFile.StopReadsWhen(nullptr); }
  } unwatched;
  SourceFile.StopReadsWhen(stop);
  SourceFile.OpenForRead();
  SourceCount count;
  if (platform::FileStamp stamp; SourceFile.Stamp(stamp)) count.length = stamp.size;
  count.lines = SourceFile.SkipLines(count.pageBytes);
  count.pageBytes += 2 * static_cast<std::uint64_t>(count.lines);
  count.endByte = SourceFile.MetEndOfFileByte();
  if (!SourceFile.Stopped()) count.wholeRead = SourceFile.WholeReadNumber();
  SourceFile.CloseText();
  return count;
}

// Reads the next block of templates into line, one line at a time, and hands put each
// line that goes on the page: up to the line that is exactly end (not put), through a
// kBlockEndLine line (put), or to the end of the file. The one place that knows where a
// block ends: the run copies with it (CopyTemplateBlock), the page count skips with it.
template <typename Put>
void ReadTemplateBlock(TextFile& templates, std::string& line, const std::string& end, Put put) {
  while (!templates.AtFileEnd()) {
    templates.NextLine(line);
    if (line == end) return;
    put(line);
    if (line == kBlockEndLine) return;
  }
}

// The pages the run will write: one per block, and one when the templates file is empty.
// Read through a handle of its own, before the run reads the templates; 0 when that
// read fails. A stop asked meanwhile ends the count at its next read.
std::int64_t CountPages(LineEnds lineEnds, const std::atomic<bool>* stop) {
  try {
    TextFile templates;
    templates.SetLineEnds(lineEnds);
    templates.StopReadsWhen(stop);
    templates.Bind(TemplatesName);
    templates.OpenForRead();
    std::string line;
    std::int64_t pages = 0;
    do {
      ++pages;
      ReadTemplateBlock(templates, line, EndChar, [](const std::string&) {});
    } while (!templates.AtFileEnd());
    templates.CloseText();
    return pages;
  } catch (const platform::Error&) {
    return 0;
  }
}

// CopyTemplateBlock, stopping before any line of the block when stop is asked.
void CopyTemplateBlock(std::string& line, PageSink& page, const std::string& end,
                       const std::atomic<bool>* stop) {
  ReadTemplateBlock(TemplatesFile, line, end, [&page, stop](const std::string& text) {
    if (StopAsked(stop)) throw RunStopped(OutName);
    page.Line(text);
  });
}

}  // namespace

void CopyTemplateBlock(std::string& line, PageSink& page, const std::string& end) {
  CopyTemplateBlock(line, page, end, nullptr);
}

void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName) {
  Replicate(sourceName, lineNumberText, baseName, RunOptions{});
}

void Replicate(const std::string& sourceName, const std::string& lineNumberText,
               const std::string& baseName, const RunOptions& options) {
  RunFilesClosed closedOnTheWayOut;
  LfWithoutCrNotices notices(options);
  SettingsFile.SetLineEnds(options.lineEnds);
  SourceFile.SetLineEnds(options.lineEnds);
  TemplatesFile.SetLineEnds(options.lineEnds);
  settings::ReadRunSettings(SettingsFile, StartDir, TemplatesName, EndChar);
  notices.Judge(SettingsFile);

  SourceName = sourceName;
  BaseName = baseName;
  InsertLine = StrToInt(lineNumberText);

  SourceFile.Bind(SourceName);
  TemplatesFile.Bind(TemplatesName);
  TemplatesFile.OpenForRead();

  // With whole pages the source is read whole, so that its lines go on the page from
  // where they were read (KeptLines), and its count's bytes are kept for the pages where
  // TextFile may keep them. The count reads any source whole: it holds no page meanwhile,
  // and reads nothing past a 0x1A.
  const bool wholePages = options.writes == PageWrites::WholePage;
  SourceFile.ReadWholeFiles(wholePages ? std::numeric_limits<std::size_t>::max() / 2 : 0);

  // A line number that no pass reaches would never consume a block: refuse it before
  // any page is created.
  // The counts before page 1 read every byte of the source and the templates file: a stop
  // asked during them ends the run there, as one asked before page 1.
  SourceCount source;
  if (!SourceName.empty()) {
    source = CountSourceLines(options.stop);
    if (StopAsked(options.stop)) throw RunStopped({});
    std::int64_t last = std::max<std::int64_t>(source.lines, 1);
    notices.Judge(SourceFile);
    if (InsertLine < 1 || InsertLine > last) {
      throw platform::Error("Line number " + std::to_string(InsertLine) +
                            " is out of range (1 to " + std::to_string(last) + ")");
    }
  }

  // The pages read the source whole where it is small, or where its bytes are the page's
  // source lines as they stand and go on it uncopied (lines ending at CR: with a lone LF
  // ending lines too, every line is copied): the memory beyond the page stays small. A
  // larger source with other lines is read by bufferfuls.
  std::size_t wholeSourceMost = wholePages ? kWholeSourceMost : 0;
  if (wholePages && options.lineEnds == LineEnds::Cr && source.Clean() &&
      source.pageBytes <= std::numeric_limits<std::size_t>::max() / 2) {
    wholeSourceMost = std::max(wholeSourceMost, static_cast<std::size_t>(source.pageBytes));
  }
  SourceFile.ReadWholeFiles(wholeSourceMost);
  const bool sourceReadWhole = source.length.has_value() && *source.length <= wholeSourceMost;
  // A pass over the very bytes the count read, and found clean, puts the lines after the
  // block on the page at once, looking at none of them.
  const std::uint64_t cleanBytes = wholePages && source.Clean() ? source.wholeRead : 0;

  const std::int64_t pages = options.progress ? CountPages(options.lineEnds, options.stop) : 0;
  if (StopAsked(options.stop)) throw RunStopped({});
  LinePages linePages;
  // A page of a source read whole needs room for its block and little else.
  WholePages wholePageSink(sourceReadWhole ? 0 : source.pageBytes);
  PageSink& sink = wholePages ? static_cast<PageSink&>(wholePageSink) : linePages;
  const std::int64_t atOnce = sink.LinesAtOnce();
  FileNo = 0;
  // CurLine is the line read last. Lines passed without a copy leave it to be set from
  // the source when the page ends or the run stops, a failure of such a line's own
  // append included.
  bool curLinePassed = false;
  auto LastLineRead = [&curLinePassed] {
    if (curLinePassed) CurLine.assign(SourceFile.LastLine());
    curLinePassed = false;
  };
  try {
    for (;;) {
      if (StopAsked(options.stop)) throw RunStopped({});
      LineNo = 0;
      SourceFile.OpenForRead();
      ++FileNo;
      if (options.progress) options.progress(FileNo, pages);
      sink.Begin(OutName, FileNo, BaseName);
      // The pass's lines; whole is whether the pages are whole, so that the line-by-line
      // pass is made without a step of theirs. Returns whether the block was inserted.
      auto passLines = [&](auto whole) {
        constexpr bool kWhole = decltype(whole)::value;
        bool inserted = false;
        do {
          if (StopAsked(options.stop)) throw RunStopped(OutName);
          [[maybe_unused]] std::string_view lines;
          if constexpr (kWhole) {
            if (inserted && cleanBytes != 0 && SourceFile.WholeReadNumber() == cleanBytes &&
                SourceFile.PassRemainingLines(lines)) {
              sink.KeptLines(lines);
              // Each of the source.lines lines, the block counted as one more.
              LineNo = source.lines + 1;
              curLinePassed = true;
              continue;
            }
          }
          // Lines that stand whole in the source's buffer with CR LF breaks go on the page
          // as they stand, as many as come before the block (with whole pages, as many at
          // once as the sink takes).
          if (LineNo + 1 != InsertLine) {
            if constexpr (kWhole) {
              // The read the line's read below would make, made here once the buffer is
              // used up (at a pass's first line, with the source read whole): the lines
              // then go on the page where they stand too.
              SourceFile.AtFileEnd();
              const std::int64_t most =
                  LineNo < InsertLine ? std::min(InsertLine - 1 - LineNo, atOnce) : atOnce;
              if (const std::int64_t passed = SourceFile.PassWholeLines(most, lines)) {
                if (SourceFile.HoldsWholeFile()) {
                  sink.KeptLines(lines);
                } else {
                  sink.Lines(lines);
                }
                LineNo += passed;
                curLinePassed = true;
                continue;
              }
            } else {
              const std::int64_t most = LineNo < InsertLine
                                            ? InsertLine - 1 - LineNo
                                            : std::numeric_limits<std::int64_t>::max();
              // Set before: a line passed whose append fails is the line read last.
              curLinePassed = true;
              if (const std::int64_t passed = sink.PassLines(SourceFile, most, options.stop)) {
                LineNo += passed;
                continue;
              }
            }
          }
          ++LineNo;
          curLinePassed = false;
          if (LineNo == InsertLine) {
            CopyTemplateBlock(CurLine, sink, EndChar, options.stop);
            inserted = true;
          } else {
            SourceFile.NextLine(CurLine);
            sink.Line(CurLine);
          }
        } while (!SourceFile.AtFileEnd());
        return inserted;
      };
      const bool inserted = wholePages ? passLines(std::true_type{}) : passLines(std::false_type{});
      LastLineRead();
      sink.End();
      // A pass that inserted nothing (the source shrank since it was counted) would
      // repeat for ever: the run ends after it.
      if (TemplatesFile.AtFileEnd() || !inserted) break;
    }
  } catch (...) {
    LastLineRead();
    sink.Abandon();
    notices.Judge(TemplatesFile);
    throw;
  }
  notices.Judge(TemplatesFile);

  SourceFile.CloseText();
  TemplatesFile.CloseText();
}

}  // namespace engine
