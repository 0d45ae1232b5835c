// libFuzzer target: arbitrary bytes for the text reader, the settings readers and
// writer, the text writer and the integer conversion, each checked against the plain
// model in line_model.h. Any mismatch, unexpected error or file left open aborts with a
// description of the case.
//
// Input: byte 0 picks what is fuzzed (its value modulo 4), and for the reader and the
// run's settings reader whether a lone LF ends a line too (its bit 2), then
//   0 reader:   [buffer size] [n] [n operation bytes] [file bytes...]
//   1 settings: [buffer size] [settings file bytes...]
//   2 integer:  [text...]
//   3 writer:   [buffer size] ([control] [text bytes...])...
// A buffer-size byte below 0xF0 gives 1 to 16 bytes, so that lines and breaks straddle
// refills; the bytes 0xF0 and above give the larger sizes of kLargeBuffers.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "line_model.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/str_to_int.h"
#include "platform/testing.h"
#include "platform/text_file.h"
#include "settings/settings_file.h"

namespace {

constexpr std::size_t kLargeBuffers[] = {17, 31, 64, 100, 255, 256, 1000, 4096, 65536};

std::string Visible(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char escaped[8];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += char(c);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      text += escaped;
    }
  }
  return text;
}

// What is being checked, kept up to date cheaply and spelt out only on a mismatch.
struct Where {
  std::string_view input;  // the bytes read or converted
  std::size_t bufferSize = 0;
  std::size_t step = 0;  // operation number in the reader's sequence
  const char* operation = "";
  bool lfLines = false;
} where;

[[noreturn]] void Mismatch(const char* what, std::string_view real, std::string_view model) {
  std::fprintf(stderr,
               "MISMATCH: %s\n  input: \"%s\"\n  buffer size %zu, operation %zu (%s)%s\n"
               "  real:  \"%s\"\n  model: \"%s\"\n",
               what, Visible(where.input).c_str(), where.bufferSize, where.step, where.operation,
               where.lfLines ? ", LF lines" : "", Visible(real).c_str(), Visible(model).c_str());
  std::abort();
}

void Expect(const char* what, std::string_view real, std::string_view model) {
  if (real != model) Mismatch(what, real, model);
}

const char* Bool(bool value) { return value ? "true" : "false"; }

// A folder of our own for the files the readers open, removed at exit.
class Scratch {
 public:
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamblet-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    dir_ = pattern;
  }
  ~Scratch() {
    unlink(File().c_str());
    unlink(settings::SettingsPath(dir_).c_str());
    rmdir(dir_.c_str());
  }
  const std::string& Dir() const { return dir_; }
  std::string File() const { return dir_ + "/text"; }

 private:
  std::string dir_;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// Written and read back with plain system calls, not through the file layer.
void PutFile(const std::string& name, std::string_view bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) {
    std::perror(name.c_str());
    std::abort();
  }
  close(fd);
}

std::string GetFile(const std::string& name) {
  std::string bytes;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(name.c_str());
    std::abort();
  }
  char chunk[4096];
  for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, std::size_t(got));
  }
  close(fd);
  return bytes;
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}
  bool Empty() const { return bytes_.empty(); }
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    auto b = std::uint8_t(bytes_[0]);
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view Take(std::size_t count) {
    std::string_view taken = bytes_.substr(0, count);
    bytes_.remove_prefix(taken.size());
    return taken;
  }
  std::string_view Rest() { return Take(bytes_.size()); }
  std::size_t BufferSize() {
    std::uint8_t b = Byte();
    if (b < 0xF0) return 1 + b % 16;
    return kLargeBuffers[(b - 0xF0) % std::size(kLargeBuffers)];
  }

 private:
  std::string_view bytes_;
};

// Reads with the run's pattern to the end, comparing every line.
void ReadToEnd(platform::TextFile& file, model::LineModel& expected) {
  std::string line;
  for (;;) {
    bool atEnd = file.AtFileEnd();
    Expect("AtFileEnd before NextLine", Bool(atEnd), Bool(expected.AtFileEnd()));
    if (atEnd) return;
    file.NextLine(line);
    Expect("NextLine", line, expected.NextLine());
  }
}

void FuzzReader(Input& in) {
  where.bufferSize = in.BufferSize();
  std::string_view operations = in.Take(in.Byte());
  where.input = in.Rest();
  PutFile(TheScratch().File(), where.input);

  platform::TextFile file(where.bufferSize);
  file.SetLineEnds(where.lfLines ? platform::LineEnds::CrOrLf : platform::LineEnds::Cr);
  model::LineModel expected(where.input, where.lfLines);
  file.Bind(TheScratch().File());
  file.OpenForRead();
  std::string line;
  std::string lastPassed;  // the last line PassWholeLines passed since the open
  for (char op : operations) {
    ++where.step;
    switch (std::uint8_t(op) % 9) {
      case 0:
        where.operation = "TakeLine";
        file.TakeLine(line);
        Expect("line", line, expected.TakeLine());
        break;
      case 1:
        where.operation = "SkipToNextLine";
        file.SkipToNextLine();
        expected.SkipToNextLine();
        break;
      case 2:
        where.operation = "NextLine";
        file.NextLine(line);
        Expect("line", line, expected.NextLine());
        break;
      case 3: {
        where.operation = "TakeByte";
        char real = file.TakeByte();
        char model = expected.TakeByte();
        Expect("byte", {&real, 1}, {&model, 1});
        break;
      }
      case 4:
        where.operation = "AtFileEnd";
        Expect("end", Bool(file.AtFileEnd()), Bool(expected.AtFileEnd()));
        break;
      case 5:  // opening an open handle starts again at the first byte
        where.operation = "OpenForRead while open";
        file.OpenForRead();
        expected.Restart();
        lastPassed.clear();
        break;
      case 6:
        where.operation = "NextLine to the end";
        ReadToEnd(file, expected);
        break;
      case 7:
        where.operation = "CloseText, OpenForRead";
        file.CloseText();
        file.OpenForRead();
        expected.Restart();
        lastPassed.clear();
        break;
      case 8: {
        // Whole lines with CR LF breaks, passed as they stand: each is the model's next
        // line followed by CR LF, whatever the buffer's size. Passed at once, or one at a
        // time until more() says no or put throws, which leaves the handle after the line
        // put was given.
        const std::int64_t most = 1 + std::uint8_t(op) / 9 % 4;
        const int way = std::uint8_t(op) / 36 % 3;
        const std::int64_t until = 1 + std::uint8_t(op) / 108 % 2;
        std::string_view lines;
        std::string each;
        std::int64_t passed = 0;
        if (way == 0) {
          where.operation = "PassWholeLines";
          passed = file.PassWholeLines(most, lines);
        } else {
          where.operation = way == 1 ? "EachWholeLine, ended by more" : "EachWholeLine, put throws";
          struct Thrown {};
          std::int64_t given = 0;
          try {
            passed = file.EachWholeLine(
                most,
                [&](std::string_view line) {
                  each += line;
                  if (++given == until && way == 2) throw Thrown{};
                },
                [&] { return given < until; });
          } catch (const Thrown&) {
            passed = given;
          }
          if (passed != given) Expect("lines given", std::to_string(given), std::to_string(passed));
          if (passed > until)
            Expect("lines passed", std::to_string(passed), "at most " + std::to_string(until));
          lines = each;
        }
        if (where.lfLines) Expect("lines passed with LF breaks", std::to_string(passed), "0");
        if (passed > most)
          Expect("lines passed", std::to_string(passed), "at most " + std::to_string(most));
        std::string expectedLines;
        for (std::int64_t k = 0; k < passed; ++k) {
          lastPassed = expected.NextLine();
          expectedLines += lastPassed + "\r\n";
        }
        Expect("lines", std::string(lines), expectedLines);
        break;
      }
    }
    Expect("last line passed", std::string(file.LastLine()), lastPassed);
  }
  where.operation = "final NextLine to the end";
  ReadToEnd(file, expected);
  // What was read since the last open is now the whole file up to its 0x1A.
  Expect("LF and no CR", Bool(file.LfWithoutCr()), Bool(expected.LfWithoutCr()));
  // At the end every read yields the empty line and 0x1A, any number of times.
  for (int k = 0; k < 2; ++k) {
    file.NextLine(line);
    Expect("NextLine at the end", line, "");
    char real = file.TakeByte();
    Expect("TakeByte at the end", {&real, 1}, "\x1A");
  }
  file.CloseText();
}

void FuzzSettings(Input& in) {
  where.bufferSize = in.BufferSize();
  where.input = in.Rest();
  where.operation = "settings readers";
  const std::string& dir = TheScratch().Dir();
  PutFile(settings::SettingsPath(dir), where.input);

  model::WindowSettings window = model::ReadWindowSettings(where.input);
  settings::WindowSettings real = settings::ReadWindowSettings(dir);
  Expect("window reader's templates name", real.templatesName, window.templatesName);
  Expect("window reader's end text", real.endText, window.endText);

  platform::TextFile settingsFile(where.bufferSize);
  settingsFile.SetLineEnds(where.lfLines ? platform::LineEnds::CrOrLf : platform::LineEnds::Cr);
  std::string templatesName, endChar;
  settings::ReadRunSettings(settingsFile, dir, templatesName, endChar);
  model::RunSettings run = model::ReadRunSettings(where.input, where.lfLines);
  Expect("run reader's templates name", templatesName, run.templatesName);
  Expect("run reader's end character", endChar, run.endChar);
  Expect("run reader's handle", Bool(settingsFile.IsOpen()), Bool(false));

  // What the window shows, saved and read again, comes back unchanged.
  where.operation = "settings writer";
  settings::WriteSettings(dir, window.templatesName, window.endText);
  Expect("saved bytes", GetFile(settings::SettingsPath(dir)),
         model::SettingsFileBytes(window.templatesName, window.endText));
  settings::WindowSettings again = settings::ReadWindowSettings(dir);
  Expect("templates name read after saving", again.templatesName, window.templatesName);
  Expect("end text read after saving", again.endText, window.endText);
}

void FuzzInteger(Input& in) {
  where.input = in.Rest();
  where.operation = "StrToInt";
  std::string text(where.input);
  std::optional<std::int32_t> expected = model::ParseInteger(text);
  try {
    std::int32_t value = platform::StrToInt(text);
    Expect("value", std::to_string(value), expected ? std::to_string(*expected) : "not valid");
  } catch (const platform::ConvertError& error) {
    if (expected) Mismatch("value", "not valid", std::to_string(*expected));
    // what() is a C string: a text holding a zero byte reads up to it, as the box shows it.
    std::string message = "'" + text + "' is not a valid integer value";
    Expect("message", error.what(), message.substr(0, message.find('\0')));
  }
}

void FuzzWriter(Input& in) {
  where.bufferSize = in.BufferSize();
  where.operation = "PutText and PutLine";
  platform::TextFile file(where.bufferSize);
  file.Bind(TheScratch().File());
  file.CreateFresh();
  std::string expected;
  while (!in.Empty()) {
    ++where.step;
    std::uint8_t control = in.Byte();
    std::string_view text = in.Take(control >> 1);
    if (control & 1) {
      file.PutLine(text);
      expected.append(text).append("\r\n");
    } else {
      file.PutText(text);
      expected.append(text);
    }
    // Bytes go out in order, and no more than a buffer's worth is ever held back.
    std::string written = GetFile(TheScratch().File());
    Expect("bytes handed over so far", written,
           std::string_view(expected).substr(0, written.size()));
    Expect("bytes held back beyond the buffer size",
           Bool(expected.size() - written.size() > where.bufferSize), Bool(false));
  }
  file.CloseText();
  Expect("written file", GetFile(TheScratch().File()), expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Random mutation seldom lands on the one byte value where a UTF-8 lead range starts or
// ends, so the run's reader first meets every byte as the first of line 2, each followed
// by a few kinds of bytes, with a one-byte buffer and a large one, either way lines end.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string_view tails[] = {"",
                                    "\x80",
                                    "\xBF",
                                    "\x7F",
                                    "\xC0",
                                    "\x80\x80",
                                    "\x80\xBF\x80",
                                    "\x80\x80\x80\x80",
                                    "\x80\x1A\x80",
                                    "\x80\r\n\x80"};
  for (int lead = 0; lead < 256; ++lead) {
    for (std::string_view tail : tails) {
      for (char settingsMode : {'\x01', '\x05'}) {
        for (char bufferSize : {'\x00', '\xF6'}) {
          std::string input = {settingsMode, bufferSize};
          input.append("templates.kvz\r\n").append(1, char(lead)).append(tail);
          LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
      }
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  where = Where{};
  const std::uint8_t first = in.Byte();
  const std::uint8_t mode = first % 4;
  where.lfLines = (first & 4) != 0;
  try {
    switch (mode) {
      case 0:
        FuzzReader(in);
        break;
      case 1:
        FuzzSettings(in);
        break;
      case 2:
        FuzzInteger(in);
        break;
      case 3:
        FuzzWriter(in);
        break;
    }
  } catch (const std::exception& error) {
    Mismatch("an error was raised", error.what(), "no error");
  }
  Expect("files left open", std::to_string(platform::OpenFileCount()), "0");
  return 0;
}
