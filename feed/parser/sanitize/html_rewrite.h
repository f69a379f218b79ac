// Rewriting the HTML that feeds carry in their text/html fields: an
// allowlist sanitizer with canonical output, and the resolution of the
// links inside the markup against the field's base URL.
#pragma once

#include <cstddef>
#include <cstdint>  // SIZE_MAX
#include <optional>
#include <string>
#include <string_view>

#include "platform/html/tokenizer.h"
#include "platform/url/url.h"

namespace feed::parser::sanitize {

// What to do to an HTML field.
struct HtmlRewrite {
  // Keep only allowlisted elements and attributes (see kAllowedElements
  // and kAllowedAttributes in the .cpp, and the README), drop `script`,
  // `style`, `iframe`, `object`, `embed`, `frame`, `frameset`, `applet`,
  // `noscript` and `template` with their content and every other element
  // with its tags only, drop event handlers, `style`, `srcdoc`,
  // `formaction` and comments, and keep URL attributes only for http,
  // https, mailto and relative URLs.
  bool sanitize = false;
  // Resolve URL attributes (href, src, cite, longdesc, background, poster,
  // action, srcset entries) against the base: the field's, or the nearest
  // `xml:base` inside the markup.
  bool resolveUrls = false;
};

// Rewrites `html` (UTF-8, as every text of the model is) as `how` says;
// `base` is the field's base URL, or null.
//
// With `sanitize`, the result is canonical HTML: every kept element is
// closed (void ones written `<br/>`), every attribute value double-quoted,
// every text escaped, and the elements nested so that an HTML parser
// builds exactly the tree written (a `p` is closed before a block starts,
// table parts get their implied `tbody` and `tr`, nesting stops at a fixed
// depth). Rewriting the result again gives it back unchanged.
//
// With only `resolveUrls`, every element, attribute and comment stays and
// only URL attribute values change; the markup is written in the same
// canonical form, tags where the input had them.
//
// Linear in the input, except that each resolved URL may be as long as the
// base it was resolved against: so the output stops at `maxBytes`, and a
// rewriting that would pass it gives nothing.
std::optional<std::string> rewriteHtml(std::string_view html,
                                       const platform::url::Url* base,
                                       HtmlRewrite how,
                                       size_t maxBytes = SIZE_MAX);

// The content state the tree builder switches the tokenizer into after the
// start tag `name` (WHATWG HTML 13.2.6.4.4 "in head" and 13.2.6.4.7 "in
// body", with scripting on, as in a browser), or nothing for an element
// whose content is markup. A reader of HTML that builds no tree switches the
// same way, so that it reads the input as a browser does.
std::optional<platform::html::ContentState> contentStateAfter(
    std::string_view name);

}  // namespace feed::parser::sanitize
