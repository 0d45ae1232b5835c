// Text line files: the one line model that every file of the program follows.
//
// Reading: a line ends at CR, or CR LF (a lone LF is an ordinary byte of the line); the
// last line may end without a break. The file ends where no bytes remain or at the first
// 0x1A byte: neither it nor anything after it is ever read. Reading at the end is not an
// error: it yields empty lines and 0x1A. Lines have no length limit. A handle can be
// told to end lines at a lone LF too (LineEnds::CrOrLf), for files made where lines end
// in LF alone; CR LF is still one break, and 0x1A still ends the file.
// Writing: PutLine ends each line with CR LF; nothing is translated. Written bytes are
// held and handed to the file when the buffer fills and at CloseText, where a failure to
// hand them over surfaces.
//
// Every failure is raised as InOutError. Using a handle in a state that does
// not allow the operation: closing or writing a closed handle 103, reading a handle not
// open for reading 104, writing a handle open for reading 105.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

inline constexpr char kEndOfFileByte = '\x1A';

// Which bytes end a line when reading.
enum class LineEnds {
  // CR, or CR LF; a lone LF is an ordinary byte. The program's own model, and the default.
  Cr,
  // CR, CR LF, or a lone LF. LF CR is then two breaks, with an empty line between.
  CrOrLf,
};

class TextFile {
 public:
  static constexpr std::size_t kDefaultBufferSize = 64 * 1024;

  // bufferSize: bytes read from the file at a time, and bytes held for writing before
  // they are handed over. Tests use small sizes to make lines straddle refills.
  explicit TextFile(std::size_t bufferSize = kDefaultBufferSize);
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  // A file still open is closed quietly; bytes still held are dropped.
  ~TextFile() = default;

  // Gives the handle a file name; opens nothing and never fails. A file still open
  // under the old name is closed quietly, so that it cannot stay locked. Until the next
  // Bind, reopening the name for appending takes the file found at the last open (see
  // OsFile::Open).
  void Bind(std::string name);
  const std::string& Name() const noexcept { return name_; }

  // Which bytes end a line from now on; kept across Bind and every open.
  void SetLineEnds(LineEnds ends) noexcept { lineEnds_ = ends; }

  // From now on each read of the file first looks at *stop (nullptr: none is looked at);
  // once it holds true the handle reads as at the end of the file, and Stopped() is true
  // until the next open. For a pass that only counts, which a stop may end anywhere: it
  // then looks at the stop every bufferful. Kept across Bind and every open.
  void StopReadsWhen(const std::atomic<bool>* stop) noexcept { stop_ = stop; }
  bool Stopped() const noexcept { return stopped_; }

  // Whole reads. From now on each open for reading of a file whose length at the open is
  // at most most bytes reads it at its first read whole, into a buffer sized from that
  // length, in one read that asks for a byte more (a file over 4 MiB by parts of 4 MiB,
  // the last asking for the byte more; more reads only when one comes back shorter, or
  // the file has grown); reading ends at the part that holds a 0x1A. The reads after it
  // make no call: the end was met. A stop asked (StopReadsWhen) is looked at before each
  // part. The bytes stay where they are until the next open (HoldsWholeFile), so that a
  // page can be written from them. Bytes kept of a file longer than most, and a buffer
  // larger than needs be, are freed (0 turns whole reads off and frees all they hold).
  // Kept across Bind and every open.
  //
  // A file read whole keeps its bytes for the next open when the system shows that any
  // later change of the file will show in its stamp (OsFile::ChangesWillShow), and the
  // read gave exactly the length found at the open. The next open that finds the same
  // stamp (device, inode, length, both times) then takes those bytes instead of reading
  // them again; the open itself, with its checks and failures, is made as ever. Only on
  // POSIX: on Windows every open reads again.
  void ReadWholeFiles(std::size_t most) noexcept;
  // True when every byte of the file open for reading is in the buffer since the open (a
  // whole read), and the views PassWholeLines gives stay good until the next open.
  bool HoldsWholeFile() const noexcept { return mode_ == Mode::Reading && wholeRead_; }
  // The number of the whole read whose bytes the handle holds since the open (taken again
  // from a read before, or read since), different for every whole read of the handle; 0
  // when it holds none (HoldsWholeFile). Two opens that give the same number hold the
  // same bytes.
  std::uint64_t WholeReadNumber() const noexcept { return HoldsWholeFile() ? bytesNumber_ : 0; }
  // Passes over every line left, as PassWholeLines would, for a caller that knows each of
  // them to end in CR LF and the file to hold no 0x1A (a file whose lines it counted so,
  // with the same WholeReadNumber): it looks at none of them but the last (LastLine).
  // Sets lines to their bytes; returns false, passing nothing, where the handle does not
  // hold the whole file, nothing is left, or the bytes left do not end in CR LF.
  bool PassRemainingLines(std::string_view& lines);
  // True when reading since the open met a 0x1A, the end of the file.
  bool MetEndOfFileByte() const noexcept { return metEndByte_; }
  // The stamp of the file open for reading (OsFile::Stamp); false where there is none.
  bool Stamp(FileStamp& stamp) const noexcept {
    return mode_ == Mode::Reading && file_.Stamp(stamp);
  }

  // True when what was read since the last open (whole buffers of the file, up to a
  // 0x1A) holds a LF and no CR: read with LineEnds::Cr, all of it is one line. Stays
  // answerable after CloseText.
  bool LfWithoutCr() const noexcept { return sawLf_ && !sawCr_; }

  // Each open first closes an open handle as CloseText does (so OpenForRead starts again
  // at the first byte). A failed open leaves the handle closed.
  void OpenForRead();
  void CreateFresh();    // creates the file, or truncates it, for writing
  void OpenForAppend();  // an existing file, for writing at its end

  // The bytes up to, not including, the next break, 0x1A or end; the break is not
  // consumed.
  void TakeLine(std::string& line);
  // TakeLine for a line of at most most bytes. Returns false, with the first most bytes in
  // line and the rest of the line not read, when the line is longer.
  bool TakeLine(std::string& line, std::size_t most);
  // Consumes up to and including the next break (a CR and one LF right after it, or with
  // LineEnds::CrOrLf a lone LF); stops at the end. Returns how many bytes of the line it
  // passed, the break not counted: the length TakeLine would have given the line.
  std::size_t SkipToNextLine();
  // TakeLine followed by SkipToNextLine.
  void NextLine(std::string& line);
  // Passes over up to most of the next lines, as NextLine would, without copying them: the
  // lines that lie whole in the bytes already read and end in CR LF, one after another.
  // Sets lines to their bytes, breaks included, as they stand in the file (and so as they
  // go on a page), and returns how many there were. Reads nothing: returns 0, with lines
  // empty, where the next line is not such a line (it crosses the end of what was read,
  // ends at a CR alone, a 0x1A or the end of the file), with lines ending at a lone LF
  // too, or when the handle is not open for reading; NextLine then takes it. The view is
  // good until the next read. LastLine gives the last line passed.
  // Written in line (below the class), over EachWholeLine.
  std::int64_t PassWholeLines(std::int64_t most, std::string_view& lines);
  // PassWholeLines one line at a time: passes the same lines, handing each to put (its
  // bytes, break included, as a std::string_view) as it is passed, and asks more() after
  // each whether to go on to the next. Returns how many lines were passed. put must not
  // use this handle. Where put throws, the handle stands after the line it was given, as
  // PassWholeLines would have left it, and LastLine is that line.
  // Written in line (below the class), with the buffer's position and bounds kept in
  // locals until the pass ends: the loop of a page written line by line.
  template <typename Put, typename More>
  std::int64_t EachWholeLine(std::int64_t most, Put put, More more);
  // The text (break not included) of the last line PassWholeLines passed since the open,
  // kept when later reads overwrite the bytes it was in; empty before any.
  std::string_view LastLine() const noexcept {
    return lastKept_ ? std::string_view(lastLine_)
                     : std::string_view(readBuffer_.get() + lastBegin_, lastSize_);
  }
  // SkipToNextLine until AtFileEnd: passes over every line left, copying none. Returns how
  // many lines there were, and adds the bytes of their text (breaks not counted) to
  // textBytes.
  std::int64_t SkipLines(std::uint64_t& textBytes);
  // The next byte, consumed (at a CR LF break the CR alone); at the end 0x1A, consuming
  // nothing.
  char TakeByte();
  // True when no bytes remain or the next byte is 0x1A; consumes nothing.
  bool AtFileEnd() {
    // A byte before the first 0x1A in the buffer: not the end.
    return mode_ == Mode::Reading && pos_ < endByte_ ? false : AtFileEndAfterBuffer();
  }

  void PutText(std::string_view text);
  void PutLine(std::string_view text);  // text, then CR LF

  // OpenForAppend, PutLine(text) and CloseText in one call, with the same system calls and
  // the same failures: how a page is appended line by line. A handle open is closed first,
  // as OpenForAppend does.
  void OpenPutClose(std::string_view text);
  // OpenPutClose for a line that holds its CR LF already (line: the text, then CR LF): the
  // same calls and failures, with the bytes handed over from where they are.
  // Written in line: with line-by-line pages this is the call made for every line.
  void OpenPutEndedClose(std::string_view line) {
    if (mode_ == Mode::Closed) {
      sawCr_ = sawLf_ = false;
      if (file_.AppendLineAgain(line.data(), line.size())) return;
    }
    OpenPutEndedCloseByName(line);
  }

  // Hands over held bytes and closes; the file is released even when that fails.
  void CloseText();
  // Closes without handing anything over, ignoring failures. Never throws.
  void CloseQuietly() noexcept;

  bool IsOpen() const noexcept { return mode_ != Mode::Closed; }

 private:
  enum class Mode { Closed, Reading, Writing };

  void Open(Access access);
  // Forgets what was read and held since the last open.
  void Restart() noexcept;
  void RequireReading() const;
  void RequireWriting() const;
  // Makes a byte available at pos_ unless the file is at its end; returns false at end.
  bool Fill();
  bool AtFileEndAfterBuffer();
  // Reads the next bufferful; returns false at the end of the file.
  bool Refill();
  // The first read since the open, where whole reads are on: the bytes kept from the last
  // whole read when the file's stamp shows they are its own, or else the whole file read
  // as ReadWholeFiles says. Sets len_; false, reading nothing, when the file is not to be
  // read whole (no stamp, or longer than wholeMost_).
  bool ReadWhole();
  // Bytes from pos_ up to the next break or 0x1A in the buffer, or to its end.
  std::size_t BytesBeforeBreak();
  std::size_t BytesBeforeCrOrLf();  // the same with LineEnds::CrOrLf
  void Flush();
  // OpenPutEndedClose where the file is not taken again as it was: opened by name.
  void OpenPutEndedCloseByName(std::string_view line);

  std::string name_;
  Mode mode_ = Mode::Closed;
  OsFile file_;
  std::size_t bufferSize_;
  // bufferSize_ bytes each, made when the handle is first open for reading or for writing.
  std::unique_ptr<char[]> readBuffer_;
  std::size_t readRoom_ = 0;  // the bytes of readBuffer_: bufferSize_, or more for a whole read
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::size_t endByte_ = 0;  // where the first 0x1A at or after pos_ is, or len_
  bool atEnd_ = false;       // the file returned no more bytes, or a 0x1A was reached
  LineEnds lineEnds_ = LineEnds::Cr;
  // With LineEnds::CrOrLf: where the next LF at or after the last search is, or endByte_;
  // lfKnown_ is false until the buffer's first search.
  std::size_t nextLf_ = 0;
  bool lfKnown_ = false;
  bool sawCr_ = false;  // the bytes read since the open hold a CR
  bool sawLf_ = false;  // ... a LF
  // The last line PassWholeLines passed: at lastBegin_ in the buffer, lastSize_ bytes, or
  // (lastKept_) copied into lastLine_ before a read overwrote it.
  std::size_t lastBegin_ = 0;
  std::size_t lastSize_ = 0;
  bool lastKept_ = true;
  std::string lastLine_;
  const std::atomic<bool>* stop_ = nullptr;
  bool stopped_ = false;  // a read was not made because *stop_ held true
  // Whole reads (ReadWholeFiles): files of at most wholeMost_ bytes (0: none) are read
  // whole; firstRead_ until the first read since the open; wholeRead_ once it read the
  // file whole. kept_: readBuffer_ holds the bytes of the file stamped keptStamp_, its
  // first keptLen_ (the first 0x1A at keptEnd_, a CR among them keptCr_, a LF keptLf_).
  std::size_t wholeMost_ = 0;
  bool firstRead_ = false;
  bool wholeRead_ = false;
  bool kept_ = false;
  FileStamp keptStamp_;
  std::size_t keptLen_ = 0;
  std::size_t keptEnd_ = 0;
  bool keptCr_ = false;
  bool keptLf_ = false;
  // The number of the whole read whose bytes readBuffer_ holds (0: none), and of the last.
  std::uint64_t bytesNumber_ = 0;
  std::uint64_t wholeReads_ = 0;
  bool metEndByte_ = false;  // a 0x1A ended the file since the open
  std::unique_ptr<char[]> writeBuffer_;
  std::size_t held_ = 0;  // bytes of writeBuffer_ not yet handed to the file
};

template <typename Put, typename More>
std::int64_t TextFile::EachWholeLine(std::int64_t most, Put put, More more) {
  if (mode_ != Mode::Reading || lineEnds_ != LineEnds::Cr || most <= 0) return 0;
  const char* const data = readBuffer_.get();
  const char* const end = data + endByte_;  // where a CR is looked for: up to the first 0x1A
  const char* const filled = data + len_;   // where the bytes read end
  // What the handle is asked of the lines passed, written back whichever way the pass
  // ends, a throw of put included.
  struct Passed {
    TextFile& file;
    const char* data;
    const char* at;    // where the next line begins
    const char* last;  // where the last line passed begins
    std::int64_t left;
    std::int64_t most;
    ~Passed() {
      if (left == most) return;
      file.lastBegin_ = static_cast<std::size_t>(last - data);
      file.lastSize_ = static_cast<std::size_t>(at - 2 - last);
      file.lastKept_ = false;
      file.pos_ = static_cast<std::size_t>(at - data);
    }
  } passed{*this, data, data + pos_, nullptr, most, most};
  while (passed.at < end) {
    const char* cr = static_cast<const char*>(
        std::memchr(passed.at, '\r', static_cast<std::size_t>(end - passed.at)));
    if (cr == nullptr || cr + 1 == filled || cr[1] != '\n') break;
    passed.last = passed.at;
    passed.at = cr + 2;
    --passed.left;
    put(std::string_view(passed.last, static_cast<std::size_t>(passed.at - passed.last)));
    if (passed.left == 0 || !more()) break;
  }
  return most - passed.left;
}

inline std::int64_t TextFile::PassWholeLines(std::int64_t most, std::string_view& lines) {
  const std::size_t begin = pos_;
  const std::int64_t passed = EachWholeLine(
      most, [](std::string_view) {}, [] { return true; });
  lines =
      passed == 0 ? std::string_view() : std::string_view(readBuffer_.get() + begin, pos_ - begin);
  return passed;
}

}  // namespace platform
