// Time of the whole parser core (parseFeed: reading plus building the feed
// model, no JavaScript) on generated 2,000-entry JSON Feed and Atom feeds.
#include <benchmark/benchmark.h>

#include <string>

#include "feed/parser/driver.h"

namespace {

constexpr int kEntries = 2000;

std::string jsonFeed() {
  std::string doc =
      "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"Loom "
      "Notes\",\"home_page_url\":\"https://example.org/\",\"feed_url\":"
      "\"https://example.org/feed.json\",\"author\":{\"name\":\"Ada\"},"
      "\"items\":[";
  for (int i = 0; i < kEntries; ++i) {
    std::string n = std::to_string(i);
    if (i > 0) doc += ',';
    doc += "{\"id\":\"https://example.org/posts/" + n +
           "\",\"url\":\"https://example.org/posts/" + n +
           "\",\"title\":\"Post number " + n +
           ": notes on warp and weft\",\"content_html\":\"<p>Body of post " +
           n +
           ", with <em>markup</em> and a few sentences of text to give it "
           "the length of a real entry in a feed.</p>\",\"summary\":\"A "
           "short summary of post " +
           n +
           ".\",\"date_published\":\"2024-01-01T10:00:00.000Z\","
           "\"author\":{\"name\":\"Author " +
           std::to_string(i % 13) + "\"},\"tags\":[\"weaving\",\"topic-" +
           std::to_string(i % 17) + "\"]}";
  }
  doc += "]}";
  return doc;
}

std::string atomFeed() {
  std::string doc =
      "<?xml version=\"1.0\"?><feed xmlns=\"http://www.w3.org/2005/Atom\" "
      "xmlns:media=\"http://search.yahoo.com/mrss/\"><title>Blog</title>"
      "<link href=\"https://example.org/\"/>"
      "<updated>2026-01-01T00:00:00Z</updated>";
  for (int i = 0; i < kEntries; ++i) {
    std::string n = std::to_string(i);
    doc += "<entry><id>tag:example.org,2026:" + n + "</id><title>Post " + n +
           " about looms</title><link rel=\"alternate\" "
           "href=\"https://example.org/p/" +
           n +
           "\"/><updated>2026-01-01T10:00:00Z</updated><author><name>Author"
           "</name></author><category term=\"weaving\"/><summary>Summary "
           "</summary><content type=\"html\">&lt;p&gt;Body of post " +
           n +
           " with &lt;em&gt;markup&lt;/em&gt;.&lt;/p&gt;</content>"
           "<media:group><media:content url=\"https://cdn.example.org/" +
           n +
           ".mp4\" type=\"video/mp4\" duration=\"90\"/><media:thumbnail "
           "url=\"https://cdn.example.org/" +
           n + ".jpg\"/></media:group></entry>";
  }
  doc += "</feed>";
  return doc;
}

void run(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    auto result = feed::parser::parseFeed(doc, "https://example.org/feed");
    if (!result) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}

void BM_ParseJsonFeed(benchmark::State& state) {
  static const std::string doc = jsonFeed();
  run(state, doc);
}
BENCHMARK(BM_ParseJsonFeed)->Unit(benchmark::kMillisecond);

void BM_ParseAtomFeed(benchmark::State& state) {
  static const std::string doc = atomFeed();
  run(state, doc);
}
BENCHMARK(BM_ParseAtomFeed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
