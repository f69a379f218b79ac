// Throughput of the decoders of platform::encoding on markup-shaped text:
// ASCII tags around runs of words in each encoding, about 1 MB per document.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/encoding/document.h"
#include "platform/encoding/encoding.h"

namespace {

using platform::encoding::Encoding;

// `words` (bytes in the encoding) between ASCII tags, repeated to ~1 MB.
std::string document(std::string_view words) {
  std::string doc;
  while (doc.size() < 1024 * 1024) {
    doc += "<entry><title>";
    doc += words;
    doc += "</title><summary>";
    for (int i = 0; i < 3; ++i) doc += words;
    doc += "</summary></entry>\n";
  }
  return doc;
}

void decodeBench(benchmark::State& state, Encoding encoding,
                 std::string_view words) {
  const std::string doc = document(words);
  std::string out;
  for (auto _ : state) {
    out.clear();
    platform::encoding::decode(encoding, doc, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

// The words of the JavaScript benchmark, in each encoding.
BENCHMARK_CAPTURE(decodeBench, ShiftJis, Encoding::ShiftJis,
                  "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x6a\x83\x85\x81\x5b"
                  "\x83\x58");
BENCHMARK_CAPTURE(decodeBench, EucJp, Encoding::EucJp,
                  "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xcb\xa5\xe5\xa1\xbc"
                  "\xa5\xb9");
BENCHMARK_CAPTURE(decodeBench, Gbk, Encoding::Gbk,
                  "\xd6\xd0\xce\xc4\xd0\xc2\xce\xc5");
BENCHMARK_CAPTURE(decodeBench, Big5, Encoding::Big5,
                  "\xa4\xa4\xa4\xe5\xb7\x73\xbb\x44");
BENCHMARK_CAPTURE(decodeBench, EucKr, Encoding::EucKr,
                  "\xc7\xd1\xb1\xb9\xbe\xee\x20\xb4\xba\xbd\xba");
BENCHMARK_CAPTURE(decodeBench, Windows1251, Encoding::Windows1251,
                  "\xcd\xee\xe2\xee\xf1\xf2\xe8");
BENCHMARK_CAPTURE(decodeBench, Utf8WithErrors, Encoding::Utf8,
                  "caf\xc3\xa9 \xff \xe2\x80\x9c");

// A valid UTF-8 document: only checked, then kept as a view.
void BM_DecodeDocumentValidUtf8(benchmark::State& state) {
  const std::string doc = document("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
  std::string storage;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        platform::encoding::decodeDocument(doc, std::nullopt, storage).data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_DecodeDocumentValidUtf8);

}  // namespace

BENCHMARK_MAIN();
