// Tests of the HTML field rewriter: attack vectors with their exact
// sanitized output, canonical nesting, URL resolution and filtering.
#include "feed/parser/sanitize/html_rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace feed::parser::sanitize {
namespace {

// Feeds small pieces of HTML to the rewriter and compares the exact result, so that any change in
// quoting, escaping, nesting or URL form fails a test. Tables of input and output pairs mostly go
// through one helper, which parses the base URL and unwraps the result. Tests that need a null
// base or a byte limit call rewriteHtml directly. Sanitized output is also fed back in where it
// must be a fixed point.
constexpr HtmlRewrite kSanitize{true, true};
// The options are filled by position, sanitize first and resolveUrls second. Swapping the two
// fields of HtmlRewrite would still compile, but would turn this into sanitizing without
// resolving.
constexpr HtmlRewrite kResolveOnly{false, true};
constexpr std::string_view kBase = "http://example.com/dir/page";

// A base that does not parse is passed on as null, so a mistyped base would run the case without
// one rather than fail here. The parsed URL stays in a local because rewriteHtml takes a pointer
// to it. No byte limit is given, and value() throws if the rewriter still returns nothing, which
// fails the test.
std::string rewritten(std::string_view html, HtmlRewrite how,
                      std::string_view base = kBase) {
  auto url = platform::url::parse(base);
  return rewriteHtml(html, url ? &url.value() : nullptr, how).value();
}

// The views own nothing, which is fine for the string literals used here. An input with a NUL in
// it needs an explicit length, since a view made from a plain literal ends at the first NUL.
struct Case {
  std::string_view input;
  std::string_view output;
};

// Each vector with its exact output, which must also come back unchanged
// when sanitized again.
TEST(HtmlRewrite, AttackVectorsGiveExactCanonicalOutput) {
  // The raw strings hold real line breaks, so reindenting them changes the input. A parser drops
  // one line feed right after `<pre>`: with a single one the output has none, while with two the
  // text itself starts with a line feed, and both must be written for it to survive the next
  // reading. Character references count as decoded before a scheme is judged:
  // `&#106;avascript&#58;` reads as "javascript:" and the href goes, though the link and its text
  // stay.
  const Case cases[] = {
      {R"~(<img src=x onerror=alert(1)>)~",
       R"~(<img src="http://example.com/dir/x"/>)~"},
      {R"~(<img src="x" onerror="alert(1)">)~",
       R"~(<img src="http://example.com/dir/x"/>)~"},
      {R"~(<img src='x' onerror='alert(1)'>)~",
       R"~(<img src="http://example.com/dir/x"/>)~"},
      {R"~(<img src=x ONERROR=alert(1) onload = "a">)~",
       R"~(<img src="http://example.com/dir/x"/>)~"},
      {R"~(<a href="javascript:alert(1)">x</a>)~", R"~(<a>x</a>)~"},
      {R"~(<a href="&#106;avascript&#58;alert(1)">x</a>)~", R"~(<a>x</a>)~"},
      {R"~(<a href="jav&#x09;ascript:alert(1)">x</a>)~", R"~(<a>x</a>)~"},
      {"<a href=\"java\tscript:alert(1)\">x</a>", R"~(<a>x</a>)~"},
      {R"~(<a href=" &#14; javascript:alert(1)">x</a>)~", R"~(<a>x</a>)~"},
      {R"~(<a href="vbscript:msgbox(1)">x</a>)~", R"~(<a>x</a>)~"},
      {R"~(<a href="data:text/html,<script>alert(1)</script>">x</a>)~",
       R"~(<a>x</a>)~"},
      {R"~(<img src="data:image/png;base64,AAAA">)~", R"~(<img/>)~"},
      {R"~(<svg><script>alert(1)</script></svg>)~", R"~()~"},
      {R"~(<svg onload=alert(1)><circle/></svg>)~", R"~()~"},
      {R"~(<b>unclosed <i>tags)~", R"~(<b>unclosed <i>tags</i></b>)~"},
      {R"~(<img src=x onerror=alert(1)//)~", R"~()~"},
      {R"~(<!-- <script>alert(1)</script> -->text)~", R"~(text)~"},
      {R"~(<!--><img src=x onerror=alert(1)>-->)~",
       R"~(<img src="http://example.com/dir/x"/>--&gt;)~"},
      {R"~(<a title="</script><script>alert(1)</script>">x</a>)~",
       R"~(<a title="&lt;/script&gt;&lt;script&gt;alert(1)&lt;/script&gt;">x</a>)~"},
      {R"~(<script>var a = "</scr" + "ipt>"; alert(1)</script>after)~",
       R"~(after)~"},
      {R"~(<a href="/a">one<a href="/b">two</a></a>)~",
       R"~(<a href="http://example.com/a">one</a><a href="http://example.com/b">two</a>)~"},
      {R"~(<base href="http://evil.example/"><a href="x">x</a>)~",
       R"~(<a href="http://example.com/dir/x">x</a>)~"},
      {R"~(<meta http-equiv="refresh" content="0;url=javascript:alert(1)">)~",
       R"~()~"},
      {R"~(<p style="width: expression(alert(1))">x</p>)~", R"~(<p>x</p>)~"},
      {R"~(<div style="background:url(javascript:alert(1))">x</div>)~",
       R"~(<div>x</div>)~"},
      {R"~(<style>body{background:url(javascript:alert(1))}</style>text)~",
       R"~(text)~"},
      {R"~(<iframe src="javascript:alert(1)">inside</iframe>after)~",
       R"~(after)~"},
      {R"~(<iframe srcdoc="<script>alert(1)</script>"></iframe>)~", R"~()~"},
      {R"~(<form action="javascript:alert(1)"><button formaction="javascript:alert(1)">go</button><input value=x></form>)~",
       R"~(go)~"},
      {R"~(<object data="x.swf"><param name=a value=b>fallback</object>after)~",
       R"~(after)~"},
      {R"~(<noscript><img src=x onerror=alert(1)></noscript>)~", R"~()~"},
      {R"~(<template><img src=x onerror=alert(1)></template>t)~", R"~(t)~"},
      {R"~(<textarea><img src=x onerror=alert(1)></textarea>)~",
       R"~(&lt;img src=x onerror=alert(1)&gt;)~"},
      {R"~(<title><b>t</b></title>)~", R"~(&lt;b&gt;t&lt;/b&gt;)~"},
      {R"~(<p>one<div>two</div>three</p>)~",
       R"~(<p>one</p><div>two</div>three)~"},
      {R"~(<ul><li>a<li>b</ul>)~", R"~(<ul><li>a</li><li>b</li></ul>)~"},
      {R"~(<dl><dt>a<dd>b<dt>c</dl>)~",
       R"~(<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>)~"},
      {R"~(<table><tr><td>a<td>b</table>)~",
       R"~(<table><tbody><tr><td>a</td><td>b</td></tr></tbody></table>)~"},
      {R"~(<table>text<tr><td>x</td></tr></table>)~",
       R"~(<table><tbody><tr><td>x</td></tr></tbody></table>)~"},
      {R"~(<table><b>bold</b><caption>c</caption><col><tr><th>h</table>)~",
       R"~(<table><caption>c</caption><colgroup><col/></colgroup><tbody><tr><th>h</th></tr></tbody></table>)~"},
      {R"~(<td>cell</td>)~", R"~(cell)~"},
      {R"~(<h1>a<h2>b</h2></h1>)~", R"~(<h1>a</h1><h2>b</h2>)~"},
      {R"~(<pre>
line</pre>)~",
       R"~(<pre>line</pre>)~"},
      {R"~(<pre>

two</pre>)~",
       R"~(<pre>

two</pre>)~"},
      {R"~(a &amp; b &lt; c &nbsp; &copy; "q" 'a' >)~",
       "a &amp; b &lt; c &nbsp; \xC2\xA9"
       " \"q\" 'a' &gt;"},
      {R"~(<img src="a.png" srcset="b.png 2x, javascript:alert(1) 3x, /c.png 100w">)~",
       R"~(<img src="http://example.com/dir/a.png" srcset="http://example.com/dir/b.png 2x, http://example.com/c.png 100w"/>)~"},
      {R"~(<a href="mailto:a@example.com" target="_blank" id="x" name="y" class="c">m</a>)~",
       R"~(<a href="mailto:a@example.com" class="c">m</a>)~"},
      {R"~(<a href="HTTPS://Example.COM/%7Efoo">u</a>)~",
       R"~(<a href="https://example.com/%7Efoo">u</a>)~"},
      {R"~(<a href="//other.example/x">p</a>)~",
       R"~(<a href="http://other.example/x">p</a>)~"},
      {R"~(<div xml:base="http://other.example/sub/"><a href="rel">r</a></div><a href="rel">r</a>)~",
       R"~(<div><a href="http://other.example/sub/rel">r</a></div><a href="http://example.com/dir/rel">r</a>)~"},
      // A NUL right after <pre> keeps the line feed after it, and is
      // dropped.
      {std::string_view("<pre>\0\nx</pre>", 14), "<pre>\n\nx</pre>"},
      // srcset candidates that would read back otherwise are left out.
      {R"~(<img srcset="a.png 2x, b.png b 2x, c.png,, ,d.png 1.5x 100w">)~",
       R"~(<img srcset="http://example.com/dir/a.png 2x, http://example.com/dir/c.png, http://example.com/dir/d.png 1.5x 100w"/>)~"},
      // A CR from a reference stays one when read again.
      {"a&#xd;b<a title=\"&#13;\">", "a&#13;b<a title=\"&#13;\"></a>"},
      {R"~(<br></br><hr/><wbr>)~", R"~(<br/><hr/><wbr/>)~"},
      {R"~(<plaintext><b>x</b>)~", R"~(&lt;b&gt;x&lt;/b&gt;)~"},
      {R"~(<math><mi xlink:href="javascript:alert(1)">x</mi></math>)~",
       R"~(x)~"},
      {R"~(<a href="http://a.example/" onclick="x">a</a><p><b>x<p>y)~",
       R"~(<a href="http://a.example/">a</a><p><b>x</b></p><p>y</p>)~"},
  };
  for (const Case& c : cases) {
    // Relative links come out absolute here, so the base has nothing left to change in the second
    // pass.
    std::string once = rewritten(c.input, kSanitize);
    // All vectors share this line, so the input is printed to tell which one failed. EXPECT lets
    // the loop go on and report the others too.
    EXPECT_EQ(once, c.output) << c.input;
    // Compared with the first result, not the table, so stability is checked on its own. Escaping
    // twice would show here: `&lt;` must not come back as `&amp;lt;`.
    EXPECT_EQ(rewritten(once, kSanitize), once) << c.input;
  }
}

TEST(HtmlRewrite, WithoutABaseRelativeUrlsStayAsWritten) {
  const Case cases[] = {
      {R"~(<a href="x/y">a</a><img src="javascript:x">)~",
       R"~(<a href="x/y">a</a><img/>)~"},
      {R"~(<a href="HTTP://A.example">a</a>)~",
       R"~(<a href="http://a.example/">a</a>)~"},
  };
  for (const Case& c : cases) {
    // The optional is compared as it is, so a rewriting that gives nothing counts as a mismatch
    // instead of throwing.
    EXPECT_EQ(rewriteHtml(c.input, nullptr, kSanitize), c.output) << c.input;
  }
  EXPECT_EQ(rewritten(R"~(<a href="x">a</a>)~", HtmlRewrite{true, false}),
            R"~(<a href="x">a</a>)~");
}

// Resolving alone keeps every element, attribute and comment; only URL
// attributes change, and script text is written as it came.
TEST(HtmlRewrite, ResolvingOnlyChangesUrls) {
  const Case cases[] = {
      {R"~(<p onclick=go()>a<img src=i.png><!-- note --></p>)~",
       R"~(<p onclick="go()">a<img src="http://example.com/dir/i.png"><!-- note --></p>)~"},
      {R"~(<script>if (a < b) x("</p>")</script><x-y href="javascript:1">)~",
       R"~(<script>if (a < b) x("</p>")</script><x-y href="javascript:1">)~"},
      {R"~(<div xml:base="/sub/"><div>in</div><a href="r">r</a></div><a href="r">)~",
       R"~(<div xml:base="/sub/"><div>in</div><a href="http://example.com/sub/r">r</a></div><a href="http://example.com/dir/r">)~"},
      // A comment that could end early or read otherwise is dropped.
      {"<!--a--b-->b<!-- c- --><!--->", "b<!-- c- --><!---->"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rewritten(c.input, kResolveOnly), c.output) << c.input;
  }
}

// Resolved links can make the output far longer than the input; past the
// bound there is no output at all.
TEST(HtmlRewrite, OutputStopsAtItsBound) {
  auto base =
      platform::url::parse("http://example.com/" + std::string(1000, 'b'));
  const std::string html = "<a href=x>a</a><a href=y>b</a>";
  std::optional<std::string> all = rewriteHtml(html, &base.value(), kSanitize);
  // Stops the test on failure, because the next checks read the size through this optional.
  ASSERT_TRUE(all.has_value());
  // The limit is inclusive: a result of exactly maxBytes is returned whole, and one byte less
  // gives nothing rather than a cut-off string.
  EXPECT_EQ(rewriteHtml(html, &base.value(), kSanitize, all->size()), all);
  EXPECT_EQ(rewriteHtml(html, &base.value(), kSanitize, all->size() - 1),
            std::nullopt);
}

TEST(HtmlRewrite, NestingStopsAtAFixedDepth) {
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<div>";
  deep += "x";
  std::string once = rewritten(deep, kSanitize);
  std::string expected;
  // 128 is the rewriter's depth limit written out again, so changing it there means changing both
  // loops here. The other 872 divs lose their tags, but the text inside them is kept and lands in
  // the deepest div.
  for (int i = 0; i < 128; ++i) expected += "<div>";
  expected += "x";
  // The input closes nothing; these end tags come from the rewriter closing what is still open at
  // the end.
  for (int i = 0; i < 128; ++i) expected += "</div>";
  EXPECT_EQ(once, expected);
  // The second pass starts exactly at the limit, so a depth check that is off by one would drop a
  // level here.
  EXPECT_EQ(rewritten(once, kSanitize), once);
}

}  // namespace
}  // namespace feed::parser::sanitize
