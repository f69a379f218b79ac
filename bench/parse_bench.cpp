// Time of the whole parser core (parseFeed: reading plus building the feed
// model, no JavaScript) on the generated feeds of bench/generate.mjs, one
// benchmark per file, with the throughput in bytes of document per second.
//
//   parse_bench [--benchmark_...] [inputs directory]
//
// The directory defaults to bench/results/inputs, which `npm run bench`
// fills; a document the core cannot read is reported as skipped.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "feed/parser/driver.h"

namespace {

constexpr const char* kSource = "https://weaving.example.org/feed";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

void run(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    auto result = feed::parser::parseFeed(doc, kSource);
    if (!result) {
      state.SkipWithError(
          ("not readable: " + result.error().message()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::filesystem::path dir = argc > 1
                                  ? std::filesystem::path(argv[1])
                                  : std::filesystem::path(FEED_SOURCE_DIR) /
                                        "bench" / "results" / "inputs";
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(dir, error)) {
    const auto ext = item.path().extension();
    if (ext == ".xml" || ext == ".json") files.push_back(item.path());
  }
  if (error || files.empty()) {
    std::fprintf(stderr,
                 "parse_bench: no .xml or .json inputs in %s (run `node "
                 "bench/generate.mjs %s` first)\n",
                 dir.c_str(), dir.c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());
  // The documents live until the benchmarks have run.
  std::vector<std::unique_ptr<std::string>> docs;
  for (const auto& path : files) {
    docs.push_back(std::make_unique<std::string>(readFile(path)));
    const std::string* doc = docs.back().get();
    benchmark::RegisterBenchmark(
        path.stem().c_str(),
        [doc](benchmark::State& state) { run(state, *doc); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
