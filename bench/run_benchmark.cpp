// run_benchmark: the time of a large replication run against the least the file contract
// allows, side by side in one process, for two shapes of input.
//
// Each workload, made in a fresh temporary folder that is removed at the end, is a source
// page and a templates file of blocks of 5 lines ended by "#" lines, with insertion
// before the middle source line:
//   short lines  1,000 source lines of 80 bytes (CR LF included), 300 blocks
//   long lines   300 source lines of 8 KiB, 100 blocks
//
//   Run         engine::Replicate, the whole run as the "Размножить" button performs it.
//   Floor       the least a program can do for the same pages under the contract: the
//               templates file read once, front to back; for each page the source
//               opened, read whole with large reads, its breaks found with memchr and
//               closed; the page created by one open and close; then each output line
//               appended by one open(O_WRONLY | O_APPEND), one write and one close.
//   WholeRun    engine::Replicate with whole pages, as tamblet-run --whole-pages.
//   WholeFloor  the least a program can do writing each page at once: the templates
//               file read once; for each page the source reread whole with large reads
//               and its breaks up to the insertion found with memchr, then the page
//               written by one open(O_CREAT | O_TRUNC), one writev and one close.
//
// Before timing, every side writes its pages once and the pages are compared byte for
// byte (exit status 1 when they differ), and both runs' system calls are counted through
// the file layer's seam. Each timed iteration starts with the file system's dirty pages
// written out (untimed), so that no side pays for the write-back of another. After the
// benchmarks a table gives, per shape, the median wall and user CPU times of each run
// and its floor, and their ratios (bench/floor.c is the same floor as a program of its own,
// for counting instructions). Any Google Benchmark flag may be given; the defaults
// below come first so that the command line overrides them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/run.h"
#include "platform/fault_hook.h"

namespace {

constexpr int kBlockLines = 5;

struct Shape {
  const char* name;
  int sourceLines;
  std::size_t lineBytes;  // CR LF included
  int blocks;
};
const Shape kShapes[] = {
    {"short_lines", 1000, 80, 300},
    {"long_lines", 300, 8192, 100},
};

// The folders of the pages of the four sides.
const char* const kSideFolders[] = {"run", "ref", "wrn", "wrf"};

struct Workload {
  Shape shape;
  std::filesystem::path dir;
  std::string sourceName;
  std::string templatesName;
  std::string runBase;         // dir/run/page: pages of the run
  std::string floorBase;       // dir/ref/page: pages of the floor loop, same length of name
  std::string wholeRunBase;    // dir/wrn/page: pages of the run of whole pages
  std::string wholeFloorBase;  // dir/wrf/page: pages of the whole-page floor loop
  int insertLine = 0;
  std::size_t outputLines = 0;
  std::vector<std::string> source;  // lines, CR LF included
  std::vector<std::string> blocks;  // each block's lines as written, CR LF included
};

// Wall and user CPU time of every timed iteration, in seconds.
struct Times {
  std::vector<double> wall;
  std::vector<double> user;
};
std::map<std::string, Times> Measured;  // by "shape/side"

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string SourceLine(int number, std::size_t bytes) {
  std::string line = "<p class=\"s\">Source line " + std::to_string(number) + ": ";
  for (std::size_t i = 0; line.size() < bytes - 6; ++i) {
    line += static_cast<char>('a' + (number + i) % 26);
  }
  return line + "</p>\r\n";
}

std::string BlockLine(int block, int line) {
  return "<a href=\"https://example.org/links/" + std::to_string(block) + "-" +
         std::to_string(line) + ".html\">back-link " + std::to_string(block) + "." +
         std::to_string(line) + "</a>\r\n";
}

// A removed folder on every way out of main.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tamblet-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

Workload MakeWorkload(const Shape& shape, const std::filesystem::path& dir) {
  Workload work;
  work.shape = shape;
  work.dir = dir;
  work.insertLine = shape.sourceLines / 2;
  std::filesystem::create_directory(dir);
  std::string sourceBytes;
  for (int i = 1; i <= shape.sourceLines; ++i) {
    work.source.push_back(SourceLine(i, shape.lineBytes));
    sourceBytes += work.source.back();
  }
  std::string templatesBytes;
  for (int k = 1; k <= shape.blocks; ++k) {
    std::string block;
    for (int j = 1; j <= kBlockLines; ++j) block += BlockLine(k, j);
    templatesBytes += block + "#\r\n";
    work.blocks.push_back(std::move(block));
    work.outputLines += shape.sourceLines + kBlockLines;
  }
  work.sourceName = (dir / "source.html").string();
  work.templatesName = (dir / "templates.txt").string();
  WriteBytes(work.sourceName, sourceBytes);
  WriteBytes(work.templatesName, templatesBytes);
  WriteBytes(dir / "setup.ini", work.templatesName + "\r\n#");
  for (const char* side : kSideFolders) std::filesystem::create_directory(dir / side);
  work.runBase = (dir / "run" / "page").string();
  work.floorBase = (dir / "ref" / "page").string();
  work.wholeRunBase = (dir / "wrn" / "page").string();
  work.wholeFloorBase = (dir / "wrf" / "page").string();
  return work;
}

void Replicate(const Workload& work) {
  engine::StartDir = work.dir.string();
  engine::Replicate(work.sourceName, std::to_string(work.insertLine), work.runBase);
}

void ReplicateWholePages(const Workload& work) {
  engine::StartDir = work.dir.string();
  engine::RunOptions options;
  options.writes = engine::PageWrites::WholePage;
  engine::Replicate(work.sourceName, std::to_string(work.insertLine), work.wholeRunBase, options);
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The whole file into bytes (its capacity kept from page to page), by reads of 1 MiB.
void ReadWhole(const std::string& name, std::string& bytes) {
  int fd = ::open(name.c_str(), O_RDONLY);
  if (fd < 0) Fail("open " + name);
  constexpr std::size_t kRead = 1 << 20;
  std::size_t size = 0;
  for (;;) {
    if (bytes.size() < size + kRead) bytes.resize(size + kRead);
    ssize_t got = ::read(fd, bytes.data() + size, kRead);
    if (got < 0) Fail("read " + name);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (::close(fd) != 0) Fail("close " + name);
  bytes.resize(size);
}

// The end of the line that starts at begin: after its CR LF, or at end.
const char* LineEnd(const char* begin, const char* end) {
  const char* cr = static_cast<const char*>(std::memchr(begin, '\r', end - begin));
  if (cr == nullptr) return end;
  return cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
}

void AppendBytes(const std::string& name, const char* data, std::size_t size) {
  int fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) Fail("open " + name);
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) Fail("write " + name);
  if (::close(fd) != 0) Fail("close " + name);
}

// The next block of the templates at block: its lines up to the "#" line, which is
// skipped; block moves past that line.
std::string_view TakeBlock(const char*& block, const char* templatesEnd) {
  const char* start = block;
  const char* blockEnd = block;
  while (block < templatesEnd) {
    const char* next = LineEnd(block, templatesEnd);
    bool last = next - block >= 1 && block[0] == '#' && (next - block == 1 || block[1] == '\r');
    block = next;
    if (last) break;
    blockEnd = next;
  }
  return {start, static_cast<std::size_t>(blockEnd - start)};
}

// What both floor loops share: the templates file read once; for each block the source
// read whole again, and writePage(k, source, block) writing page k.
template <typename WritePage>
void FloorPages(const Workload& work, WritePage writePage) {
  static std::string templates;
  static std::string source;
  ReadWhole(work.templatesName, templates);
  const char* block = templates.data();
  const char* templatesEnd = templates.data() + templates.size();
  for (int k = 1; block < templatesEnd; ++k) {
    ReadWhole(work.sourceName, source);
    writePage(k, std::string_view(source), TakeBlock(block, templatesEnd));
  }
}

// The least the contract allows, as the header describes it.
void RunFloor(const Workload& work) {
  FloorPages(work, [&work](int k, std::string_view source, std::string_view block) {
    std::string name = work.floorBase + std::to_string(k) + ".html";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::close(fd) != 0) Fail("create " + name);
    const char* line = source.data();
    const char* sourceEnd = source.data() + source.size();
    for (int number = 1; line < sourceEnd; ++number) {
      if (number == work.insertLine) {
        const char* blockEnd = block.data() + block.size();
        for (const char* at = block.data(); at < blockEnd;) {
          const char* next = LineEnd(at, blockEnd);
          AppendBytes(name, at, next - at);
          at = next;
        }
      }
      const char* next = LineEnd(line, sourceEnd);
      AppendBytes(name, line, next - line);
      line = next;
    }
  });
}

// The least the contract allows when each page is written at once, as the header
// describes it.
void RunWholeFloor(const Workload& work) {
  FloorPages(work, [&work](int k, std::string_view source, std::string_view block) {
    const char* sourceEnd = source.data() + source.size();
    const char* insertion = source.data();
    for (int number = 1; number < work.insertLine; ++number) {
      insertion = LineEnd(insertion, sourceEnd);
    }
    iovec parts[] = {
        {const_cast<char*>(source.data()), static_cast<std::size_t>(insertion - source.data())},
        {const_cast<char*>(block.data()), block.size()},
        {const_cast<char*>(insertion), static_cast<std::size_t>(sourceEnd - insertion)},
    };
    std::string name = work.wholeFloorBase + std::to_string(k) + ".html";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) Fail("create " + name);
    if (::writev(fd, parts, 3) != static_cast<ssize_t>(source.size() + block.size())) {
      Fail("writev " + name);
    }
    if (::close(fd) != 0) Fail("close " + name);
  });
}

// True when the four folders hold exactly the expected pages, byte for byte; names the
// first difference on standard error.
bool SameOutput(const Workload& work) {
  for (int k = 1; k <= work.shape.blocks; ++k) {
    std::string page = "page" + std::to_string(k) + ".html";
    std::string expected;
    for (int i = 1; i <= work.shape.sourceLines; ++i) {
      if (i == work.insertLine) expected += work.blocks[k - 1];
      expected += work.source[i - 1];
    }
    for (const char* side : kSideFolders) {
      std::string written = ReadBytes(work.dir / side / page);
      if (written != expected) {
        std::fprintf(stderr, "%s %s/%s differs: %zu bytes, expected %zu\n", work.shape.name, side,
                     page.c_str(), written.size(), expected.size());
        return false;
      }
    }
  }
  for (const char* side : kSideFolders) {
    if (std::distance(std::filesystem::directory_iterator(work.dir / side), {}) !=
        work.shape.blocks) {
      std::fprintf(stderr, "%s: %s: page count differs from %d\n", work.shape.name, side,
                   work.shape.blocks);
      return false;
    }
  }
  return true;
}

// One run with every system call of the file layer counted through the seam.
void PrintCallsPerLine(const Workload& work, const char* what, void (*body)(const Workload&)) {
  using platform::sys::Call;
  std::map<Call, long> calls;
  platform::sys::SetFaultHook([&calls](Call call) {
    ++calls[call];
    return platform::sys::Outcome::Happen();
  });
  body(work);
  platform::sys::SetFaultHook(nullptr);
  const std::pair<Call, const char*> names[] = {
      {Call::Open, "open"},   {Call::Fstat, "fstat"},         {Call::Stat, "stat"},
      {Call::Read, "read"},   {Call::Ftruncate, "ftruncate"}, {Call::Write, "write"},
      {Call::Close, "close"}, {Call::Lock, "lock"},
  };
  long total = 0;
  std::printf("%s: system calls of one %s through the file layer, for %zu output lines:\n",
              work.shape.name, what, work.outputLines);
  for (const auto& [call, name] : names) {
    long made = calls[call];
    calls.erase(call);
    total += made;
    std::printf("  %-9s %8ld  %.3f per line\n", name, made,
                double(made) / double(work.outputLines));
  }
  for (const auto& [call, made] : calls) {
    total += made;
    std::printf("  call %-4d %8ld  %.3f per line\n", int(call), made,
                double(made) / double(work.outputLines));
  }
  std::printf("  %-9s %8ld  %.3f per line\n", "all", total,
              double(total) / double(work.outputLines));
}

double UserSeconds() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6;
}

// Writes the file system's dirty pages to the disk, so that a side does not pay for the
// write-back of the side before it.
void SettleDisk(const Workload& work) {
  int fd = ::open(work.dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) Fail("open " + work.dir.string());
  ::syncfs(fd);
  ::close(fd);
}

void Timed(benchmark::State& state, const Workload& work, Times& times,
           void (*body)(const Workload&)) {
  for (auto _ : state) {
    state.PauseTiming();
    SettleDisk(work);
    state.ResumeTiming();
    double user = UserSeconds();
    auto start = std::chrono::steady_clock::now();
    body(work);
    times.wall.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.user.push_back(UserSeconds() - user);
  }
  state.counters["lines"] = double(work.outputLines);
  state.counters["per_line"] =
      benchmark::Counter(double(work.outputLines), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

// The four timed sides, each writing into a folder of its own.
struct Side {
  const char* name;
  void (*body)(const Workload&);
};
const Side kSides[] = {
    {"Run", &Replicate},
    {"Floor", &RunFloor},
    {"WholeRun", &ReplicateWholePages},
    {"WholeFloor", &RunWholeFloor},
};

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  std::size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Repeated and interleaved, so that a burst of load on the machine falls on both sides.
  std::vector<char*> args{argv[0]};
  std::string defaults[] = {"--benchmark_repetitions=7",
                            "--benchmark_enable_random_interleaving=true"};
  for (std::string& flag : defaults) args.push_back(flag.data());
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  try {
    TempFolder folder;
    std::vector<std::unique_ptr<Workload>> works;
    for (const Shape& shape : kShapes) {
      works.push_back(std::make_unique<Workload>(MakeWorkload(shape, folder.path / shape.name)));
      const Workload& work = *works.back();
      for (const Side& side : kSides) side.body(work);
      if (!SameOutput(work)) return 1;
      std::printf("%s: output of both runs and both floor loops: %d pages, byte-identical.\n",
                  shape.name, shape.blocks);
      PrintCallsPerLine(work, "run (floor: 3 per line)", &Replicate);
      PrintCallsPerLine(work, "run of whole pages (floor: 3 per page)", &ReplicateWholePages);
      for (const Side& side : kSides) {
        std::string key = std::string(shape.name) + "/" + side.name;
        auto* body = side.body;
        benchmark::RegisterBenchmark(("BM_" + std::string(side.name) + "/" + shape.name).c_str(),
                                     [&work, key, body](benchmark::State& state) {
                                       Timed(state, work, Measured[key], body);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
      }
    }
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::size_t repetitions = 0;
    for (const auto& [key, times] : Measured)
      repetitions = std::max(repetitions, times.wall.size());
    std::printf("%-12s %-11s %10s %10s %7s %12s %12s %7s\n", "shape", "pages", "run ms", "floor ms",
                "ratio", "run user ms", "floor user", "ratio");
    for (const Shape& shape : kShapes) {
      for (const auto& [writes, run, floor] :
           {std::tuple{"per line", "Run", "Floor"}, {"whole", "WholeRun", "WholeFloor"}}) {
        const Times& runTimes = Measured[std::string(shape.name) + "/" + run];
        const Times& floorTimes = Measured[std::string(shape.name) + "/" + floor];
        if (runTimes.wall.empty() || floorTimes.wall.empty()) continue;
        double runWall = Median(runTimes.wall), floorWall = Median(floorTimes.wall);
        double runUser = Median(runTimes.user), floorUser = Median(floorTimes.user);
        std::printf("%-12s %-11s %10.1f %10.1f %7.2f %12.1f %12.1f %7.2f\n", shape.name, writes,
                    runWall * 1e3, floorWall * 1e3, runWall / floorWall, runUser * 1e3,
                    floorUser * 1e3, floorUser > 0 ? runUser / floorUser : 0.0);
      }
    }
    std::printf(
        "(medians of %zu repetitions; target: wall ratio 1.10 or less per line, 1.20 or less "
        "for whole pages; user ratio 1.5 or less per line. The instructions of both, which do "
        "not move with the machine's load, are counted by bench/instructions.sh)\n",
        repetitions);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "run_benchmark: %s\n", error.what());
    return 1;
  }
  return 0;
}
