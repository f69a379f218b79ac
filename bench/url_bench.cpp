// URL parsing speed on typical feed URLs: absolute links, relative links
// resolved against the feed's base, query strings, and a few IDN hosts.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/url/url.h"

namespace {

using platform::url::parse;
using platform::url::Url;

// Passed to run() with a null base in BM_Absolute, so each entry has to carry its own scheme and
// host. The list covers an explicit port, a query, a fragment, and `+` and `~` in paths.
const std::vector<std::string> kAbsolute = {
    "https://example.com/feed.xml",
    "http://www.example.org/2024/01/15/a-long-post-title-with-words/",
    "https://cdn.example.net/images/cover-1200x630.jpg",
    "https://news.example.com/article?id=12345&utm_source=rss&utm_medium=feed",
    "http://podcast.example.com/episodes/042.mp3?ref=feed#t=30",
    "https://blog.example.io/tags/c++/",
    "https://example.com:8443/api/v1/items?page=2",
    "http://feeds.example.com/~r/Example/~3/abcdef/story01.htm",
};
const std::vector<std::string> kRelative = {
    "/2024/01/15/post/", "../images/a.png",        "item/42?lang=en",
    "#comments",         "//cdn.example.net/x.js", "?page=3",
    "./b/../c/d.html",   "entry-7.html",
};
// Hosts are given as UTF-8 bytes, except the third, which is already in its xn-- form. The first
// literal is split after \xBC because a hex escape takes in every hex digit that follows, and the
// `c` of `cher` is one.
const std::vector<std::string> kIdn = {
    "https://b\xC3\xBC"
    "cher.example/katalog",
    "http://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/",
    "https://xn--bcher-kva.example/",
    "http://M\xC3\xBCnchen.de/stadt?x=1",
};

// Parses the whole list once per iteration and reports URLs, not iterations, as items, so lists of
// different lengths compare by rate. `base` may be null, and a non-null one must outlive the call.
void run(benchmark::State& state, const std::vector<std::string>& inputs,
         const Url* base) {
  size_t count = 0;
  for (auto _ : state) {
    for (const std::string& input : inputs) {
      auto r = parse(input, base);
      benchmark::DoNotOptimize(r);
    }
    count += inputs.size();
  }
  state.SetItemsProcessed(static_cast<int64_t>(count));
}

void BM_Absolute(benchmark::State& state) { run(state, kAbsolute, nullptr); }
void BM_RelativeAgainstBase(benchmark::State& state) {
  // Parsed before the timed loop, so the cost of the base is not part of the result.
  Url base = parse("https://www.example.com/blog/2024/feed.xml").value();
  run(state, kRelative, &base);
}
void BM_Idn(benchmark::State& state) { run(state, kIdn, nullptr); }

// The mix a feed gives: mostly absolute links, some relative, a few IDN.
void BM_FeedMix(benchmark::State& state) {
  Url base = parse("https://www.example.com/blog/2024/feed.xml").value();
  std::vector<std::string> mix;
  // Four rounds of 8 absolute links, two of 8 relative ones and 2 IDN hosts make 50 URLs: 64%, 32%
  // and 4%.
  for (int i = 0; i < 4; ++i)
    mix.insert(mix.end(), kAbsolute.begin(), kAbsolute.end());
  for (int i = 0; i < 2; ++i)
    mix.insert(mix.end(), kRelative.begin(), kRelative.end());
  mix.push_back(kIdn[0]);
  mix.push_back(kIdn[2]);
  run(state, mix, &base);
}

}  // namespace

BENCHMARK(BM_Absolute);
BENCHMARK(BM_RelativeAgainstBase);
BENCHMARK(BM_Idn);
BENCHMARK(BM_FeedMix);
BENCHMARK_MAIN();
