// run_benchmark: the time of a large replication run against the least that appending
// every output line by its own open, write and close allows, side by side in one process.
//
// The workload, made in a fresh temporary folder that is removed at the end: a source page
// of 1,000 lines of 80 bytes (CR LF included), a templates file of 300 blocks of 5 lines
// ended by "#" lines, insertion before source line 500: 300 pages of 1,005 lines.
//
//   Run       engine::Replicate, the whole run as the "Размножить" button performs it.
//   Baseline  a plain loop writing the same pages from lines held in memory: per page one
//             create-or-truncate and close, then per line one open(O_WRONLY | O_APPEND),
//             one write and one close.
//
// Before timing, both write their pages once and the pages are compared byte for byte
// (exit status 1 when they differ), and the run's system calls are counted through the
// file layer's seam. After the benchmarks, a final line gives both median times and
// their ratio. Any Google Benchmark flag may be given; the defaults below come first so
// that the command line overrides them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/run.h"
#include "platform/fault_hook.h"

namespace {

constexpr int kSourceLines = 1000;
constexpr std::size_t kSourceLineBytes = 78;  // 80 with the CR LF
constexpr int kBlocks = 300;
constexpr int kBlockLines = 5;
constexpr int kInsertLine = 500;

struct Workload {
  std::filesystem::path dir;
  std::string sourceName;
  std::string runBase;       // dir/run/page: pages of the run
  std::string baselineBase;  // dir/ref/page: pages of the baseline, same length of name
  // Every line of every page as written, CR LF included, page by page.
  std::vector<std::vector<std::string>> pages;
  std::size_t outputLines = 0;
};

// The workload, or nullptr before main has made it.
const Workload* TheWorkload = nullptr;

// Wall time of every timed iteration, in seconds.
std::vector<double> RunTimes;
std::vector<double> BaselineTimes;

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

std::string SourceLine(int number) {
  std::string line = "<p class=\"s\">Source line " + std::to_string(number) + ": ";
  for (std::size_t i = 0; line.size() < kSourceLineBytes - 4; ++i) {
    line += static_cast<char>('a' + (number + i) % 26);
  }
  return line + "</p>";
}

std::string BlockLine(int block, int line) {
  return "<a href=\"https://example.org/links/" + std::to_string(block) + "-" +
         std::to_string(line) + ".html\">back-link " + std::to_string(block) + "." +
         std::to_string(line) + "</a>";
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

Workload MakeWorkload(const std::filesystem::path& dir) {
  Workload work;
  work.dir = dir;
  std::vector<std::string> source;
  std::string sourceBytes;
  for (int i = 1; i <= kSourceLines; ++i) {
    source.push_back(SourceLine(i) + "\r\n");
    sourceBytes += source.back();
  }
  std::string templatesBytes;
  for (int k = 1; k <= kBlocks; ++k) {
    std::vector<std::string> page(source.begin(), source.begin() + (kInsertLine - 1));
    for (int j = 1; j <= kBlockLines; ++j) {
      page.push_back(BlockLine(k, j) + "\r\n");
      templatesBytes += page.back();
    }
    templatesBytes += "#\r\n";
    page.insert(page.end(), source.begin() + (kInsertLine - 1), source.end());
    work.outputLines += page.size();
    work.pages.push_back(std::move(page));
  }
  work.sourceName = (dir / "source.html").string();
  std::string templatesName = (dir / "templates.txt").string();
  WriteBytes(work.sourceName, sourceBytes);
  WriteBytes(templatesName, templatesBytes);
  WriteBytes(dir / "setup.ini", templatesName + "\r\n#");
  std::filesystem::create_directory(dir / "run");
  std::filesystem::create_directory(dir / "ref");
  work.runBase = (dir / "run" / "page").string();
  work.baselineBase = (dir / "ref" / "page").string();
  return work;
}

void Replicate(const Workload& work) {
  engine::StartDir = work.dir.string();
  engine::Replicate(work.sourceName, std::to_string(kInsertLine), work.runBase);
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The least the contract allows: nothing is read, and every line is appended by one
// open, one write and one close of its page.
void RunBaseline(const Workload& work) {
  for (std::size_t k = 0; k < work.pages.size(); ++k) {
    std::string name = work.baselineBase + std::to_string(k + 1) + ".html";
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0 || ::close(fd) != 0) Fail("create " + name);
    for (const std::string& line : work.pages[k]) {
      fd = ::open(name.c_str(), O_WRONLY | O_APPEND);
      if (fd < 0) Fail("open " + name);
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        Fail("write " + name);
      }
      if (::close(fd) != 0) Fail("close " + name);
    }
  }
}

// True when both folders hold exactly the same pages, byte for byte, and each page is
// the expected one; names the first difference on standard error.
bool SameOutput(const Workload& work) {
  for (std::size_t k = 0; k < work.pages.size(); ++k) {
    std::string page = "page" + std::to_string(k + 1) + ".html";
    std::string expected;
    for (const std::string& line : work.pages[k]) expected += line;
    std::string run = ReadBytes(work.dir / "run" / page);
    std::string baseline = ReadBytes(work.dir / "ref" / page);
    if (run != expected || baseline != expected) {
      std::fprintf(stderr, "%s differs: run %zu bytes, baseline %zu bytes, expected %zu\n",
                   page.c_str(), run.size(), baseline.size(), expected.size());
      return false;
    }
  }
  auto pageCount = [](const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder), {});
  };
  if (pageCount(work.dir / "run") != kBlocks || pageCount(work.dir / "ref") != kBlocks) {
    std::fprintf(stderr, "page count differs from %d\n", kBlocks);
    return false;
  }
  return true;
}

// One run with every system call of the file layer counted through the seam.
void PrintCallsPerLine(const Workload& work) {
  using platform::sys::Call;
  std::map<Call, long> calls;
  platform::sys::SetFaultHook([&calls](Call call) {
    ++calls[call];
    return platform::sys::Outcome::Happen();
  });
  Replicate(work);
  platform::sys::SetFaultHook(nullptr);
  const std::pair<Call, const char*> names[] = {
      {Call::Open, "open"},   {Call::Fstat, "fstat"},         {Call::Stat, "stat"},
      {Call::Read, "read"},   {Call::Ftruncate, "ftruncate"}, {Call::Write, "write"},
      {Call::Close, "close"},
  };
  long total = 0;
  std::printf("System calls of one run through the file layer, for %zu output lines:\n",
              work.outputLines);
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
  std::printf("  %-9s %8ld  %.3f per line (baseline: 3 per line)\n", "all", total,
              double(total) / double(work.outputLines));
}

template <typename Body>
void Timed(benchmark::State& state, std::vector<double>& times, Body body) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body(*TheWorkload);
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["lines"] = double(TheWorkload->outputLines);
  state.counters["per_line"] = benchmark::Counter(
      double(TheWorkload->outputLines),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Run(benchmark::State& state) { Timed(state, RunTimes, Replicate); }
void BM_Baseline(benchmark::State& state) { Timed(state, BaselineTimes, RunBaseline); }

BENCHMARK(BM_Run)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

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
    Workload work = MakeWorkload(folder.path);
    TheWorkload = &work;

    Replicate(work);
    RunBaseline(work);
    if (!SameOutput(work)) return 1;
    std::printf("Output of the run and of the baseline: %d pages, byte-identical.\n", kBlocks);
    PrintCallsPerLine(work);
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!RunTimes.empty() && !BaselineTimes.empty()) {
      double run = Median(RunTimes);
      double baseline = Median(BaselineTimes);
      std::printf(
          "Run %.1f ms, baseline %.1f ms (medians of %zu and %zu): ratio %.2f (limit 1.50)\n",
          run * 1e3, baseline * 1e3, RunTimes.size(), BaselineTimes.size(), run / baseline);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "run_benchmark: %s\n", error.what());
    return 1;
  }
  return 0;
}
