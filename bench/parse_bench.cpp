// Time of the whole parser core (parseFeed: reading plus building the feed
// model, no JavaScript) on the generated feeds of bench/generate.mjs, with
// the throughput in bytes of document per second. Three benchmarks per
// file: `name`, the finished feed with all its entries; `name/streamed`,
// each entry handed to a sink as it is read and dropped there; and
// `name/encoded`, each entry encoded for the JavaScript builder as it is
// read, which is all the native work of `parse` but the read of the string
// and the engine's part. For reading a document in parts on several
// threads, the serial work before any part can start: `name/scan`, the
// one scan for the entries (or a JSON Feed's items), and `name/cut`, all
// of DocumentParts::cut (the scan and the read of the rest); `name/parts`,
// the cut and every part read on four threads (wall time: the time a
// caller waits, with the CPU time of the main thread only); and
// `name/text`, parseFeedText with a sink, the whole read they compare with.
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
#include <thread>
#include <utility>
#include <vector>

#include "feed/parser/document_parts.h"
#include "feed/parser/driver.h"
#include "feed/parser/entry_boundaries.h"
#include "feed/parser/json_boundaries.h"
#include "src/models/encoder.h"

namespace {

constexpr const char* kSource = "https://weaving.example.org/feed";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

// Drops every entry it takes.
class DroppingSink final : public feed::model::EntrySink {
 public:
  void take(feed::model::Entry&& entry) override {
    const feed::model::Entry dropped = std::move(entry);
    benchmark::DoNotOptimize(dropped.id.data());
  }
};

enum class Mode { Finished, Streamed, Encoded, Text, Scan, Cut, Parts };

// How many threads read the parts in name/parts.
constexpr size_t kPartThreads = 4;

// The serial steps of a read in parts, one per iteration.
void runCut(benchmark::State& state, const std::string& doc, Mode mode) {
  const bool json = doc.find('{') < doc.find('<');
  for (auto _ : state) {
    if (mode == Mode::Scan && json) {
      feed::parser::JsonBoundaries scanner;
      std::vector<feed::parser::JsonBoundary> found;
      scanner.scan(doc, 0, found);
      benchmark::DoNotOptimize(found.data());
    } else if (mode == Mode::Scan) {
      feed::parser::EntryBoundaries scanner;
      std::vector<feed::parser::Boundary> found;
      scanner.scan(doc, 0, found);
      benchmark::DoNotOptimize(found.data());
    } else {
      auto parts = feed::parser::DocumentParts::cut(doc, kSource, {});
      if (mode == Mode::Parts && parts) {
        // Part i on thread i % kPartThreads, each dropping its entries.
        std::vector<std::thread> threads;
        for (size_t t = 0; t < kPartThreads; ++t) {
          threads.emplace_back([&parts, t] {
            DroppingSink sink;
            for (size_t i = t; i < parts->size(); i += kPartThreads) {
              benchmark::DoNotOptimize(parts->readPart(i, sink));
            }
          });
        }
        for (std::thread& thread : threads) thread.join();
      }
      benchmark::DoNotOptimize(parts);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

void run(benchmark::State& state, const std::string& doc, Mode mode) {
  if (mode == Mode::Scan || mode == Mode::Cut || mode == Mode::Parts) {
    return runCut(state, doc, mode);
  }
  for (auto _ : state) {
    DroppingSink dropping;
    binding::models::FeedEncoder encoder;
    feed::model::EntrySink* sink = nullptr;
    if (mode == Mode::Streamed || mode == Mode::Text) sink = &dropping;
    if (mode == Mode::Encoded) sink = &encoder;
    auto result = mode == Mode::Text
                      ? feed::parser::parseFeedText(doc, kSource, sink)
                      : feed::parser::parseFeed(doc, kSource, sink);
    if (!result) {
      state.SkipWithError(
          ("not readable: " + result.error().message()).c_str());
      break;
    }
    if (mode == Mode::Encoded) {
      auto encoded = encoder.finish(std::move(result).value());
      benchmark::DoNotOptimize(encoded);
    } else {
      benchmark::DoNotOptimize(result);
    }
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
    const std::string name = path.stem().string();
    for (const auto& [suffix, mode] :
         {std::pair{"", Mode::Finished}, std::pair{"/streamed", Mode::Streamed},
          std::pair{"/encoded", Mode::Encoded}, std::pair{"/text", Mode::Text},
          std::pair{"/scan", Mode::Scan}, std::pair{"/cut", Mode::Cut},
          std::pair{"/parts", Mode::Parts}}) {
      auto* bench = benchmark::RegisterBenchmark(
          (name + suffix).c_str(), [doc, mode = mode](benchmark::State& state) {
            run(state, *doc, mode);
          });
      bench->Unit(benchmark::kMillisecond);
      // Threads read the parts: the throughput is of the time waited.
      if (mode == Mode::Parts) bench->UseRealTime();
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
