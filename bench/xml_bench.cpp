// Throughput of the XML pull tokenizer and of the element reader walking a
// large generated RSS feed.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "feed/xml/element_source.h"
#include "platform/xml/xml_tokenizer.h"

namespace {

// About 10 MB of RSS 2.0 with namespaces, entities, CDATA and attributes,
// shaped like a real podcast feed.
const std::string& largeFeed() {
  // A function-local static, so the text is built on the first call and shared by the benchmarks
  // after that. Callers fetch it before their timed loop, which keeps the building out of the
  // measurement.
  static const std::string feed = [] {
    std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<rss version=\"2.0\" xmlns:itunes=\"http://www.itunes.com/dtds/"
        "podcast-1.0.dtd\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n<channel>\n"
        "<title>Benchmark feed</title>\n<link>http://example.com/</link>\n";
    // The size is tested before an item is added, so the text passes 10 MiB by less than one item,
    // plus the closing tags. The counter goes into the title, link, guid and media URLs, so the
    // items are not identical.
    for (int i = 0; doc.size() < 10 * 1024 * 1024; ++i) {
      std::string n = std::to_string(i);
      doc += "<item>\n  <title>Episode " + n +
             ": caf\xC3\xA9 &amp; more</title>\n"
             "  <link>http://example.com/episodes/" +
             n +
             "</link>\n"
             "  <guid isPermaLink=\"false\">urn:uuid:" +
             n +
             "</guid>\n"
             "  <pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate>\n"
             "  <dc:creator>Someone</dc:creator>\n"
             "  <description><![CDATA[<p>Notes for episode " +
             n +
             ", with <b>markup</b> and a fairly long paragraph of show notes "
             "that goes on for a while, as show notes do.</p>]]>"
             "</description>\n"
             "  <enclosure url=\"http://example.com/e" +
             n +
             ".mp3\" length=\"12345678\" type=\"audio/mpeg\"/>\n"
             "  <media:content url=\"http://example.com/e" +
             n + ".mp4\" medium=\"video\"><media:title>Video &lt;" + n +
             "&gt;</media:title></media:content>\n"
             "  <itunes:duration>01:02:03</itunes:duration>\n"
             "</item>\n";
    }
    doc += "</channel>\n</rss>\n";
    return doc;
  }();
  return feed;
}

void BM_Tokenizer(benchmark::State& state) {
  const std::string& doc = largeFeed();
  for (auto _ : state) {
    // A tokenizer moves forward through its input, so each iteration starts a new one over the
    // same text.
    platform::xml::Tokenizer tokenizer(doc);
    size_t tokens = 0;
    for (;;) {
      auto token = tokenizer.next();
      // A failed read and the End token both finish the pass. End itself is not counted.
      if (!token || token->kind == platform::xml::TokenKind::End) break;
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

// Every element visited; leaves (elements with no element child) read with
// `text`, the rest with `children`, as the feed readers do.
void BM_ElementReaderWalk(benchmark::State& state) {
  const std::string& doc = largeFeed();
  for (auto _ : state) {
    auto source = feed::xml::ElementSource::open(doc, std::nullopt);
    auto root = (*source)->root();
    (*source)->setDefaultNamespace(feed::xml::XmlNs::Rss10);
    size_t textBytes = 0;
    // An explicit stack in place of recursion, with the iterator of the innermost open element on
    // top. In this feed it grows to four: the children of rss, channel, item and media:content.
    std::vector<feed::xml::ChildIterator> stack;
    stack.push_back((*root)->children());
    while (!stack.empty()) {
      auto child = stack.back().next();
      // An empty result means the read failed, and a null pointer inside it means the element has
      // no more children. Either way the walk goes back to the parent's iterator.
      if (!child || !*child) {
        stack.pop_back();
        continue;
      }
      feed::xml::Element& element = **child;
      // Containers are chosen by local name alone, so `content` matches media:content, which holds
      // a media:title. An element with children that is not named here would go to text() instead,
      // so a new container in largeFeed() needs its name added.
      if (element.name == "channel" || element.name == "item" ||
          element.name == "content") {
        stack.push_back(element.children());
      } else if (auto text = element.text()) {
        // The sum gives the text that was read a visible use, so the compiler cannot discard the
        // work.
        textBytes += text->size();
      }
    }
    benchmark::DoNotOptimize(textBytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ElementReaderWalk)->Unit(benchmark::kMillisecond);

// The root's children all skipped: the cost of discarding content.
void BM_ElementReaderSkip(benchmark::State& state) {
  const std::string& doc = largeFeed();
  for (auto _ : state) {
    auto source = feed::xml::ElementSource::open(doc, std::nullopt);
    auto root = (*source)->root();
    // The root is rss and its one child is channel, so `count` ends at 1. Nearly the whole
    // document is passed over by the next() call that looks for a sibling after channel.
    auto children = (*root)->children();
    size_t count = 0;
    for (;;) {
      auto child = children.next();
      if (!child || !*child) break;
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  // The rate is taken over the full document, as in the other two benchmarks, so discarding
  // content can be compared directly with tokenizing and walking it.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_ElementReaderSkip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
