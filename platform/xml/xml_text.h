// XML character data helpers: checking UTF-8 and expanding the predefined
// entities and character references (XML 1.0 section 4.6, 4.1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result/result.h"
#include "platform/xml/find_byte.h"
#include "platform/xml/xml_pull_error.h"
#include "platform/xml/xml_repair.h"

namespace platform::xml {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `text` with `&lt;`, `&gt;`, `&amp;`, `&apos;`, `&quot;` and decimal or
// hexadecimal character references replaced: a view of `text` itself when it
// has no '&', else of the start of `scratch`, which is overwritten and left at
// least as long as `text` (so that a buffer reused from text to text is
// written without regrowth). No other entity is known. The error texts name
// byte ranges relative to the start of `text`, and an error's offset is that
// of the '&' of the reference that failed.
inline Result<std::string_view, PullError> unescape(std::string_view text,
                                                    std::string& scratch);
// unescape, also setting `sawForbiddenReference` when a character reference
// of the text stands for a character XML forbids (&#1;, which unescape
// writes as it stands), and leaving it as it was otherwise: the predefined
// entities never do, so the result of a text without such characters of its
// own has none either.
Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch,
                                             bool& sawForbiddenReference);
// unescape, also refusing a character reference to a character XML forbids
// (XML 1.0 section 4.1, well-formedness constraint Legal Character), which
// unescape writes as it stands; its error names the code point.
inline Result<std::string_view, PullError> unescapeLegal(std::string_view text,
                                                         std::string& scratch);

namespace detail {
// unescape and unescapeLegal of a text whose first '&' is at `amp`: out of
// line, so that the common text, without any, costs its callers one search
// and no call.
Result<std::string_view, PullError> unescapeFrom(std::string_view text,
                                                 size_t amp,
                                                 std::string& scratch);
Result<std::string_view, PullError> unescapeLegalFrom(std::string_view text,
                                                      size_t amp,
                                                      std::string& scratch);
}  // namespace detail

inline Result<std::string_view, PullError> unescape(std::string_view text,
                                                    std::string& scratch) {
  const size_t amp = findByte(text, '&', 0);
  if (amp == std::string_view::npos) return text;
  return detail::unescapeFrom(text, amp, scratch);
}

inline Result<std::string_view, PullError> unescapeLegal(std::string_view text,
                                                         std::string& scratch) {
  const size_t amp = findByte(text, '&', 0);
  if (amp == std::string_view::npos) return text;
  return detail::unescapeLegalFrom(text, amp, scratch);
}

// The forgiving reading of character data, for documents read in recovering
// mode. `offset` is the byte offset of `text` in the document; each repair
// is noted in `log` at its own place.

// `text` decoded as a forgiving reader decodes it, for text that `unescape`
// refused: the predefined entities and character references as `unescape`
// reads them, and also
// - a name of the HTML Standard's named character references (with its ';',
//   or a legacy one without it) as its characters; in an attribute value
//   (`inAttribute`) a legacy name followed by '=' or an ASCII alphanumeric
//   stays as written, as HTML reads attribute values;
// - a character reference without its ';';
// - a character reference to a code point XML forbids (U+0000, a
//   surrogate, beyond U+10FFFF) as U+FFFD;
// - any other '&' as itself.
// Never fails. The result is a view of the start of `scratch`, which is
// overwritten.
// Where the text that replaceInvalidCharacters wrote has drifted from the
// text it read: after each replacement, the end of the replacement in the
// output and the end of what it replaced in the input.
struct Replaced {
  size_t outputEnd;
  size_t inputEnd;
};

// `replaced`, when given, are the replacements that made `text` out of the
// document's text at `offset`: the repairs are then noted at their places
// in the document, not in `text`.
std::string_view unescapeForgiving(
    std::string_view text, std::string& scratch, bool inAttribute,
    RepairLog& log, size_t offset,
    const std::vector<Replaced>* replaced = nullptr);

// What one scan of a whole document found, for reading it in recovering
// mode: whether it is well-formed UTF-8, and when it is, the offsets in
// order of the characters that replaceInvalidCharacters replaces, so that
// its texts are not scanned again one by one. At most `limit` offsets are
// kept (a document of nothing else costs no more memory than that), and
// `complete` says whether that was all of them.
struct ForbiddenCharacters {
  bool utf8 = true;
  std::vector<size_t> offsets;
  bool complete = true;
};
// The scan checks the UTF-8 as isValidUtf8 does, in the same pass and at
// about the same cost, unless `isUtf8` says the text is known to be
// well-formed.
ForbiddenCharacters findForbiddenCharacters(std::string_view text, bool isUtf8,
                                            size_t limit);

// `text` with every character XML 1.0 forbids (production Char: controls
// other than tab, line feed and carriage return, U+FFFE, U+FFFF) and every
// sequence that is not well-formed UTF-8 replaced by U+FFFD: a view of
// `text` itself when there is none, else of the start of `scratch`, which
// is overwritten. `text` must not view `scratch`. `isUtf8` says `text` is
// known to be well-formed UTF-8.
// `replaced`, when given, is cleared and receives where each replacement
// ended (for unescapeForgiving).
std::string_view replaceInvalidCharacters(
    std::string_view text, std::string& scratch, bool isUtf8, RepairLog& log,
    size_t offset, std::vector<Replaced>* replaced = nullptr);

namespace detail {

// The ways of finding the characters XML forbids, one vector width each:
// eight bytes a step in a 64-bit word (every platform), sixteen with SSE2,
// thirty-two with AVX2 (an x86-64 processor that has it, asked at run time).
enum class ForbiddenScan : uint8_t { Word, Sse2, Avx2 };
// Whether this build and processor can scan that way.
bool canScan(ForbiddenScan scan);
// The offset of the first character at or after `from` that XML forbids (a
// control other than tab, line feed and carriage return, or the UTF-8 of
// U+FFFE or U+FFFF), or npos; the same for every way of scanning. `scan`
// must be one that canScan allows.
size_t findForbidden(std::string_view text, size_t from, ForbiddenScan scan);
// findForbiddenCharacters, scanning that way (bytes whose UTF-8 is checked
// go sixteen bytes a step for Word too, where there is SSE2).
ForbiddenCharacters findForbiddenCharacters(std::string_view text, bool isUtf8,
                                            size_t limit, ForbiddenScan scan);

}  // namespace detail

}  // namespace platform::xml
