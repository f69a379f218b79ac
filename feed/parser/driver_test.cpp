// Tests of stopping a parse through its cancel flag: before it starts and
// part way through, for each format and for byte input; and of a caller's
// word that a recovering parse's text holds no character XML forbids.
#include "feed/parser/driver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result/cancel.h"

namespace feed::parser {
namespace {

constexpr size_t kEntries = 4000;

// Counts the entries it takes and sets `flag` on taking the `setAt`th.
class CancellingSink final : public model::EntrySink {
 public:
  CancellingSink(platform::CancelFlag& flag, size_t setAt)
      : flag_(flag), setAt_(setAt) {}
  void take(model::Entry&& /*entry*/) override {
    if (++taken == setAt_) flag_.store(true);
  }
  size_t taken = 0;

 private:
  platform::CancelFlag& flag_;
  size_t setAt_;
};

// A document of `count` entries made by `entry(i)` between `head` and
// `tail`.
std::string repeat(std::string_view head, std::string_view tail,
                   const std::function<std::string(size_t)>& entry,
                   size_t count) {
  std::string doc(head);
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && head.back() == '[') doc += ',';
    doc += entry(i);
  }
  doc += tail;
  return doc;
}

struct Format {
  const char* name;
  std::string doc;
  bool bytes;  // through parseFeedBytes
};

std::vector<Format> formats() {
  auto n = [](size_t i) { return std::to_string(i); };
  std::string atom = repeat(
      "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title>", "</feed>",
      [&](size_t i) {
        return "<entry><id>e" + n(i) + "</id><title>Entry " + n(i) +
               "</title><summary>A summary of entry " + n(i) +
               "</summary></entry>";
      },
      kEntries);
  std::string rss2 = repeat(
      "<rss version=\"2.0\"><channel><title>t</title>", "</channel></rss>",
      [&](size_t i) {
        return "<item><guid>g" + n(i) + "</guid><title>Item " + n(i) +
               "</title><description>About item " + n(i) +
               "</description></item>";
      },
      kEntries);
  std::string rss1 = repeat(
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
      "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>t</title></channel>",
      "</rdf:RDF>",
      [&](size_t i) {
        return "<item><title>Item " + n(i) + "</title><link>http://x.org/" +
               n(i) + "</link></item>";
      },
      kEntries);
  std::string json = repeat(
      R"({"version":"https://jsonfeed.org/version/1.1","title":"t","items":[)",
      "]}",
      [&](size_t i) {
        return R"({"id":")" + n(i) + R"(","title":"Item )" + n(i) +
               R"(","content_text":"About item )" + n(i) + R"("})";
      },
      kEntries);
  return {{"Atom", atom, false},         {"RSS 2.0", rss2, false},
          {"RSS 1.0", rss1, false},      {"JSON Feed", json, false},
          {"Atom as bytes", atom, true}, {"JSON Feed as bytes", json, true}};
}

platform::Result<model::Feed, FeedError> parse(
    const Format& format, model::EntrySink& sink,
    const platform::CancelFlag& flag) {
  // An exact-size copy, so that ASan sees any read past the end.
  std::unique_ptr<char[]> copy(new char[format.doc.size()]);
  std::copy(format.doc.begin(), format.doc.end(), copy.get());
  std::string_view input(copy.get(), format.doc.size());
  if (format.bytes) {
    return parseFeedBytes(input, std::nullopt, std::nullopt, &sink, &flag);
  }
  return parseFeed(input, std::nullopt, &sink, &flag);
}

TEST(ParseFeed, StopsOnceTheCancelFlagIsSet) {
  for (const Format& format : formats()) {
    SCOPED_TRACE(format.name);
    const size_t entryBytes = format.doc.size() / kEntries;
    // Never set: every entry is read.
    {
      platform::CancelFlag flag{false};
      CancellingSink sink(flag, 0);
      auto result = parse(format, sink, flag);
      ASSERT_TRUE(result.ok()) << result.error().message();
      EXPECT_EQ(sink.taken, kEntries);
    }
    // Set before the parse: nothing is read.
    {
      platform::CancelFlag flag{true};
      CancellingSink sink(flag, 0);
      auto result = parse(format, sink, flag);
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind(), FeedError::Cancelled);
      EXPECT_EQ(result.error().message(), "the parse was cancelled");
      EXPECT_EQ(sink.taken, 0u);
    }
    // Set while the tenth entry is taken: the readers stop within about
    // the check interval, long before the end of the document.
    {
      platform::CancelFlag flag{false};
      CancellingSink sink(flag, 10);
      auto result = parse(format, sink, flag);
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().kind(), FeedError::Cancelled);
      EXPECT_GE(sink.taken, 10u);
      // Entries differ a little in length; a tenth is ample slack.
      EXPECT_LE((sink.taken - 10) * entryBytes,
                platform::CancelCheck::kIntervalBytes * 11 / 10);
    }
  }
}

// The word that a text holds no character XML forbids spares a recovering
// parseFeedText its search for them: a text without any reads as it does
// unsaid, and one that has some keeps them when wrongly said to have none.
// parseFeed, parseFeedBytes and the default mode pay it no heed.
TEST(ParseFeed, TextKnownFreeOfForbiddenCharactersIsNotSearched) {
  enum class Call { Text, Feed, Bytes };
  struct Row {
    Call call;
    bool recover;
    bool said;
    std::string_view doc;
    std::string_view title;
    std::vector<std::string_view> codes;
  };
  constexpr std::string_view kClean =
      "<rss version=\"2.0\"><channel><title>caf\xC3\xA9\tT</title>"
      "</channel></rss>";
  constexpr std::string_view kControls =
      "<rss version=\"2.0\"><channel><title>a\x01"
      "b\xEF\xBF\xBE</title></channel></rss>";
  constexpr std::string_view kReplaced =
      "a\xEF\xBF\xBD"
      "b\xEF\xBF\xBD";
  constexpr std::string_view kKept =
      "a\x01"
      "b\xEF\xBF\xBE";
  const Row rows[] = {
      {Call::Text, true, false, kClean, "caf\xC3\xA9\tT", {}},
      {Call::Text, true, true, kClean, "caf\xC3\xA9\tT", {}},
      {Call::Text, true, false, kControls, kReplaced, {"invalid-character"}},
      {Call::Text, true, true, kControls, kKept, {}},  // wrongly said
      {Call::Feed, true, true, kControls, kReplaced, {"invalid-character"}},
      {Call::Bytes, true, true, kControls, kReplaced, {"invalid-character"}},
      {Call::Text, false, true, kControls, kKept, {}},  // as unsaid
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(row.call) << " recover " << row.recover
                 << " said " << row.said << " " << row.doc);
    std::vector<Warning> warnings;
    ParseOptions options;
    options.recover = row.recover;
    options.warnings = &warnings;
    options.textHasNoForbiddenCharacters = row.said;
    auto result =
        row.call == Call::Text
            ? parseFeedText(row.doc, std::nullopt, nullptr, nullptr, options)
        : row.call == Call::Feed
            ? parseFeed(row.doc, std::nullopt, nullptr, nullptr, options)
            : parseFeedBytes(row.doc, std::nullopt, std::nullopt, nullptr,
                             nullptr, options);
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_EQ(result.value().title->content, row.title);
    std::vector<std::string_view> codes;
    for (const Warning& w : warnings) codes.push_back(w.code);
    EXPECT_EQ(codes, row.codes);
  }
}

// What a read charges against its text budget: the base URL once for each
// element that could resolve a link against it, nothing for JSON; and
// when recovering the repairs go to the list given.
TEST(ParseFeed, ChargedTextIsTold) {
  constexpr std::string_view kBase = "http://example.org/base/";
  auto atom = [&](int elements, std::string_view title) {
    std::string doc =
        "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"" +
        std::string(kBase) + "\"><id>f</id><title>" + std::string(title) +
        "</title><entry><id>1</id>";
    for (int i = 0; i < elements; ++i) doc += "<x a=\"\"/>";
    return doc + "</entry></feed>";
  };
  ParseOptions options;
  uint64_t none = 0;
  uint64_t three = 0;
  ASSERT_TRUE(detail::parseFeedTextCharged(atom(0, "T"), std::nullopt, nullptr,
                                           nullptr, options, nullptr, none));
  ASSERT_TRUE(detail::parseFeedTextCharged(atom(3, "T"), std::nullopt, nullptr,
                                           nullptr, options, nullptr, three));
  EXPECT_GT(none, 0u);
  EXPECT_EQ(three - none, 3 * kBase.size());
  uint64_t json = 1;
  ASSERT_TRUE(detail::parseFeedTextCharged(
      "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"T\","
      "\"items\":[]}",
      std::nullopt, nullptr, nullptr, options, nullptr, json));
  EXPECT_EQ(json, 0u);
  options.recover = true;
  std::vector<detail::NotedRepair> noted;
  uint64_t recovered = 0;
  ASSERT_TRUE(detail::parseFeedTextCharged(atom(3, "a&nbsp;b"), std::nullopt,
                                           nullptr, nullptr, options, &noted,
                                           recovered));
  EXPECT_EQ(recovered, three);
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].code, "undefined-entity");
}

}  // namespace
}  // namespace feed::parser
