// Tests of SipHash-2-4-128 against the reference vectors, and of generateId.
#include "feed/parser/ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace feed::parser {
namespace {

std::string referenceOutput(size_t length) {
  // The reference test vectors use key 00 01 .. 0f and the message
  // 00 01 .. (length-1); the output is printed as its 16 bytes.
  std::string message;
  for (size_t i = 0; i < length; ++i) message.push_back(static_cast<char>(i));
  uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  SipHash128 hash(k0, k1);
  // Feed in uneven pieces: the result must not depend on how input is split.
  size_t split = length / 3;
  hash.update(std::string_view(message).substr(0, split));
  hash.update(std::string_view(message).substr(split));
  auto [h1, h2] = hash.finish();
  std::string hex;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (uint64_t half : {h1, h2}) {
    for (int i = 0; i < 8; ++i) {
      unsigned byte = static_cast<unsigned>(half >> (8 * i)) & 0xff;
      hex.push_back(kDigits[byte >> 4]);
      hex.push_back(kDigits[byte & 0xf]);
    }
  }
  return hex;
}

TEST(SipHash128, MatchesReferenceVectors) {
  struct Case {
    size_t length;
    const char* output;
  };
  const Case cases[] = {
      {0, "a3817f04ba25a8e66df67214c7550293"},
      {1, "da87c1d86b99af44347659119b22fc45"},
      {7, "a1f1ebbed8dbc153c0b84aa61ff08239"},
      {8, "3b62a9ba6258f5610f83e264f31497b4"},
      {15, "5493e99933b0a8117e08ec0f97cfc3d9"},
      {16, "6ee2a4ca67b054bbfd3315bf85230577"},
      {63, "5150d1772f50834a503e069a973fbd7c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(referenceOutput(c.length), c.output) << "length " << c.length;
  }
}

// Whole words and partial ones: the digest is the same however the message
// is split across updates.
TEST(SipHash128, DoesNotDependOnHowTheInputIsSplit) {
  std::string message;
  for (int i = 0; i < 40; ++i) message.push_back(static_cast<char>(i * 7));
  SipHash128 whole(1, 2);
  whole.update(message);
  const auto expected = whole.finish();
  for (size_t a = 0; a <= message.size(); ++a) {
    for (size_t b = a; b <= message.size(); b += 3) {
      SipHash128 hash(1, 2);
      hash.update(std::string_view(message).substr(0, a));
      hash.update(std::string_view(message).substr(a, b - a));
      hash.update(std::string_view(message).substr(b));
      EXPECT_EQ(hash.finish(), expected) << a << " " << b;
    }
  }
}

model::Text titled(std::string content) {
  model::Text text;
  text.contentType = platform::mediatype::fromKnown("text/plain");
  text.content = std::move(content);
  return text;
}

model::Link link(std::string href) {
  model::Link l;
  l.href = std::move(href);
  return l;
}

bool isHashId(const std::string& id) {
  if (id.size() < 2 || id.size() > 32) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool isUuidV4(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return id[14] == '4' &&
         std::string_view("89ab").find(id[19]) != std::string_view::npos;
}

TEST(GenerateId, HashesFirstLinkAndTitle) {
  std::vector<model::Link> links = {link("http://a.example/1"),
                                    link("http://b.example/")};
  std::string withTitle = generateId(links, titled("Hello"), std::nullopt);
  EXPECT_TRUE(isHashId(withTitle)) << withTitle;
  // Stable, and the same as hashing the plain concatenation.
  EXPECT_EQ(withTitle, generateId(links, titled("Hello"), "http://ignored/"));
  std::vector<model::Link> concatenated = {link("http://a.example/1Hello")};
  EXPECT_EQ(withTitle, generateId(concatenated, std::nullopt, std::nullopt));
  // Only the first link counts; an empty title still counts as a title.
  std::vector<model::Link> firstOnly = {link("http://a.example/1")};
  EXPECT_EQ(withTitle, generateId(firstOnly, titled("Hello"), std::nullopt));
  EXPECT_EQ(generateId(firstOnly, titled(""), std::nullopt),
            generateId(firstOnly, std::nullopt, std::nullopt));
  EXPECT_NE(withTitle, generateId(firstOnly, std::nullopt, std::nullopt));
}

TEST(GenerateId, HashesSourceAndTitleWithoutLinks) {
  std::string a =
      generateId({}, titled("T"), std::string_view("http://x/feed"));
  EXPECT_TRUE(isHashId(a)) << a;
  EXPECT_EQ(a,
            generateId({link("http://x/feedT")}, std::nullopt, std::nullopt));
  EXPECT_NE(a, generateId({}, titled("T"), std::string_view("http://y/feed")));
  // A present but empty source still counts.
  EXPECT_TRUE(isHashId(generateId({}, titled("T"), std::string_view(""))));
}

TEST(GenerateId, RandomUuidWhenNothingToHash) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string noTitle = generateId({}, std::nullopt, std::string_view("s"));
    std::string noSource = generateId({}, titled("T"), std::nullopt);
    EXPECT_TRUE(isUuidV4(noTitle)) << noTitle;
    EXPECT_TRUE(isUuidV4(noSource)) << noSource;
    seen.insert(noTitle);
    seen.insert(noSource);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(GenerateId, HashHalvesDropLeadingZeros) {
  // Some inputs give a half below 2^60, whose hex form is shorter than 16
  // digits; search a few to see that such ids are shorter, never padded.
  bool sawShort = false;
  for (int i = 0; i < 2000 && !sawShort; ++i) {
    std::string id = generateId({link("http://e.example/" + std::to_string(i))},
                                std::nullopt, std::nullopt);
    ASSERT_TRUE(isHashId(id)) << id;
    sawShort = id.size() < 32;
  }
  EXPECT_TRUE(sawShort);
}

}  // namespace
}  // namespace feed::parser
