// Tests of reading a whole document in parts on several threads: the
// parts' entries and the feed equal those of parsing the whole document,
// or a part says it cannot tell and the whole parse fails or repairs.
#include "feed/parser/document_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "feed/parser/common/corpus_testing.h"
#include "feed/parser/common/model_dump_testing.h"
#include "feed/xml/element_source.h"
#include "platform/encoding/document.h"

namespace feed::parser {
namespace {

using feed::testing::dump;

constexpr std::string_view kSource = "http://example.org/feed";

class CollectingSink final : public model::EntrySink {
 public:
  void take(model::Entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<model::Entry> entries;
};

// How a document read in parts came out.
enum class Read {
  // Not cut: the caller reads it whole.
  Uncut,
  // Cut, and every part read.
  Parts,
  // Cut, and some part said false.
  Refused,
};

struct Outcome {
  Read read = Read::Uncut;
  size_t parts = 0;
  // Parts: the feed with the parts' entries.
  std::optional<model::Feed> feed;
};

// Cuts `text` and reads every part, several at once: part i on thread
// i % kThreads, each into a sink of its own.
Outcome inParts(std::string_view text, const ParseOptions& options,
                const PartSizes& sizes) {
  constexpr size_t kThreads = 4;
  Outcome outcome;
  std::optional<DocumentParts> parts =
      DocumentParts::cut(text, kSource, options, sizes);
  if (!parts) return outcome;
  outcome.parts = parts->size();
  EXPECT_GE(parts->size(), 2u);
  std::vector<CollectingSink> sinks(parts->size());
  std::vector<char> read(parts->size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (size_t i = t; i < sinks.size(); i += kThreads) {
        read[i] = parts->readPart(i, sinks[i]) ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (std::find(read.begin(), read.end(), 0) != read.end()) {
    outcome.read = Read::Refused;
    return outcome;
  }
  outcome.read = Read::Parts;
  outcome.feed = parts->feed();
  EXPECT_TRUE(outcome.feed->entries.empty());
  for (CollectingSink& sink : sinks) {
    for (model::Entry& entry : sink.entries) {
      outcome.feed->entries.push_back(std::move(entry));
    }
  }
  return outcome;
}

// The whole document's parse: the feed with its entries (dated), or the
// error; and the repairs of a recovering parse.
struct Whole {
  std::optional<model::Feed> feed;
  std::string error;
  std::vector<Warning> warnings;
};

Whole whole(std::string_view text, ParseOptions options) {
  Whole result;
  options.warnings = &result.warnings;
  auto parsed = parseFeedText(text, kSource, nullptr, nullptr, options);
  if (parsed) {
    result.feed = std::move(parsed).value();
  } else {
    result.error = parsed.error().message();
  }
  return result;
}

// Gives the identifiers that a parse draws at random one spelling in
// both feeds.
void maskRandomIds(model::Feed& expected, model::Feed& actual,
                   const model::Feed& again) {
  if (expected.id != again.id) expected.id = actual.id = "random";
  const size_t n = std::min(
      {expected.entries.size(), actual.entries.size(), again.entries.size()});
  for (size_t i = 0; i < n; ++i) {
    if (expected.entries[i].id != again.entries[i].id) {
      expected.entries[i].id = actual.entries[i].id = "random";
    }
  }
}

// Reads `text` in parts and checks it against the whole parse: the same
// feed and entries, or a part that said false where the whole parse fails
// or repairs something. Gives how it was read.
Read checkParts(std::string_view text, const ParseOptions& options,
                const PartSizes& sizes, const std::string& what) {
  Outcome outcome = inParts(text, options, sizes);
  if (outcome.read == Read::Uncut) return Read::Uncut;
  Whole expected = whole(text, options);
  if (outcome.read == Read::Refused) {
    EXPECT_TRUE(!expected.feed || !expected.warnings.empty())
        << what << ": a part said false, but the whole document reads";
    return Read::Refused;
  }
  EXPECT_TRUE(expected.feed) << what << ": the parts read, but the whole "
                             << "document fails: " << expected.error;
  if (!expected.feed) return Read::Parts;
  EXPECT_TRUE(expected.warnings.empty())
      << what << ": the parts read, but the whole document repairs "
      << expected.warnings.front().code;
  Whole again = whole(text, options);
  maskRandomIds(*expected.feed, *outcome.feed, *again.feed);
  EXPECT_EQ(dump(*outcome.feed), dump(*expected.feed)) << what;
  return Read::Parts;
}

constexpr PartSizes kEveryEntry{1, 1, 256};

// A document of `head`, eight times `entry`, `last` and `tail`, so that
// the entries outweigh the context they are read in.
struct CraftedCase {
  std::string_view name;
  std::string_view head;
  std::string_view entry;
  std::string_view last;
  std::string_view tail;
  bool recover;
  Read read;
};

constexpr std::string_view kRss = "<rss version=\"2.0\"><channel>";
constexpr std::string_view kRssEnd = "</channel></rss>";
constexpr std::string_view kItem = "<item><title>a</title></item>\n";
constexpr std::string_view kJsonHead =
    "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
    "\"items\": [";

constexpr CraftedCase kCrafted[] = {
    // RSS items take the finished channel's date, written after them.
    {"rss date after the items",
     "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>T</title>"
     "\n",
     "<item><title>a</title><link>http://x.org/a</link></item>\n",
     "<item><guid>g</guid></item>\n",
     "<pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate></channel></rss>", false,
     Read::Parts},
    {"rss date before the items",
     "<rss version=\"0.91\"><channel><title>T</title><lastBuildDate>Mon, 02 "
     "Jan 2006 15:04:05 GMT</lastBuildDate>",
     kItem, "<item/>", kRssEnd, false, Read::Parts},
    {"rss with base, language and namespaces on root and channel",
     "<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
     "xml:base=\"http://b.org/d/\"><channel xml:lang=\"fr\" "
     "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\">"
     "<title>T</title>",
     "<item><title>a</title><link>rel/a</link><dc:creator>Ann</dc:creator>"
     "<content:encoded>&lt;a href=\"x\"&gt;b&lt;/a&gt;</content:encoded>"
     "</item>",
     "<item xml:base=\"sub/\"><link>c</link></item>", kRssEnd, false,
     Read::Parts},
    {"atom with a prefix, a relative base and a language on the root",
     "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\" xml:base=\"/d/\" "
     "xml:lang=\"de\"><a:title>T</a:title><a:id>f</a:id>",
     "<a:entry><a:id>1</a:id><a:link href=\"x\"/><a:title "
     "type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">a</div>"
     "</a:title></a:entry>",
     "<a:entry><a:id>3</a:id></a:entry>", "</a:feed>", false, Read::Parts},
    {"rdf items",
     "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\"><channel rdf:about=\"c\"><title>T"
     "</title><link>http://x.org/</link></channel>",
     "<item rdf:about=\"a\"><title>a</title><link>http://x.org/a</link>"
     "</item>",
     "", "</rdf:RDF>", false, Read::Parts},
    // What comes between entries is the channel's, read with the rest.
    {"content between the entries", "<rss version=\"2.0\"><channel>",
     "<item><title>a</title></item>\n<!-- c --><title>T</title>text",
     "<item><title>b</title></item><link>http://x.org/</link>", kRssEnd, false,
     Read::Parts},
    {"an error in a later entry", kRss, kItem, "<item>&#xD800;</item>", kRssEnd,
     false, Read::Refused},
    {"an error after the entries", kRss, kItem, "", "&#xD800;</channel></rss>",
     false, Read::Uncut},
    {"a single entry", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><id>f</id>",
     "", "<entry><id>1</id></entry>", "</feed>", false, Read::Uncut},
    {"no feed", "<html><body>", kItem, "", "</body></html>", false,
     Read::Uncut},
    {"json feed items", kJsonHead,
     "{\"id\": \"1\", \"content_text\": \"a\", \"tags\": [\"t\"]},\n",
     "{\"id\": \"2\", \"url\": \"http://x.org/2\"}",
     "],\n \"home_page_url\": \"http://x.org/\"}", false, Read::Parts},
    // The version is the document's, after its items: each item reads the
    // same under any version.
    {"json feed version after the items", "{\"title\": \"T\", \"items\": [",
     "{\"id\": \"1\", \"summary\": \"a\"}, ", "{\"id\": \"2\"}",
     "], \"version\": \"https://jsonfeed.org/version/1\"}", false, Read::Parts},
    {"json feed with an error in an item", kJsonHead,
     "{\"id\": \"1\", \"title\": \"a\"}, ", "{\"id\": \"2\", \"title\": tru}",
     "]}", false, Read::Refused},
    {"json feed read recovering", kJsonHead,
     "{\"id\": \"1\", \"title\": \"a\"}, ", "{\"id\": \"2\"}", "]}", true,
     Read::Uncut},
    {"recovering a well-formed feed",
     "<rss version=\"2.0\" xmlns:media=\"http://search.yahoo.com/mrss/\">"
     "<channel><title>T</title>",
     "<item><title>a</title><media:content url=\"http://x.org/a.mp3\"/>"
     "</item>",
     "", kRssEnd, true, Read::Parts},
    {"recovering a repair in one entry", kRss, kItem,
     "<item><title>b&nbsp;c</title></item>", kRssEnd, true, Read::Refused},
    {"recovering a repair outside the entries",
     "<rss version=\"2.0\"><channel><title>T &amp c</title>", kItem, "",
     kRssEnd, true, Read::Uncut},
    // The context's repairs are the rest's too, so nothing is cut.
    {"recovering a repair in the root's start tag",
     "<rss version=\"0.93\"><channel>", kItem, "", kRssEnd, true, Read::Uncut},
};

TEST(DocumentParts, CraftedDocuments) {
  for (const CraftedCase& c : kCrafted) {
    ParseOptions options;
    options.recover = c.recover;
    std::string doc(c.head);
    for (int i = 0; i < 8; ++i) doc += c.entry;
    doc += c.last;
    doc += c.tail;
    EXPECT_EQ(checkParts(doc, options, kEveryEntry, std::string(c.name)),
              c.read)
        << c.name << ": " << doc;
  }
}

// With the default sizes a small document is read whole, and parts are
// never smaller than the context or more than asked for.
TEST(DocumentParts, PartSizesBoundTheParts) {
  std::string doc = "<rss version=\"2.0\" xmlns:x=\"" + std::string(200, 'x') +
                    "\"><channel><title>T</title>";
  for (int i = 0; i < 100; ++i) {
    doc += "<item><title>" + std::to_string(i) + "</title></item>";
  }
  doc += "</channel></rss>";
  EXPECT_FALSE(DocumentParts::cut(doc, kSource, {}).has_value());
  // Items of about 30 bytes under a context of about 250: runs of about
  // eight items.
  auto parts = DocumentParts::cut(doc, kSource, {}, kEveryEntry);
  ASSERT_TRUE(parts);
  EXPECT_GE(parts->size(), 8u);
  EXPECT_LE(parts->size(), 100u / 8);
  auto few = DocumentParts::cut(doc, kSource, {}, {1, 1, 3});
  ASSERT_TRUE(few);
  EXPECT_LE(few->size(), 3u);
  EXPECT_FALSE(DocumentParts::cut(doc, kSource, {}, {1, 1, 1}).has_value());
  // Reading a part again gives the same.
  CollectingSink first;
  CollectingSink second;
  EXPECT_TRUE(few->readPart(1, first));
  EXPECT_TRUE(few->readPart(1, second));
  EXPECT_EQ(dump(first.entries), dump(second.entries));
  EXPECT_EQ(checkParts(doc, {}, {1, 1, 3}, "three parts"), Read::Parts);
  // A cancelled read says false.
  platform::CancelFlag cancel;
  cancel.store(true);
  CollectingSink none;
  EXPECT_FALSE(few->readPart(0, none, &cancel));
}

// A document whose entries build more text from a long base URL than the
// whole document's budget allows, while each part stays within its own:
// the parts must say false, as the whole parse fails.
TEST(DocumentParts, PartsKeepToTheWholeDocumentsTextBudget) {
  const std::string base = "http://example.org/" + std::string(8000, 'b');
  // Each element with an attribute is charged the base once.
  auto document = [&](size_t elements) {
    std::string doc =
        "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"" + base +
        "\"><id>f</id>";
    for (size_t e = 0; e < 8; ++e) {
      doc += "<entry><id>" + std::to_string(e) + "</id>";
      for (size_t i = 0; i < elements / 8; ++i) doc += "<x a=\"\"/>";
      doc += "</entry>";
    }
    return doc + "</feed>";
  };
  const uint64_t fixed = xml::ElementSource::kTextBudgetBytes;
  // Well past the whole budget, each of four parts a quarter of it.
  const std::string over = document(12000);
  ASSERT_GT(12000 * base.size(),
            fixed + xml::ElementSource::kTextBudgetPerInputByte * over.size());
  ASSERT_LT(12000 * base.size() / 4, fixed);
  const PartSizes four{1, 1, 4};
  auto parts = DocumentParts::cut(over, kSource, {}, four);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->size(), 4u);
  EXPECT_EQ(checkParts(over, {}, four, "over the budget"), Read::Refused);
  EXPECT_FALSE(whole(over, {}).feed);
  // Read one at a time, the last part read says false.
  size_t refused = 0;
  for (size_t i = 0; i < parts->size(); ++i) {
    CollectingSink sink;
    if (!parts->readPart(i, sink)) ++refused;
  }
  EXPECT_GE(refused, 1u);
  // Within it, every part reads.
  const std::string within = document(4000);
  EXPECT_EQ(checkParts(within, {}, four, "within the budget"), Read::Parts);
}

// Every document of the shared corpus, strictly and recovering, cut at
// every entry and into parts of 4 KiB.
TEST(DocumentParts, SharedCorpusReadsAsWholeDocuments) {
  size_t documents = 0;
  size_t cut = 0;
  size_t refused = 0;
  // Documents that read strictly with two entries or more.
  size_t withEntries = 0;
  auto readDocument = [&](const std::string& path, const std::string& bytes) {
    std::string storage;
    const std::string text(
        platform::encoding::decodeDocument(bytes, std::nullopt, storage));
    ++documents;
    bool wasCut = false;
    {
      auto strict = parseFeedText(text, kSource);
      if (strict && strict.value().entries.size() >= 2) ++withEntries;
    }
    for (const bool recover : {false, true}) {
      ParseOptions options;
      options.recover = recover;
      for (const PartSizes& sizes : {kEveryEntry, PartSizes{4096, 4096, 256}}) {
        const Read read =
            checkParts(text, options, sizes,
                       path + (recover ? " recovering" : "") + " in parts of " +
                           std::to_string(sizes.partBytes));
        if (read != Read::Uncut) wasCut = true;
        if (read == Read::Refused) ++refused;
      }
    }
    if (wasCut) ++cut;
  };
  if (!feed::testing::forEachCorpusDocument(readDocument)) {
    FEED_SKIP_WITHOUT_CORPUS("no shared corpus");
  }
  std::cout << "corpus documents: " << documents
            << "; read strictly with two entries or more: " << withEntries
            << "; cut: " << cut << "; reads refused by a part: " << refused
            << "\n";
  EXPECT_GT(documents, 0u);
  // Most documents with entries are cut at every entry; the others are
  // small ones whose entries are shorter than the context.
  EXPECT_GT(cut, withEntries / 2);
}

}  // namespace
}  // namespace feed::parser
