#include "platform/text_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/errors.h"

namespace platform {

namespace {
constexpr char kCR = '\r';
// The most a read of a whole read asks for.
constexpr std::size_t kMostAWholeRead = 4 * 1024 * 1024;
constexpr char kLF = '\n';

// Most lines and their breaks lie whole in the buffer, where one search finds both. With
// lines ending at CR: the CR that ends the line at pos of data (len bytes, the first 0x1A
// at endByte, pos before it), with next set to where the next line begins, when the byte
// after the CR is in data too (to tell whether a LF follows); nullptr otherwise.
inline const char* CrInBuffer(const char* data, std::size_t pos, std::size_t endByte,
                              std::size_t len, std::size_t& next) {
  const char* cr = static_cast<const char*>(std::memchr(data + pos, kCR, endByte - pos));
  if (cr == nullptr || static_cast<std::size_t>(cr - data) + 1 >= len) return nullptr;
  next = static_cast<std::size_t>(cr - data) + 1;
  if (data[next] == kLF) ++next;
  return cr;
}
}  // namespace

TextFile::TextFile(std::size_t bufferSize) : bufferSize_(std::max<std::size_t>(bufferSize, 1)) {}

void TextFile::Bind(std::string name) {
  CloseQuietly();
  file_.Forget();
  name_ = std::move(name);
}

void TextFile::Restart() noexcept {
  pos_ = len_ = endByte_ = 0;
  atEnd_ = false;
  stopped_ = false;
  firstRead_ = true;
  wholeRead_ = false;
  metEndByte_ = false;
  lastLine_.clear();
  lastKept_ = true;
  sawCr_ = sawLf_ = false;
  held_ = 0;
}

void TextFile::Open(Access access) {
  if (IsOpen()) CloseText();
  Restart();
  // Appending again to the file of the last open takes it as found then (OsFile).
  if (access != Access::Append || !file_.AppendAgain()) file_.Open(name_, access);
  mode_ = access == Access::Read ? Mode::Reading : Mode::Writing;
  std::unique_ptr<char[]>& buffer = mode_ == Mode::Reading ? readBuffer_ : writeBuffer_;
  if (buffer == nullptr) {
    buffer.reset(new char[bufferSize_]);
    if (mode_ == Mode::Reading) readRoom_ = bufferSize_;
  }
}

void TextFile::ReadWholeFiles(std::size_t most) noexcept {
  wholeMost_ = most;
  if (kept_ && keptLen_ <= most) return;
  kept_ = false;
  // A buffer made for a larger file goes back to the usual size once nothing reads it.
  if (mode_ != Mode::Reading && readRoom_ > std::max(bufferSize_, most)) {
    readBuffer_.reset();
    readRoom_ = 0;
  }
}

void TextFile::OpenForRead() { Open(Access::Read); }
void TextFile::CreateFresh() { Open(Access::CreateFresh); }
void TextFile::OpenForAppend() { Open(Access::Append); }

void TextFile::RequireReading() const {
  if (mode_ != Mode::Reading) throw InOutError(codes::kNotOpenForInput);
}

void TextFile::RequireWriting() const {
  if (mode_ == Mode::Closed) throw InOutError(codes::kFileNotOpen);
  if (mode_ == Mode::Reading) throw InOutError(codes::kNotOpenForOutput);
}

bool TextFile::Fill() {
  if (atEnd_) return false;
  if (pos_ == len_ && !Refill()) return false;
  if (readBuffer_[pos_] == kEndOfFileByte) {
    atEnd_ = metEndByte_ = true;
    return false;
  }
  return true;
}

bool TextFile::Refill() {
  // The bytes of a file read whole stay where they are until the next open.
  if (!lastKept_ && !wholeRead_) {
    lastLine_.assign(readBuffer_.get() + lastBegin_, lastSize_);
    lastKept_ = true;
  }
  // Emptied before the read, so that a failed read leaves no old bytes to be read again.
  pos_ = len_ = endByte_ = 0;
  if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
    stopped_ = atEnd_ = true;
    return false;
  }
  const bool first = firstRead_;
  firstRead_ = false;
  if (wholeRead_) {
    // The whole file was read: its end has been met.
    atEnd_ = true;
    return false;
  }
  if (first && wholeMost_ != 0 && ReadWhole()) {
    atEnd_ = len_ == 0;
    return !atEnd_;
  }
  // Bytes kept from a whole read are overwritten.
  kept_ = false;
  bytesNumber_ = 0;
  len_ = file_.Read(readBuffer_.get(), bufferSize_);
  if (len_ == 0) {
    atEnd_ = true;
    return false;
  }
  const char* data = readBuffer_.get();
  // Found once per read, so that the search for a break looks for CR alone.
  const void* end = std::memchr(data, kEndOfFileByte, len_);
  endByte_ = end == nullptr ? len_ : static_cast<std::size_t>(static_cast<const char*>(end) - data);
  lfKnown_ = false;
  // Once both are seen nothing more is searched: a file with CR LF breaks costs two
  // short searches an open.
  if (!sawCr_) sawCr_ = std::memchr(data, kCR, endByte_) != nullptr;
  if (!sawLf_) sawLf_ = std::memchr(data, kLF, endByte_) != nullptr;
  return true;
}

bool TextFile::ReadWhole() {
  FileStamp stamp;
  if (!file_.Stamp(stamp) || stamp.size > wholeMost_ ||
      stamp.size >= std::numeric_limits<std::size_t>::max() / 2) {
    return false;
  }
  if (kept_ && stamp == keptStamp_) {
    len_ = keptLen_;
    wholeRead_ = true;
    // What Refill finds in a buffer, found when the bytes were read.
    endByte_ = keptEnd_;
    lfKnown_ = false;
    sawCr_ = keptCr_;
    sawLf_ = keptLf_;
    return true;
  }
  kept_ = false;
  bytesNumber_ = 0;
  const std::size_t length = static_cast<std::size_t>(stamp.size);
  if (readRoom_ < length + 1) {
    // Nothing read since the open is in the buffer: it is made anew, not copied.
    readBuffer_.reset();
    readRoom_ = 0;
    readBuffer_.reset(new char[length + 1]);
    readRoom_ = length + 1;
  }
  // Taken before the read: any change from here on will show in the file's stamp.
  const bool changesShow = file_.ChangesWillShow();
  char* data = readBuffer_.get();
  std::size_t total = 0;
  std::size_t endByte = std::numeric_limits<std::size_t>::max();  // a 0x1A read, where
  bool grew = false;
  for (;;) {
    if (total == readRoom_) {
      // The file has grown since the open: read on to its end, in a larger buffer.
      const std::size_t room = readRoom_ + readRoom_ / 2 + bufferSize_;
      std::unique_ptr<char[]> larger(new char[room]);
      std::memcpy(larger.get(), data, total);
      readBuffer_ = std::move(larger);
      readRoom_ = room;
      data = readBuffer_.get();
      grew = true;
    }
    // A stop asked is looked at before each read, as Refill does.
    if (total != 0 && stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
      stopped_ = true;
      break;
    }
    // A large file is read by parts, so that its bytes past a 0x1A are never read; the
    // last part asks for a byte more than the length.
    const std::size_t left = readRoom_ - total;
    const std::size_t asked = left <= kMostAWholeRead + 1 ? left : kMostAWholeRead;
    // Emptied before each read, so that a failed read leaves no bytes to be read.
    len_ = 0;
    const std::size_t got = file_.Read(data + total, asked);
    if (got == 0) break;
    if (const void* end = std::memchr(data + total, kEndOfFileByte, got)) {
      endByte = static_cast<std::size_t>(static_cast<const char*>(end) - data);
      total += got;
      break;
    }
    total += got;
    // A read that asked for a byte more than the file had at the open and stopped at
    // its length has met the end the open found; a shorter one (a signal, the fault
    // seam) has not, and the reads go on.
    if (!grew && total == length) break;
  }
  len_ = total;
  wholeRead_ = true;
  bytesNumber_ = ++wholeReads_;
  // What Refill finds in a bufferful, found once for the whole file.
  endByte_ = std::min(endByte, total);
  lfKnown_ = false;
  sawCr_ = std::memchr(data, kCR, endByte_) != nullptr;
  sawLf_ = std::memchr(data, kLF, endByte_) != nullptr;
  kept_ = changesShow && !grew && total == length;
  keptStamp_ = stamp;
  keptLen_ = total;
  keptEnd_ = endByte_;
  keptCr_ = sawCr_;
  keptLf_ = sawLf_;
  return true;
}

bool TextFile::PassRemainingLines(std::string_view& lines) {
  lines = {};
  if (!HoldsWholeFile() || endByte_ < pos_ + 2) return false;
  const char* data = readBuffer_.get();
  if (data[endByte_ - 2] != kCR || data[endByte_ - 1] != kLF) return false;
  lines = {data + pos_, endByte_ - pos_};
  // The last line begins after the break before its own; every CR left is a break's.
  const std::size_t lastBreak = endByte_ - 2;
  const std::size_t cr = std::string_view(data + pos_, lastBreak - pos_).rfind(kCR);
  lastBegin_ = cr == std::string_view::npos ? pos_ : pos_ + cr + 2;
  lastSize_ = lastBreak - lastBegin_;
  lastKept_ = false;
  pos_ = endByte_;
  return true;
}

std::size_t TextFile::BytesBeforeBreak() {
  if (lineEnds_ == LineEnds::CrOrLf) return BytesBeforeCrOrLf();
  // Fill has made pos_ readable, so pos_ < endByte_ (a 0x1A at pos_ is the end).
  const char* begin = readBuffer_.get() + pos_;
  const void* cr = std::memchr(begin, kCR, endByte_ - pos_);
  return cr == nullptr ? endByte_ - pos_
                       : static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
}

std::size_t TextFile::BytesBeforeCrOrLf() {
  const char* data = readBuffer_.get();
  // The next LF is kept for the lines before it, and the CR is searched for only up to
  // it: searching from every line for a byte the buffer lacks would cross the rest of
  // the buffer each time.
  if (!lfKnown_ || nextLf_ < pos_) {
    const void* lf = std::memchr(data + pos_, kLF, endByte_ - pos_);
    nextLf_ =
        lf == nullptr ? endByte_ : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
    lfKnown_ = true;
  }
  const void* cr = std::memchr(data + pos_, kCR, nextLf_ - pos_);
  return cr == nullptr ? nextLf_ - pos_
                       : static_cast<std::size_t>(static_cast<const char*>(cr) - (data + pos_));
}

void TextFile::TakeLine(std::string& line) {
  TakeLine(line, std::numeric_limits<std::size_t>::max());
}

bool TextFile::TakeLine(std::string& line, std::size_t most) {
  RequireReading();
  line.clear();
  while (Fill()) {
    std::size_t count = BytesBeforeBreak();
    std::size_t room = most - line.size();
    if (count > room) {
      line.append(readBuffer_.get() + pos_, room);
      pos_ += room;
      return false;
    }
    line.append(readBuffer_.get() + pos_, count);
    pos_ += count;
    if (pos_ != len_) return true;  // at a break, or at a 0x1A that Fill will see
  }
  return true;
}

std::size_t TextFile::SkipToNextLine() {
  RequireReading();
  std::size_t passed = 0;
  while (Fill()) {
    const std::size_t count = BytesBeforeBreak();
    pos_ += count;
    passed += count;
    if (pos_ == len_) continue;
    const char at = readBuffer_[pos_];
    if (at == kEndOfFileByte) break;
    ++pos_;  // the CR, or a LF that ends the line
    if (at == kCR && Fill() && readBuffer_[pos_] == kLF) ++pos_;
    break;
  }
  return passed;
}

void TextFile::NextLine(std::string& line) {
  if (mode_ == Mode::Reading && lineEnds_ == LineEnds::Cr && pos_ < endByte_) {
    const char* data = readBuffer_.get();
    std::size_t next = 0;
    if (const char* cr = CrInBuffer(data, pos_, endByte_, len_, next)) {
      line.clear();
      line.append(data + pos_, static_cast<std::size_t>(cr - (data + pos_)));
      pos_ = next;
      return;
    }
  }
  TakeLine(line);
  SkipToNextLine();
}

std::int64_t TextFile::SkipLines(std::uint64_t& textBytes) {
  std::int64_t lines = 0;
  while (!AtFileEnd()) {
    if (lineEnds_ == LineEnds::Cr) {
      const char* data = readBuffer_.get();
      std::size_t next = 0;
      while (pos_ < endByte_) {
        const char* cr = CrInBuffer(data, pos_, endByte_, len_, next);
        if (cr == nullptr) break;
        textBytes += static_cast<std::size_t>(cr - (data + pos_));
        ++lines;
        pos_ = next;
      }
      if (AtFileEnd()) break;
    }
    // A line that crosses into the next buffer, or every line where a lone LF ends one.
    textBytes += SkipToNextLine();
    ++lines;
  }
  return lines;
}

char TextFile::TakeByte() {
  RequireReading();
  if (!Fill()) return kEndOfFileByte;
  return readBuffer_[pos_++];
}

bool TextFile::AtFileEndAfterBuffer() {
  RequireReading();
  return !Fill();
}

void TextFile::PutText(std::string_view text) {
  RequireWriting();
  if (held_ + text.size() > bufferSize_) {
    Flush();
    if (text.size() >= bufferSize_) {
      file_.Write(text.data(), text.size());
      return;
    }
  }
  if (!text.empty()) std::memcpy(writeBuffer_.get() + held_, text.data(), text.size());
  held_ += text.size();
}

void TextFile::PutLine(std::string_view text) {
  if (mode_ == Mode::Writing && held_ + text.size() + 2 <= bufferSize_) {
    char* at = writeBuffer_.get() + held_;
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at[text.size()] = kCR;
    at[text.size() + 1] = kLF;
    held_ += text.size() + 2;
    return;
  }
  PutText(text);
  PutText("\r\n");
}

void TextFile::OpenPutClose(std::string_view text) {
  // A line that fits the buffer, to the file this handle appended to last: the bytes are
  // put together here and handed over in one step, which makes the same three calls.
  if (mode_ == Mode::Closed && writeBuffer_ != nullptr && text.size() + 2 <= bufferSize_) {
    char* bytes = writeBuffer_.get();
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = kCR;
    bytes[text.size() + 1] = kLF;
    // Of what an open forgets, only this can be asked of a closed handle.
    sawCr_ = sawLf_ = false;
    if (file_.AppendLineAgain(bytes, text.size() + 2)) return;
  }
  OpenForAppend();
  PutLine(text);
  CloseText();
}

void TextFile::OpenPutEndedCloseByName(std::string_view line) {
  OpenForAppend();
  PutText(line);
  CloseText();
}

void TextFile::Flush() {
  if (held_ == 0) return;
  // Emptied whatever the outcome: bytes that failed to go out are not offered again.
  struct Emptied {
    std::size_t& held;
    ~Emptied() { held = 0; }
  } emptied{held_};
  file_.Write(writeBuffer_.get(), held_);
}

void TextFile::CloseText() {
  if (mode_ == Mode::Closed) throw InOutError(codes::kFileNotOpen);
  Mode mode = mode_;
  mode_ = Mode::Closed;
  if (mode == Mode::Writing) {
    try {
      Flush();
    } catch (...) {
      file_.CloseQuietly();
      throw;
    }
  }
  file_.Close();
}

void TextFile::CloseQuietly() noexcept {
  mode_ = Mode::Closed;
  held_ = 0;
  file_.CloseQuietly();
}

}  // namespace platform
