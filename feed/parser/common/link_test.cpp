// Tests of linkFromHref: normalised absolute hrefs, resolution,
// kept-as-written.
#include "feed/parser/common/link.h"

#include <gtest/gtest.h>

namespace feed::parser::common {
namespace {

// Runs linkFromHref over a table of hrefs, with or without one shared base URL, and compares the
// resulting href. The base must parse first, since the loop takes its address for each case that
// asks for it.
TEST(LinkFromHref, NormalisesResolvesOrKeeps) {
  auto base = platform::url::parse("http://example.com/blog/feed.xml");
  ASSERT_TRUE(base);
  struct Case {
    const char* href;
    bool withBase;
    const char* expected;
  };
  // A leading U+00A0 is not stripped by URL parsing, so that href has no scheme and fails as
  // relative without a base; the expected text then comes from trimming alone.
  const Case cases[] = {
      {"HTTP://Example.COM:80/a/../b", false, "http://example.com/b"},
      {"https://example.com:443", false, "https://example.com/"},
      {"http://example.com/a b", false, "http://example.com/a%20b"},
      {"post/1.html", true, "http://example.com/blog/post/1.html"},
      {"/root", true, "http://example.com/root"},
      {"?q=1", true, "http://example.com/blog/feed.xml?q=1"},
      {"post/1.html", false, "post/1.html"},
      // Trimming of White_Space, whether the text parses or not.
      {"  http://example.com/x\t", false, "http://example.com/x"},
      {"\xC2\xA0post\xE3\x80\x80", false, "post"},
      {"\xC2\xA0http://example.com/y\xC2\xA0", false, "http://example.com/y"},
      // Absolute but malformed: kept as written, never resolved.
      {"http://example.com:99999/", true, "http://example.com:99999/"},
      {"http://exa mple.com/", true, "http://exa mple.com/"},
      {"http://[::1/", true, "http://[::1/"},
  };
  for (const Case& c : cases) {
    model::Link got =
        linkFromHref(c.href, c.withBase ? &base.value() : nullptr);
    EXPECT_EQ(got.href, c.expected) << c.href;
    // The href alone may be filled, so a value in another field fails the case.
    EXPECT_FALSE(got.rel || got.mediaType || got.hrefLang || got.title ||
                 got.length);
  }
}

}  // namespace
}  // namespace feed::parser::common
