// Readers for the Atom constructs of RFC 4287: text, content, person, link,
// category, image, generator.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::atom {

// Each reader consumes the element's content (or only its attributes) and
// never looks at the element's own name or namespace: the caller has chosen
// the reader. The readers are shared with the RSS readers, which meet Atom
// elements inside RSS channels and items.

// A text construct (RFC 4287 section 3.1): `type` absent or "text" gives
// text/plain, "html" and "xhtml" give text/html, compared byte for byte. The
// content is the whole inner markup, trimmed of Unicode white space (xhtml
// keeps its wrapping div). Any other `type` fails with "unsupported content
// type"; a broken document fails with FeedError::Xml.
platform::Result<model::Text, FeedError> readAtomText(xml::Element& element);

// An atom:content element (RFC 4287 section 4.1.3). Text types are read as
// readAtomText does; a type ending in "+xml" or "/xml" gives the trimmed
// inner markup as text/xml; any other type must parse as a media type and
// gives the first text chunk unchanged. A `src` attribute (out-of-line
// content, section 4.1.3.2) becomes `src` as a Link resolved against the
// element's base URL, whatever the type; out-of-line content of a media type
// has no body. Fails with "unsupported content type" for a type that is none
// of these, and with FeedError::Xml for a broken document.
platform::Result<model::Content, FeedError> readAtomContent(
    xml::Element& element);

// Which Atom a construct comes from. Atom 0.3 names the web address of a
// person and of a generator `url` where Atom 1.0 names it `uri`.
enum class AtomVersion : uint8_t { Atom10, Atom03 };

// A person construct (RFC 4287 section 3.2): children `name`, `uri` and
// `email` in any namespace, each by its first text chunk, untrimmed. The name
// stays "unknown" when no child gives one; a later empty `uri` or `email`
// clears an earlier one. In Atom 0.3 a `url` child is read as `uri` is (and
// `uri` still is). Fails only with FeedError::Xml.
platform::Result<model::Person, FeedError> readAtomPerson(
    xml::Element& element, AtomVersion version = AtomVersion::Atom10);

// An Atom 0.3 content construct (a title, tagline, copyright, summary or
// content). `type` is a media type, text/plain when absent: text/plain and
// text/html stay as they are, application/xhtml+xml gives text/html (as
// Atom 1.0's "xhtml"), another XML type (ending "+xml" or "/xml") text/xml,
// any other parsed type is kept; Atom 1.0's "text", "html" and "xhtml" are
// understood too. `mode` "xml" (the default) and "escaped" give the trimmed
// inner markup, as an Atom 1.0 html text does for escaped markup; "base64"
// gives the decoded text when the type is a text or XML type and the text
// decodes to UTF-8, else the text as written, trimmed. A `type` that is no
// media type fails with "unsupported content type"; a broken document with
// FeedError::Xml.
platform::Result<model::Content, FeedError> readAtom03Content(
    xml::Element& element);

// readAtom03Content as a Text.
platform::Result<model::Text, FeedError> readAtom03Text(xml::Element& element);

// An atom:link: nothing without `href`; otherwise the href resolved against
// the element's base URL and trimmed, with rel (default "alternate"), type,
// title, hreflang and length (unsigned decimal; absent when it does not
// parse). Reads only attributes; never fails.
std::optional<model::Link> readAtomLink(const xml::Element& element);

// An atom:category: nothing without `term`; the term trimmed, scheme and
// label as written. Reads only attributes; never fails.
std::optional<model::Category> readAtomCategory(const xml::Element& element);

// An atom:icon or atom:logo: nothing without text; otherwise the text as an
// absolute URL, or resolved against the element's base URL, or as written
// (not trimmed). Never fails.
std::optional<model::Image> readAtomImage(xml::Element& element);

// An atom:generator: nothing without text; the name trimmed, `uri` (Atom
// 0.3: `url`) and `version` as written. Never fails.
std::optional<model::Generator> readAtomGenerator(
    xml::Element& element, AtomVersion version = AtomVersion::Atom10);

// readAtomText into `field`, replacing what was there; fails as it does.
platform::Result<platform::Unit, FeedError> readAtomTextInto(
    xml::Element& element, model::Boxed<model::Text>& field);

// readAtomPerson appended to `people`; fails as it does.
platform::Result<platform::Unit, FeedError> readAtomPersonInto(
    xml::Element& element, std::vector<model::Person>& people,
    AtomVersion version = AtomVersion::Atom10);

// readAtom03Text into `field`, replacing what was there; fails as it does.
platform::Result<platform::Unit, FeedError> readAtom03TextInto(
    xml::Element& element, model::Boxed<model::Text>& field);

// An atom:link appended to `links` when it has an href, an atom:category to
// `categories` when it has a term; any other name is skipped.
void readAtomLinkOrCategory(const xml::Element& element,
                            std::vector<model::Link>& links,
                            std::vector<model::Category>& categories);

}  // namespace feed::parser::atom
