// The parse driver: detects JSON or XML, dispatches to the format reader and
// fills missing identifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/parser/sanitize/html_rewrite.h"
#include "platform/result/cancel.h"
#include "platform/result/result.h"

namespace feed::parser {

// One kind of repair that a recovering parse made. `code` is one of a
// closed set of names:
//   undefined-entity, bare-ampersand, invalid-character, stray-less-than,
//   misnested-end-tag, stray-end-tag, unclosed-element, truncated-markup,
//   repeated-attribute, unquoted-attribute, undeclared-prefix,
//   text-before-root (XML), and unsupported-version, wrong-type,
//   unknown-text-type, missing-link (the formats);
// `message` says what was done. Both are static texts. `line` and `column`
// (1-based; the column in UTF-16 code units, as an editor counts them) are
// the first place it was needed in the document's text, `count` the number
// of places.
struct Warning {
  std::string_view code;
  std::string_view message;
  uint64_t line = 1;
  uint64_t column = 1;
  uint64_t count = 0;
};

// How to read a document.
struct ParseOptions {
  // Read ill-formed XML and off-rule feeds as a forgiving feed reader does
  // (ElementSource::open), instead of failing or dropping what is off.
  bool recover = false;
  // When recovering, receives one Warning per kind of repair, in the order
  // of their first places (cleared first; empty when nothing was repaired).
  // Untouched otherwise.
  std::vector<Warning>* warnings = nullptr;
  // For parseFeedText when recovering: the caller knows that the text holds
  // no character XML forbids (a control other than tab, line feed and
  // carriage return, U+FFFE, U+FFFF), as the binding learns while it
  // converts a JavaScript string, so the XML reader does not search the
  // whole text for them again. Wrongly set, such a character is kept as it
  // is instead of being replaced. Ignored by parseFeed and parseFeedBytes,
  // by the default mode and by JSON.
  bool textHasNoForbiddenCharacters = false;
  // How the HTML fields (those of content type text/html: texts,
  // summaries, content bodies, Media RSS texts) are rewritten as they are
  // read (sanitize::rewriteHtml), each against its element's base URL (the
  // source for JSON Feed); by default they stay exactly as read.
  sanitize::HtmlRewrite html;
};

// Parses one feed document. `input` is the document's bytes (UTF-8 text when
// it comes from a JavaScript string); `source` is the URI it was fetched from
// exactly as the caller gave it, or nothing. Returns the finished feed, whose
// id and every entry's id are non-empty and whose entries have the feed's
// `updated` when they take it (model::entriesTakeFeedUpdated), or the
// first failure. Never throws.
//
// With a `sink`, each entry goes to it as soon as it is read (its id filled
// in, its `updated` left for the sink to take from the finished feed), and
// the feed returned has no entries; after a failure, whatever the sink took
// is to be dropped.
//
// With a `cancel` flag, another thread may set it to stop the parse: the
// readers look at it every platform::CancelCheck::kIntervalBytes of input,
// and a parse that ends with the flag set fails with FeedError::Cancelled,
// whatever it read.
platform::Result<model::Feed, FeedError> parseFeed(
    std::string_view input, std::optional<std::string_view> source,
    model::EntrySink* sink = nullptr,
    const platform::CancelFlag* cancel = nullptr,
    const ParseOptions& options = {});

// As parseFeed, for a document the caller knows to be well-formed UTF-8
// (the UTF-8 form of a JavaScript string): it is not checked again.
platform::Result<model::Feed, FeedError> parseFeedText(
    std::string_view text, std::optional<std::string_view> source,
    model::EntrySink* sink = nullptr,
    const platform::CancelFlag* cancel = nullptr,
    const ParseOptions& options = {});

// Parses one feed document given as raw bytes, such as a file or an HTTP
// body. `contentType` is the HTTP Content-Type it came with, or nothing; its
// charset takes part in choosing the encoding. The bytes are decoded to
// UTF-8 once (platform::encoding::decodeDocument: byte-order mark, then the
// charset, then the XML declaration, else UTF-8; undecodable bytes become
// U+FFFD) and the text is parsed as parseFeed parses a string, so JSON or
// XML is told apart on the decoded text. Never throws.
platform::Result<model::Feed, FeedError> parseFeedBytes(
    std::string_view bytes, std::optional<std::string_view> source,
    std::optional<std::string_view> contentType,
    model::EntrySink* sink = nullptr,
    const platform::CancelFlag* cancel = nullptr,
    const ParseOptions& options = {});

namespace detail {

// One kind of repair a recovering parse made, before its place is counted
// in lines: `offset` is its first place, a byte offset in the parsed text.
struct NotedRepair {
  std::string_view code;
  std::string_view message;
  uint64_t offset = 0;
  uint64_t count = 0;
};

// As parseFeedText with `options.recover`, for a reader that parses a
// document in parts and merges their repairs: each kind of repair noted
// goes to `noted` (in no order; a code may come twice, once from the XML
// and once from the format repairs).
platform::Result<model::Feed, FeedError> parseFeedTextNoted(
    std::string_view text, std::optional<std::string_view> source,
    model::EntrySink* sink, const platform::CancelFlag* cancel,
    const ParseOptions& options, std::vector<NotedRepair>& noted);

// As parseFeedText, for a reader that parses a document in parts and must
// know whether the whole document would stay within the text budget of
// its XML read (xml::ElementSource::open): `charged` receives the bytes
// the read charged against its budget (0 for JSON). When recovering and
// `noted` is given, the repairs go there as parseFeedTextNoted gives them,
// not to options.warnings.
platform::Result<model::Feed, FeedError> parseFeedTextCharged(
    std::string_view text, std::optional<std::string_view> source,
    model::EntrySink* sink, const platform::CancelFlag* cancel,
    const ParseOptions& options, std::vector<NotedRepair>* noted,
    uint64_t& charged);

}  // namespace detail

}  // namespace feed::parser
