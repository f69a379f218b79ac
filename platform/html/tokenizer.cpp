// The HTML tokenizer's state machine, state by state as WHATWG HTML section
// 13.2.5 defines it (the state names are the standard's).
#include "platform/html/tokenizer.h"

#include <cstring>
#include <optional>

#include "platform/html/named_references.h"
#include "platform/unicode/unicode.h"

namespace platform::html {

// Turns HTML text into tokens by stepping a state machine over the bytes of input_, one state step
// per pass of a loop. A call of next() runs it until a tag, comment or doctype is complete or the
// input ends; text gathered before that token is handed out first and the token itself by the
// following call. Text stays a plain range of the input while its pieces adjoin and moves to a
// buffer when they don't. Tag names, attributes, comments and doctype parts gather in members that
// later steps reuse, so a token should be used before next() is called again. The machine returns
// to Data after a start tag, so a caller that wants its content read as RCDATA, raw text or script
// calls setState before asking for the next token.
enum class Tokenizer::State : uint8_t {
  Data,
  Rcdata,
  Rawtext,
  ScriptData,
  Plaintext,
  TagOpen,
  EndTagOpen,
  TagName,
  RcdataLessThan,
  RcdataEndTagOpen,
  RcdataEndTagName,
  RawtextLessThan,
  RawtextEndTagOpen,
  RawtextEndTagName,
  ScriptLessThan,
  ScriptEndTagOpen,
  ScriptEndTagName,
  ScriptEscapeStart,
  ScriptEscapeStartDash,
  ScriptEscaped,
  ScriptEscapedDash,
  ScriptEscapedDashDash,
  ScriptEscapedLessThan,
  ScriptEscapedEndTagOpen,
  ScriptEscapedEndTagName,
  ScriptDoubleEscapeStart,
  ScriptDoubleEscaped,
  ScriptDoubleEscapedDash,
  ScriptDoubleEscapedDashDash,
  ScriptDoubleEscapedLessThan,
  ScriptDoubleEscapeEnd,
  BeforeAttributeName,
  AttributeName,
  AfterAttributeName,
  BeforeAttributeValue,
  AttributeValueDoubleQuoted,
  AttributeValueSingleQuoted,
  AttributeValueUnquoted,
  AfterAttributeValueQuoted,
  SelfClosingStartTag,
  BogusComment,
  MarkupDeclarationOpen,
  CommentStart,
  CommentStartDash,
  Comment,
  CommentLessThan,
  CommentLessThanBang,
  CommentLessThanBangDash,
  CommentLessThanBangDashDash,
  CommentEndDash,
  CommentEnd,
  CommentEndBang,
  Doctype,
  BeforeDoctypeName,
  DoctypeName,
  AfterDoctypeName,
  AfterDoctypePublicKeyword,
  BeforeDoctypePublicId,
  DoctypePublicIdDoubleQuoted,
  DoctypePublicIdSingleQuoted,
  AfterDoctypePublicId,
  BetweenDoctypePublicAndSystemIds,
  AfterDoctypeSystemKeyword,
  BeforeDoctypeSystemId,
  DoctypeSystemIdDoubleQuoted,
  DoctypeSystemIdSingleQuoted,
  AfterDoctypeSystemId,
  BogusDoctype,
  CdataSection,
  CdataSectionBracket,
  CdataSectionEnd,
};

namespace {

// Lies outside 0..255, the range of real bytes, so that the end of the input can't be confused
// with a NUL byte, which the states treat separately.
constexpr int kEof = -1;
// U+FFFD in UTF-8, three bytes long. Code that appends it to a name or value has to take the new
// end from the buffer's size, not add one.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// These tests take an int so that the result of consume() can be passed straight in; kEof is
// negative and fails each of them.
bool isAsciiAlpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(int c) { return c >= '0' && c <= '9'; }
bool isAsciiAlnum(int c) { return isAsciiAlpha(c) || isAsciiDigit(c); }
bool isHexDigit(int c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Tab, LF, FF and space: CR never reaches the states.
bool isSpace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }
// Folds ASCII letters alone ('A' 0x41 becomes 0x61), so the bytes of multi-byte UTF-8 characters
// pass unchanged. Callers rule out kEof first, as the cast would turn it into a 0xFF byte.
char toLower(int c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
}

// Section 13.2.5.80: the code points that numeric references in
// 0x80..0x9F stand for (windows-1252); 0 where the value stays as it is.
constexpr char16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The bytes the data, RCDATA and attribute states stop at; everything else
// is copied in runs.
struct StopTable {
  // Indexed by byte value. Lookups cast to unsigned char first, since a plain char may be negative
  // for bytes from 0x80 up.
  bool stop[256];
};
constexpr StopTable makeStops(std::string_view bytes) {
  StopTable table{};
  for (char c : bytes) table.stop[static_cast<unsigned char>(c)] = true;
  return table;
}
// The length is given because a string_view made from the bare literal would end at the NUL and
// leave it out of the table.
constexpr StopTable kDataStops = makeStops(std::string_view("<&\0", 3));
// Has no '&': raw text and script don't decode character references.
constexpr StopTable kRawStops = makeStops(std::string_view("<\0", 2));
// Leaves out '<' too, so plaintext, once entered, lasts to the end of the input.
constexpr StopTable kPlaintextStops = makeStops(std::string_view("\0", 1));
constexpr StopTable kDoubleQuotedStops =
    makeStops(std::string_view("\"&\0", 3));
constexpr StopTable kSingleQuotedStops = makeStops(std::string_view("'&\0", 3));

// Counts the bytes from pos up to the first stop byte or the end of the input, 0 when pos is
// already there. After skipping such a run, consume() yields a stop byte or kEof and nothing else,
// which is why the callers' last else branch can treat its case as the end.
size_t runLength(std::string_view input, size_t pos, const StopTable& stops) {
  size_t end = pos;
  while (end < input.size() &&
         !stops.stop[static_cast<unsigned char>(input[end])]) {
    ++end;
  }
  return end - pos;
}

}  // namespace

// Without a CR, input_ views the caller's bytes, which must then outlive the tokenizer; with one,
// it views normalised_, which must not change afterwards.
Tokenizer::Tokenizer(std::string_view input)
    : input_(input), state_(State::Data) {
  // Section 13.2.3.5: CR LF and lone CR become LF before tokenization.
  if (input.find('\r') != std::string_view::npos) {
    // The result is never longer than the input, so one reservation is enough.
    normalised_.reserve(input.size());
    for (size_t i = 0; i < input.size(); ++i) {
      if (input[i] != '\r') {
        normalised_ += input[i];
      } else {
        normalised_ += '\n';
        // Skips the LF of a CR LF pair, so that the pair gives one LF: "a\r\nb\rc" becomes
        // "a\nb\nc".
        if (i + 1 < input.size() && input[i + 1] == '\n') ++i;
      }
    }
    // Done after the loop, when normalised_ has stopped growing and its storage can no longer
    // move.
    input_ = normalised_;
  }
}

// Changes the state alone, not the position: the new content model applies from the next unread
// byte. Call it between calls of next(), once the start tag has been returned and not just the
// text before it. CdataSection entered this way expects no "<![CDATA[" in the input.
void Tokenizer::setState(ContentState state) {
  switch (state) {
    case ContentState::Data:
      state_ = State::Data;
      break;
    case ContentState::Rcdata:
      state_ = State::Rcdata;
      break;
    case ContentState::Rawtext:
      state_ = State::Rawtext;
      break;
    case ContentState::ScriptData:
      state_ = State::ScriptData;
      break;
    case ContentState::Plaintext:
      state_ = State::Plaintext;
      break;
    case ContentState::CdataSection:
      state_ = State::CdataSection;
      break;
  }
}

// Sets the name that appropriateEndTag compares with, for content whose start tag this tokenizer
// did not read. The name must be in lower case, because tagName_ is folded before the comparison.
// The next start tag emitted overwrites it.
void Tokenizer::setLastStartTag(std::string_view name) {
  lastStartTag_.assign(name);
}

// Past the end it yields kEof and still advances, so that reconsume always
// steps back exactly one.
int Tokenizer::consume() {
  // The cast keeps a 0xFF byte at 255; as a signed char it would be -1 and read as kEof.
  int c =
      pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : kEof;
  ++pos_;
  return c;
}

// Tests the unread bytes without consuming them. With caseInsensitive the input is folded but not
// the word, so the word has to be given in lower case.
bool Tokenizer::lookingAt(std::string_view word, bool caseInsensitive) const {
  // The first test comes first for a reason: consume() can leave pos_ one past the end, and the
  // unsigned subtraction would then wrap to a huge size.
  if (pos_ > input_.size() || input_.size() - pos_ < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = input_[pos_ + i];
    if (caseInsensitive) c = toLower(static_cast<unsigned char>(c));
    if (c != word[i]) return false;
  }
  return true;
}

// Adds input_[start, end) to the current text. Pieces that adjoin just widen the range, so
// ordinary text is not copied: 0..2 followed by 2..4 becomes 0..4. Empty pieces are ignored, which
// keeps textStart_ == textEnd_ meaning that there is no text yet.
void Tokenizer::appendText(size_t start, size_t end) {
  if (start == end) return;
  if (!textInBuffer_) {
    if (textStart_ == textEnd_) {
      textStart_ = start;
      textEnd_ = end;
      return;
    }
    if (start == textEnd_) {
      textEnd_ = end;
      return;
    }
    // A gap in the input ends the use of a range. In "a</>b" the "</>" yields nothing, so the text
    // is 0..1 and then 4..5; the "a" is copied here and the "b" appended to it. From then on the
    // buffer holds this whole text.
    textBuffer_.assign(input_.substr(textStart_, textEnd_ - textStart_));
    textInBuffer_ = true;
  }
  textBuffer_.append(input_.substr(start, end - start));
}

// For bytes that don't stand in the input as they should come out, or whose position wasn't kept.
// It forces the buffer, first saving the range gathered so far, which may be empty.
void Tokenizer::appendText(std::string_view decoded) {
  if (!textInBuffer_) {
    textBuffer_.assign(input_.substr(textStart_, textEnd_ - textStart_));
    textInBuffer_ = true;
  }
  textBuffer_.append(decoded);
}

// Gives back a candidate end tag that proved to be text. The "</" was consumed without being
// emitted, and temp_ has the letters as written, while tagName_ has them in lower case: "</Ti"
// must come out as "</Ti".
void Tokenizer::flushTempAsText() {
  appendText("</");
  appendText(temp_);
}

// Starts a tag, an end tag if end is true, reusing the buffers of the previous one, so views into
// attributeBytes_ made for an earlier token stop being valid here. nameTable_ needs no reset, as
// finishAttributeName rebuilds it when a tag first outgrows the linear search.
void Tokenizer::startTag(bool end) {
  endTag_ = end;
  selfClosing_ = false;
  tagName_.clear();
  attributeBytes_.clear();
  spans_.clear();
}

void Tokenizer::startAttribute() {
  // Spans hold offsets rather than pointers because attributeBytes_ may reallocate as it grows.
  // Names and values lie one after the other: a=1 b is stored as "a1b", with a at 0..1, its value
  // at 1..2, b at 2..3 and its empty value at 3..3.
  auto at = static_cast<uint32_t>(attributeBytes_.size());
  spans_.push_back(AttributeSpan{at, at, at, at, false});
}

// Section 13.2.5.33: a name already on the tag makes the attribute a
// duplicate, dropped with its value. A few attributes are compared one by
// one; past kLinearAttributes the names go into an open-addressing table of
// span indices, so that a tag with thousands of attributes stays linear.
void Tokenizer::finishAttributeName() {
  const auto index = static_cast<uint32_t>(spans_.size() - 1);
  AttributeSpan& last = spans_.back();
  // The value starts out empty right after the name, which is what an attribute without '=' keeps.
  // This must come before the first value byte is appended, or that byte would fall outside the
  // value.
  last.valueStart = last.valueEnd =
      static_cast<uint32_t>(attributeBytes_.size());
  auto nameOf = [&](const AttributeSpan& span) {
    return std::string_view(attributeBytes_.data() + span.nameStart,
                            span.nameEnd - span.nameStart);
  };
  const std::string_view name = nameOf(last);
  if (spans_.size() <= kLinearAttributes) {
    for (uint32_t i = 0; i < index; ++i) {
      // Spans already marked as duplicates can be passed over, since an earlier span has the same
      // name.
      if (!spans_[i].duplicate && nameOf(spans_[i]) == name) {
        last.duplicate = true;
        return;
      }
    }
    return;
  }
  auto hashOf = [](std::string_view text) {
    // This is the 64-bit FNV-1a hash. Equal hashes are no proof of equal names, so the search
    // below still compares the bytes.
    uint64_t h = 14695981039346656037ull;
    for (char c : text)
      h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
  };
  // Places a span at the first free slot from its hash on, without looking for an equal name, so
  // the caller must know that the name is new. The mask works because the table size is a power of
  // two, and the probing ends because the table is kept from filling up.
  auto insert = [&](uint32_t i) {
    size_t mask = nameTable_.size() - 1;
    size_t slot = static_cast<size_t>(hashOf(nameOf(spans_[i]))) & mask;
    while (nameTable_[slot] != kNoSlot) slot = (slot + 1) & mask;
    nameTable_[slot] = i;
  };
  // Built when the tag passes kLinearAttributes, doubled when half full;
  // holds the names that are not duplicates.
  if (spans_.size() == kLinearAttributes + 1 ||
      nameCount_ * 2 >= nameTable_.size()) {
    // Picks a power of two, at least 64, with four or more slots per span: 40 spans need 160, so
    // the table gets 256. The new attribute is left out of the refill (i < index), as it has yet
    // to be checked and would otherwise find itself.
    size_t size = 64;
    while (size < spans_.size() * 4) size *= 2;
    nameTable_.assign(size, kNoSlot);
    nameCount_ = 0;
    for (uint32_t i = 0; i < index; ++i) {
      if (!spans_[i].duplicate) {
        insert(i);
        ++nameCount_;
      }
    }
  }
  // Taken after the block above, which may have changed the table's size.
  size_t mask = nameTable_.size() - 1;
  // Slots are not emptied one by one, so the first free slot on the probe path proves that the
  // name is not in the table.
  for (size_t slot = static_cast<size_t>(hashOf(name)) & mask;
       nameTable_[slot] != kNoSlot; slot = (slot + 1) & mask) {
    if (nameOf(spans_[nameTable_[slot]]) == name) {
      last.duplicate = true;
      return;
    }
  }
  insert(index);
  ++nameCount_;
}

// Extends the value of the newest attribute, whose bytes must be the last ones in attributeBytes_.
// A duplicate collects its value as well; emitTag then leaves it out.
void Tokenizer::appendAttributeValue(std::string_view bytes) {
  attributeBytes_.append(bytes);
  spans_.back().valueEnd = static_cast<uint32_t>(attributeBytes_.size());
}

// Makes the views only now, when attributeBytes_ has stopped growing for this tag and its
// addresses are final.
void Tokenizer::emitTag() {
  attributes_.clear();
  // Attributes on an end tag are parsed but not reported, and an end tag leaves lastStartTag_ as
  // it was.
  if (!endTag_) {
    for (const AttributeSpan& span : spans_) {
      if (span.duplicate) continue;
      attributes_.push_back(
          Attribute{std::string_view(attributeBytes_.data() + span.nameStart,
                                     span.nameEnd - span.nameStart),
                    std::string_view(attributeBytes_.data() + span.valueStart,
                                     span.valueEnd - span.valueStart)});
    }
    lastStartTag_ = tagName_;
  }
  // Starting from a fresh Token keeps fields of an earlier doctype or tag from showing through.
  ready_ = Token{};
  ready_.kind = endTag_ ? TokenKind::EndTag : TokenKind::StartTag;
  ready_.data = tagName_;
  // Points into attributes_, which the next emitted tag refills.
  ready_.attributes = attributes_.data();
  ready_.attributeCount = attributes_.size();
  ready_.selfClosing = selfClosing_;
  haveToken_ = true;
}

void Tokenizer::emitComment() {
  ready_ = Token{};
  ready_.kind = TokenKind::Comment;
  ready_.data = comment_;
  haveToken_ = true;
}

// The has flags tell a missing part from an empty one: PUBLIC "" gives hasPublicId true with an
// empty publicId.
void Tokenizer::emitDoctype() {
  ready_ = Token{};
  ready_.kind = TokenKind::Doctype;
  ready_.data = doctypeName_;
  ready_.hasName = hasName_;
  ready_.hasPublicId = hasPublicId_;
  ready_.hasSystemId = hasSystemId_;
  ready_.publicId = publicId_;
  ready_.systemId = systemId_;
  ready_.forceQuirks = forceQuirks_;
  haveToken_ = true;
}

// The end of the input inside a DOCTYPE or a comment emits what was read
// (a DOCTYPE with force-quirks on), then the end-of-file token.
void Tokenizer::endInDoctype() {
  forceQuirks_ = true;
  emitDoctype();
  // The token still goes out, because next() looks at haveToken_ after run(); done_ makes the
  // calls after it skip run() and return the default Token.
  done_ = true;
}

void Tokenizer::endInComment() {
  emitComment();
  done_ = true;
}

// In RCDATA, raw text and script an end tag counts only if it closes the element that opened the
// content: inside a title, "</b>" is text. With no start tag known, no end tag qualifies.
bool Tokenizer::appropriateEndTag() const {
  return !lastStartTag_.empty() && tagName_ == lastStartTag_;
}

// Sections 13.2.5.72 to 13.2.5.80, read at once from the byte after '&':
// none of those states emits anything but characters, so taking them in
// one step gives the same tokens.
void Tokenizer::consumeCharacterReference(bool inAttribute) {
  auto out = [&](std::string_view bytes) {
    if (inAttribute) {
      appendAttributeValue(bytes);
    } else {
      appendText(bytes);
    }
  };
  // The position of the '&', which the caller has consumed, kept so that a reference left
  // undecoded can be copied from the input as written.
  const size_t amp = pos_ - 1;
  int c =
      pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : kEof;
  if (isAsciiAlnum(c)) {
    std::optional<NamedReference> match =
        matchNamedReference(input_.substr(pos_));
    if (!match) {
      // The ambiguous ampersand state emits the alphanumerics that follow
      // as they are, which the return state does as well.
      out("&");
      // pos_ still stands on the first alphanumeric, so the calling state reads the name again as
      // ordinary characters.
      return;
    }
    size_t after = pos_ + match->length;
    int next = after < input_.size() ? static_cast<unsigned char>(input_[after])
                                     : kEof;
    if (inAttribute && !match->withSemicolon &&
        (next == '=' || isAsciiAlnum(next))) {
      out(input_.substr(amp, after - amp));
    } else {
      out(match->characters);
    }
    pos_ = after;
    return;
  }
  if (c != '#') {
    out("&");
    return;
  }
  size_t p = pos_ + 1;
  bool hex = false;
  if (p < input_.size() && (input_[p] == 'x' || input_[p] == 'X')) {
    hex = true;
    ++p;
  }
  const size_t digitsStart = p;
  uint32_t value = 0;
  while (p < input_.size()) {
    int d = static_cast<unsigned char>(input_[p]);
    uint32_t digit;
    if (isAsciiDigit(d)) {
      digit = static_cast<uint32_t>(d - '0');
    } else if (hex && isHexDigit(d)) {
      // Setting bit 0x20 folds upper case to lower, so 'B' (0x42) becomes 'b' (0x62) and gives 1 +
      // 10 = 11.
      digit = static_cast<uint32_t>((d | 0x20) - 'a' + 10);
    } else {
      break;
    }
    // Saturate just above the last code point: every larger value ends
    // the same way.
    value = value * (hex ? 16u : 10u) + digit;
    // This also prevents overflow: the largest value carried into the next round is 0x110000, and
    // times 16 plus 15 it is 0x110000F, well within 32 bits.
    if (value > 0x10FFFF) value = 0x110000;
    ++p;
  }
  if (p == digitsStart) {
    // Absence of digits: "&#" or "&#x" stays text.
    out(input_.substr(amp, p - amp));
    pos_ = p;
    return;
  }
  // The ';' is optional: "&#65b" gives "A" and leaves the "b" to be read next.
  if (p < input_.size() && input_[p] == ';') ++p;
  pos_ = p;
  char32_t cp = value;
  // Zero, values past the last code point and surrogates have no valid character to give, so
  // "&#0;" and "&#xD800;" both come out as U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = unicode::kReplacementCharacter;
  } else if (cp >= 0x80 && cp <= 0x9F && kC1Replacements[cp - 0x80] != 0) {
    // "&#150;" is 0x96, index 22 of the table, which gives 0x2013, an en dash. Entries that are 0
    // didn't get here and keep their value.
    cp = kC1Replacements[cp - 0x80];
  }
  char bytes[4];
  out(std::string_view(bytes, unicode::encodeUtf8(cp, bytes)));
}

// Returns one token per call. Text comes before the token that ended it: "a<b>" gives the text
// "a", then the tag, and after that the default Token for the end of the input on each further
// call.
Token Tokenizer::next() {
  // The text is cleared a call late because the token returned last time may still view
  // textBuffer_; clearing it on return would take the bytes from under the caller.
  if (clearText_) {
    clearText_ = false;
    textStart_ = textEnd_ = 0;
    textInBuffer_ = false;
    textBuffer_.clear();
  }
  // The token held back last time, which may be a comment or doctype as well as a tag. run() has
  // not been called since, so ready_ still describes it.
  if (tagPending_) {
    tagPending_ = false;
    return ready_;
  }
  haveToken_ = false;
  if (!done_) run();
  if (textInBuffer_ || textStart_ != textEnd_) {
    Token text;
    text.kind = TokenKind::Character;
    text.data = textInBuffer_
                    ? std::string_view(textBuffer_)
                    : input_.substr(textStart_, textEnd_ - textStart_);
    clearText_ = true;
    // run() stopped at a token that has to wait behind this text; without this flag the next call
    // would read on and lose it.
    tagPending_ = haveToken_;
    return text;
  }
  if (haveToken_) return ready_;
  return Token{};
}

// Text gathers across steps in the text members, while the other constructs end the loop by
// setting haveToken_. A tag cut off by the end of the input is dropped, since its states set done_
// without calling emitTag.
void Tokenizer::run() {
  // Each pass takes one state step; a step that completes a token sets
  // haveToken_, and the loop ends there or at the end of the input.
  while (!haveToken_) {
    switch (state_) {
      case State::Data: {
        size_t run = runLength(input_, pos_, kDataStops);
        appendText(pos_, pos_ + run);
        pos_ += run;
        int c = consume();
        if (c == '&') {
          consumeCharacterReference(false);
        } else if (c == '<') {
          state_ = State::TagOpen;
        } else if (c == 0) {
          // A NUL in Data passes through unchanged, whereas RCDATA, raw text and script turn it
          // into U+FFFD.
          appendText(pos_ - 1, pos_);
        } else {
          done_ = true;
          return;
        }
        break;
      }
      case State::Rcdata: {
        size_t run = runLength(input_, pos_, kDataStops);
        appendText(pos_, pos_ + run);
        pos_ += run;
        int c = consume();
        if (c == '&') {
          consumeCharacterReference(false);
        } else if (c == '<') {
          state_ = State::RcdataLessThan;
        } else if (c == 0) {
          appendText(kReplacement);
        } else {
          done_ = true;
          return;
        }
        break;
      }
      case State::Rawtext:
      case State::ScriptData:
      case State::Plaintext: {
        const bool plaintext = state_ == State::Plaintext;
        size_t run =
            runLength(input_, pos_, plaintext ? kPlaintextStops : kRawStops);
        appendText(pos_, pos_ + run);
        pos_ += run;
        int c = consume();
        if (c == '<') {
          // Plaintext can't reach this branch because its runs don't stop at '<', so what is not
          // Rawtext here is ScriptData.
          state_ = state_ == State::Rawtext ? State::RawtextLessThan
                                            : State::ScriptLessThan;
        } else if (c == 0) {
          appendText(kReplacement);
        } else {
          done_ = true;
          return;
        }
        break;
      }
      // The '<' has been consumed but not emitted. Branches that find no markup must add it to the
      // text themselves.
      case State::TagOpen: {
        int c = consume();
        if (c == '!') {
          state_ = State::MarkupDeclarationOpen;
        } else if (c == '/') {
          state_ = State::EndTagOpen;
        } else if (isAsciiAlpha(c)) {
          startTag(false);
          // The letter is read again in TagName, which folds it and appends it like the rest of
          // the name.
          reconsume();
          state_ = State::TagName;
        } else if (c == '?') {
          comment_.clear();
          // The '?' is kept as part of the comment: "<?xml>" gives a comment of "?xml".
          reconsume();
          state_ = State::BogusComment;
        } else {
          // In "a < b" the '<' is text and the space is read again in Data. The end of the input
          // comes this way too and is then handled by Data.
          appendText("<");
          reconsume();
          state_ = State::Data;
        }
        break;
      }
      case State::EndTagOpen: {
        int c = consume();
        if (isAsciiAlpha(c)) {
          startTag(true);
          reconsume();
          state_ = State::TagName;
        } else if (c == '>') {
          // "</>" disappears without a token or any text.
          state_ = State::Data;
        } else if (c == kEof) {
          appendText("</");
          reconsume();
          state_ = State::Data;
        } else {
          comment_.clear();
          reconsume();
          state_ = State::BogusComment;
        }
        break;
      }
      case State::TagName: {
        int c = consume();
        if (isSpace(c)) {
          state_ = State::BeforeAttributeName;
        } else if (c == '/') {
          state_ = State::SelfClosingStartTag;
        } else if (c == '>') {
          state_ = State::Data;
          emitTag();
        } else if (c == 0) {
          tagName_ += kReplacement;
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          tagName_ += toLower(c);
        }
        break;
      }
      case State::RcdataLessThan:
      case State::RawtextLessThan:
      case State::ScriptLessThan: {
        int c = consume();
        // The content state to fall back to when the '<' turns out to be plain text.
        State text = state_ == State::RcdataLessThan    ? State::Rcdata
                     : state_ == State::RawtextLessThan ? State::Rawtext
                                                        : State::ScriptData;
        if (c == '/') {
          // temp_ will collect the letters of a possible end tag, in case they have to be given
          // back as text.
          temp_.clear();
          state_ = text == State::Rcdata    ? State::RcdataEndTagOpen
                   : text == State::Rawtext ? State::RawtextEndTagOpen
                                            : State::ScriptEndTagOpen;
        } else if (c == '!' && text == State::ScriptData) {
          // The "<!" is text whatever follows; script alone goes on to look for the "--" that
          // opens its escaped form.
          appendText("<!");
          state_ = State::ScriptEscapeStart;
        } else {
          appendText("<");
          reconsume();
          state_ = text;
        }
        break;
      }
      case State::RcdataEndTagOpen:
      case State::RawtextEndTagOpen:
      case State::ScriptEndTagOpen:
      case State::ScriptEscapedEndTagOpen: {
        int c = consume();
        State text = state_ == State::RcdataEndTagOpen    ? State::Rcdata
                     : state_ == State::RawtextEndTagOpen ? State::Rawtext
                     : state_ == State::ScriptEndTagOpen  ? State::ScriptData
                                                         : State::ScriptEscaped;
        // Both branches need the byte again: a letter belongs to the name, and anything else to
        // the content state.
        reconsume();
        if (isAsciiAlpha(c)) {
          startTag(true);
          state_ = text == State::Rcdata       ? State::RcdataEndTagName
                   : text == State::Rawtext    ? State::RawtextEndTagName
                   : text == State::ScriptData ? State::ScriptEndTagName
                                               : State::ScriptEscapedEndTagName;
        } else {
          appendText("</");
          state_ = text;
        }
        break;
      }
      case State::RcdataEndTagName:
      case State::RawtextEndTagName:
      case State::ScriptEndTagName:
      case State::ScriptEscapedEndTagName: {
        int c = consume();
        State text = state_ == State::RcdataEndTagName    ? State::Rcdata
                     : state_ == State::RawtextEndTagName ? State::Rawtext
                     : state_ == State::ScriptEndTagName  ? State::ScriptData
                                                         : State::ScriptEscaped;
        // The name is judged when a space, '/' or '>' ends it. If it isn't the right one, these
        // bytes fail the letter test as well and reach the last branch: "</b>" in a title gives
        // "</b" as text and the '>' is read again as content.
        if (isSpace(c) && appropriateEndTag()) {
          state_ = State::BeforeAttributeName;
        } else if (c == '/' && appropriateEndTag()) {
          state_ = State::SelfClosingStartTag;
        } else if (c == '>' && appropriateEndTag()) {
          state_ = State::Data;
          emitTag();
        } else if (isAsciiAlpha(c)) {
          tagName_ += toLower(c);
          temp_ += static_cast<char>(c);
        } else {
          flushTempAsText();
          reconsume();
          state_ = text;
        }
        break;
      }
      case State::ScriptEscapeStart:
      case State::ScriptEscapeStartDash: {
        int c = consume();
        if (c == '-') {
          appendText("-");
          // The second dash leads to the state for two dashes, not to plain ScriptEscaped, so that
          // "<!-->" closes the escape at once.
          state_ = state_ == State::ScriptEscapeStart
                       ? State::ScriptEscapeStartDash
                       : State::ScriptEscapedDashDash;
        } else {
          reconsume();
          state_ = State::ScriptData;
        }
        break;
      }
      // The escaped and double-escaped families differ only in where '<'
      // leads and whether it is emitted at once.
      case State::ScriptEscaped:
      case State::ScriptEscapedDash:
      case State::ScriptEscapedDashDash:
      case State::ScriptDoubleEscaped:
      case State::ScriptDoubleEscapedDash:
      case State::ScriptDoubleEscapedDashDash: {
        // The three states of each family count the dashes just read: none, one, or two and more.
        // Naming them here lets one body serve both families.
        const bool doubled = state_ == State::ScriptDoubleEscaped ||
                             state_ == State::ScriptDoubleEscapedDash ||
                             state_ == State::ScriptDoubleEscapedDashDash;
        const State plain =
            doubled ? State::ScriptDoubleEscaped : State::ScriptEscaped;
        const State dash =
            doubled ? State::ScriptDoubleEscapedDash : State::ScriptEscapedDash;
        const State dashDash = doubled ? State::ScriptDoubleEscapedDashDash
                                       : State::ScriptEscapedDashDash;
        int c = consume();
        if (c == '-') {
          appendText("-");
          // More dashes after the second stay in dashDash, so "--->" ends the escape just as "-->"
          // does.
          state_ = state_ == plain ? dash : dashDash;
        } else if (c == '<') {
          // In the double-escaped form '<' is emitted now, because no end tag can start there. The
          // single form holds it back, as "</script>" may still follow and end the element.
          if (doubled) appendText("<");
          state_ = doubled ? State::ScriptDoubleEscapedLessThan
                           : State::ScriptEscapedLessThan;
        } else if (c == '>' && state_ == dashDash) {
          appendText(">");
          state_ = State::ScriptData;
        } else if (c == 0) {
          appendText(kReplacement);
          state_ = plain;
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          appendText(pos_ - 1, pos_);
          state_ = plain;
        }
        break;
      }
      case State::ScriptEscapedLessThan: {
        int c = consume();
        if (c == '/') {
          temp_.clear();
          state_ = State::ScriptEscapedEndTagOpen;
        } else if (isAsciiAlpha(c)) {
          // A letter after '<' may spell "script", which would open the double-escaped form. The
          // '<' is text either way, and temp_ collects the name for the comparison.
          temp_.clear();
          appendText("<");
          reconsume();
          state_ = State::ScriptDoubleEscapeStart;
        } else {
          appendText("<");
          reconsume();
          state_ = State::ScriptEscaped;
        }
        break;
      }
      case State::ScriptDoubleEscapeStart:
      case State::ScriptDoubleEscapeEnd: {
        int c = consume();
        bool start = state_ == State::ScriptDoubleEscapeStart;
        if (isSpace(c) || c == '/' || c == '>') {
          appendText(pos_ - 1, pos_);
          // The same comparison works in both directions: "<script>" inside "<!--" enters the
          // double-escaped form, where "</script>" leads back to the escaped form instead of
          // ending the element. Any other name leaves the form unchanged.
          if (temp_ == "script") {
            state_ = start ? State::ScriptDoubleEscaped : State::ScriptEscaped;
          } else {
            state_ = start ? State::ScriptEscaped : State::ScriptDoubleEscaped;
          }
        } else if (isAsciiAlpha(c)) {
          temp_ += toLower(c);
          appendText(pos_ - 1, pos_);
        } else {
          reconsume();
          state_ = start ? State::ScriptEscaped : State::ScriptDoubleEscaped;
        }
        break;
      }
      case State::ScriptDoubleEscapedLessThan: {
        int c = consume();
        if (c == '/') {
          temp_.clear();
          // The '<' was emitted before this state was entered, so just the '/' is added.
          appendText("/");
          state_ = State::ScriptDoubleEscapeEnd;
        } else {
          reconsume();
          state_ = State::ScriptDoubleEscaped;
        }
        break;
      }
      case State::BeforeAttributeName: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '/' || c == '>' || c == kEof) {
          // AfterAttributeName already handles these three cases, so the byte is passed on to it.
          reconsume();
          state_ = State::AfterAttributeName;
        } else if (c == '=') {
          // An '=' where a name should start becomes the name's first character: <a =b> has one
          // attribute, named "=b".
          startAttribute();
          attributeBytes_ += '=';
          spans_.back().nameEnd = static_cast<uint32_t>(attributeBytes_.size());
          state_ = State::AttributeName;
        } else {
          startAttribute();
          reconsume();
          state_ = State::AttributeName;
        }
        break;
      }
      case State::AttributeName: {
        int c = consume();
        if (isSpace(c) || c == '/' || c == '>' || c == kEof) {
          // Runs on both ways out of the name, before any value byte is stored, so that the value
          // begins in the right place and duplicates are marked.
          finishAttributeName();
          reconsume();
          state_ = State::AfterAttributeName;
        } else if (c == '=') {
          finishAttributeName();
          state_ = State::BeforeAttributeValue;
        } else {
          if (c == 0) {
            attributeBytes_ += kReplacement;
          } else {
            attributeBytes_ += toLower(c);
          }
          // Kept up to date with each character because finishAttributeName relies on it; taken
          // from the size, as U+FFFD adds three bytes.
          spans_.back().nameEnd = static_cast<uint32_t>(attributeBytes_.size());
        }
        break;
      }
      case State::AfterAttributeName: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '/') {
          state_ = State::SelfClosingStartTag;
        } else if (c == '=') {
          // Allows spaces before the '=', as in a = "b". The attribute is still the newest span,
          // so the value goes to it.
          state_ = State::BeforeAttributeValue;
        } else if (c == '>') {
          state_ = State::Data;
          emitTag();
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          startAttribute();
          reconsume();
          state_ = State::AttributeName;
        }
        break;
      }
      case State::BeforeAttributeValue: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '"') {
          state_ = State::AttributeValueDoubleQuoted;
        } else if (c == '\'') {
          state_ = State::AttributeValueSingleQuoted;
        } else if (c == '>') {
          // In <a b=> the value stays empty and the tag ends.
          state_ = State::Data;
          emitTag();
        } else {
          reconsume();
          state_ = State::AttributeValueUnquoted;
        }
        break;
      }
      case State::AttributeValueDoubleQuoted:
      case State::AttributeValueSingleQuoted: {
        bool dq = state_ == State::AttributeValueDoubleQuoted;
        size_t run = runLength(input_, pos_,
                               dq ? kDoubleQuotedStops : kSingleQuotedStops);
        appendAttributeValue(input_.substr(pos_, run));
        pos_ += run;
        int c = consume();
        if (c == (dq ? '"' : '\'')) {
          state_ = State::AfterAttributeValueQuoted;
        } else if (c == '&') {
          // The reference is decoded into the value and state_ is left alone, so the next step
          // carries on inside the same quotes.
          consumeCharacterReference(true);
        } else if (c == 0) {
          appendAttributeValue(kReplacement);
        } else {
          done_ = true;
          return;
        }
        break;
      }
      case State::AttributeValueUnquoted: {
        int c = consume();
        if (isSpace(c)) {
          state_ = State::BeforeAttributeName;
        } else if (c == '&') {
          consumeCharacterReference(true);
        } else if (c == '>') {
          state_ = State::Data;
          emitTag();
        } else if (c == 0) {
          appendAttributeValue(kReplacement);
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          // A '/' is an ordinary character here: <a href=x/> gives the value "x/" and the tag is
          // not self-closing.
          appendAttributeValue(input_.substr(pos_ - 1, 1));
        }
        break;
      }
      case State::AfterAttributeValueQuoted: {
        int c = consume();
        if (isSpace(c)) {
          state_ = State::BeforeAttributeName;
        } else if (c == '/') {
          state_ = State::SelfClosingStartTag;
        } else if (c == '>') {
          state_ = State::Data;
          emitTag();
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          // A missing space between attributes is forgiven: a="1"b="2" reads as two attributes.
          reconsume();
          state_ = State::BeforeAttributeName;
        }
        break;
      }
      case State::SelfClosingStartTag: {
        int c = consume();
        if (c == '>') {
          selfClosing_ = true;
          state_ = State::Data;
          emitTag();
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          // A '/' not followed by '>' is ignored, and the tag goes on as if a space stood there.
          reconsume();
          state_ = State::BeforeAttributeName;
        }
        break;
      }
      case State::BogusComment: {
        int c = consume();
        if (c == '>') {
          state_ = State::Data;
          emitComment();
        } else if (c == kEof) {
          endInComment();
          return;
        } else if (c == 0) {
          comment_ += kReplacement;
        } else {
          comment_ += static_cast<char>(c);
        }
        break;
      }
      case State::MarkupDeclarationOpen: {
        // Each comment form that starts with "<!" relies on this clear. Nothing has been consumed
        // after the '!', so lookingAt tests the bytes right behind it.
        comment_.clear();
        if (lookingAt("--", false)) {
          pos_ += 2;
          state_ = State::CommentStart;
        } else if (lookingAt("doctype", true)) {
          pos_ += 7;
          state_ = State::Doctype;
        } else if (lookingAt("[CDATA[", false)) {
          pos_ += 7;
          if (cdataAllowed_) {
            state_ = State::CdataSection;
          } else {
            // Without CDATA support the marker becomes the start of a comment that ends at the
            // first '>': "<![CDATA[x]]>" gives the comment "[CDATA[x]]".
            comment_ = "[CDATA[";
            state_ = State::BogusComment;
          }
        } else {
          state_ = State::BogusComment;
        }
        break;
      }
      case State::CommentStart: {
        int c = consume();
        if (c == '-') {
          state_ = State::CommentStartDash;
        } else if (c == '>') {
          state_ = State::Data;
          // "<!-->" is a complete, empty comment, and so is "<!--->" in the next state.
          emitComment();
        } else {
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::CommentStartDash: {
        int c = consume();
        if (c == '-') {
          state_ = State::CommentEnd;
        } else if (c == '>') {
          state_ = State::Data;
          emitComment();
        } else if (c == kEof) {
          endInComment();
          return;
        } else {
          // Gives back the dash that was held while it could still have been part of the closing
          // "-->".
          comment_ += '-';
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::Comment: {
        int c = consume();
        if (c == '<') {
          comment_ += '<';
          state_ = State::CommentLessThan;
        } else if (c == '-') {
          // Dashes are not stored yet, since they may belong to "-->". Each later state that finds
          // otherwise adds the ones it has held back.
          state_ = State::CommentEndDash;
        } else if (c == 0) {
          comment_ += kReplacement;
        } else if (c == kEof) {
          endInComment();
          return;
        } else {
          comment_ += static_cast<char>(c);
        }
        break;
      }
      // This state and the three after it follow a "<!--" inside the comment. The '<' and '!' are
      // stored as they come, while the dashes are held back, because they may also close the
      // comment.
      case State::CommentLessThan: {
        int c = consume();
        if (c == '!') {
          comment_ += '!';
          state_ = State::CommentLessThanBang;
        } else if (c != '<') {
          reconsume();
          state_ = State::Comment;
        } else {
          comment_ += '<';
        }
        break;
      }
      case State::CommentLessThanBang: {
        int c = consume();
        if (c == '-') {
          state_ = State::CommentLessThanBangDash;
        } else {
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::CommentLessThanBangDash: {
        int c = consume();
        if (c == '-') {
          state_ = State::CommentLessThanBangDashDash;
        } else {
          reconsume();
          // One dash is held at this point, just what CommentEndDash expects, and that state puts
          // it back if no second one follows.
          state_ = State::CommentEndDash;
        }
        break;
      }
      case State::CommentLessThanBangDashDash:
        // Whatever comes next is reconsumed in the comment end state (a
        // nested comment is only a parse error).
        state_ = State::CommentEnd;
        break;
      case State::CommentEndDash: {
        int c = consume();
        if (c == '-') {
          state_ = State::CommentEnd;
        } else if (c == kEof) {
          endInComment();
          return;
        } else {
          comment_ += '-';
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::CommentEnd: {
        int c = consume();
        if (c == '>') {
          state_ = State::Data;
          emitComment();
        } else if (c == '!') {
          state_ = State::CommentEndBang;
        } else if (c == '-') {
          // With a third dash the oldest one becomes text and two stay held: "<!--a--->" gives the
          // comment "a-".
          comment_ += '-';
        } else if (c == kEof) {
          endInComment();
          return;
        } else {
          comment_ += "--";
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::CommentEndBang: {
        int c = consume();
        if (c == '-') {
          // The "--!" proved to be text, but the dash just read may start a new ending, so it is
          // held and not stored.
          comment_ += "--!";
          state_ = State::CommentEndDash;
        } else if (c == '>') {
          state_ = State::Data;
          emitComment();
        } else if (c == kEof) {
          endInComment();
          return;
        } else {
          comment_ += "--!";
          reconsume();
          state_ = State::Comment;
        }
        break;
      }
      case State::Doctype: {
        // The members are reused by each DOCTYPE, so all are reset before anything, even the end
        // of the input, can emit them.
        doctypeName_.clear();
        publicId_.clear();
        systemId_.clear();
        hasName_ = hasPublicId_ = hasSystemId_ = forceQuirks_ = false;
        int c = consume();
        if (isSpace(c)) {
          state_ = State::BeforeDoctypeName;
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          // Without a space the name starts right here: "<!DOCTYPEhtml>" still gets the name
          // "html".
          reconsume();
          state_ = State::BeforeDoctypeName;
        }
        break;
      }
      case State::BeforeDoctypeName: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '>') {
          // "<!DOCTYPE>" has no name: hasName_ stays false and quirks are forced.
          forceQuirks_ = true;
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          hasName_ = true;
          if (c == 0) {
            doctypeName_ += kReplacement;
          } else {
            doctypeName_ += toLower(c);
          }
          state_ = State::DoctypeName;
        }
        break;
      }
      case State::DoctypeName: {
        int c = consume();
        if (isSpace(c)) {
          state_ = State::AfterDoctypeName;
        } else if (c == '>') {
          state_ = State::Data;
          emitDoctype();
        } else if (c == 0) {
          doctypeName_ += kReplacement;
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          doctypeName_ += toLower(c);
        }
        break;
      }
      case State::AfterDoctypeName: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '>') {
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          // Steps back first so that lookingAt sees the keyword from its first letter.
          reconsume();
          if (lookingAt("public", true)) {
            pos_ += 6;
            state_ = State::AfterDoctypePublicKeyword;
          } else if (lookingAt("system", true)) {
            pos_ += 6;
            state_ = State::AfterDoctypeSystemKeyword;
          } else {
            forceQuirks_ = true;
            state_ = State::BogusDoctype;
          }
        }
        break;
      }
      case State::AfterDoctypePublicKeyword:
      case State::AfterDoctypeSystemKeyword:
      case State::BeforeDoctypePublicId:
      case State::BeforeDoctypeSystemId: {
        bool system = state_ == State::AfterDoctypeSystemKeyword ||
                      state_ == State::BeforeDoctypeSystemId;
        bool keyword = state_ == State::AfterDoctypePublicKeyword ||
                       state_ == State::AfterDoctypeSystemKeyword;
        int c = consume();
        if (isSpace(c)) {
          // The two keyword states move on at the first space; the other two simply skip spaces
          // and stay.
          if (keyword) {
            state_ = system ? State::BeforeDoctypeSystemId
                            : State::BeforeDoctypePublicId;
          }
        } else if (c == '"' || c == '\'') {
          if (system) {
            // Set at the opening quote, so an identifier that turns out empty still counts as
            // present.
            hasSystemId_ = true;
            state_ = c == '"' ? State::DoctypeSystemIdDoubleQuoted
                              : State::DoctypeSystemIdSingleQuoted;
          } else {
            hasPublicId_ = true;
            state_ = c == '"' ? State::DoctypePublicIdDoubleQuoted
                              : State::DoctypePublicIdSingleQuoted;
          }
        } else if (c == '>') {
          forceQuirks_ = true;
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          forceQuirks_ = true;
          reconsume();
          state_ = State::BogusDoctype;
        }
        break;
      }
      case State::DoctypePublicIdDoubleQuoted:
      case State::DoctypePublicIdSingleQuoted:
      case State::DoctypeSystemIdDoubleQuoted:
      case State::DoctypeSystemIdSingleQuoted: {
        bool system = state_ == State::DoctypeSystemIdDoubleQuoted ||
                      state_ == State::DoctypeSystemIdSingleQuoted;
        int quote = state_ == State::DoctypePublicIdDoubleQuoted ||
                            state_ == State::DoctypeSystemIdDoubleQuoted
                        ? '"'
                        : '\'';
        std::string& id = system ? systemId_ : publicId_;
        int c = consume();
        if (c == quote) {
          state_ = system ? State::AfterDoctypeSystemId
                          : State::AfterDoctypePublicId;
        } else if (c == 0) {
          id += kReplacement;
        } else if (c == '>') {
          // A '>' ends the DOCTYPE even inside the quotes; the identifier keeps what was read up
          // to there.
          forceQuirks_ = true;
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          id += static_cast<char>(c);
        }
        break;
      }
      case State::AfterDoctypePublicId:
      // The two states differ only in that a space moves the first to the second. A quote is
      // accepted in both, so the system identifier may follow the public one without a space.
      case State::BetweenDoctypePublicAndSystemIds: {
        int c = consume();
        if (isSpace(c)) {
          state_ = State::BetweenDoctypePublicAndSystemIds;
        } else if (c == '>') {
          state_ = State::Data;
          emitDoctype();
        } else if (c == '"' || c == '\'') {
          hasSystemId_ = true;
          state_ = c == '"' ? State::DoctypeSystemIdDoubleQuoted
                            : State::DoctypeSystemIdSingleQuoted;
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          forceQuirks_ = true;
          reconsume();
          state_ = State::BogusDoctype;
        }
        break;
      }
      case State::AfterDoctypeSystemId: {
        int c = consume();
        if (isSpace(c)) break;
        if (c == '>') {
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          endInDoctype();
          return;
        } else {
          // Not a quirks-mode trigger: only a parse error.
          reconsume();
          state_ = State::BogusDoctype;
        }
        break;
      }
      // Skips everything up to '>' and stores none of it. forceQuirks_ was settled by the state
      // that led here.
      case State::BogusDoctype: {
        int c = consume();
        if (c == '>') {
          state_ = State::Data;
          emitDoctype();
        } else if (c == kEof) {
          // endInDoctype is not used here because it would turn on forceQuirks_, which must stay
          // off after a stray character behind a complete system identifier.
          emitDoctype();
          done_ = true;
          return;
        }
        break;
      }
      case State::CdataSection: {
        int c = consume();
        if (c == ']') {
          state_ = State::CdataSectionBracket;
        } else if (c == kEof) {
          done_ = true;
          return;
        } else {
          // References are not decoded and a NUL is kept. Single bytes are added as ranges, so
          // they join without being copied while they adjoin.
          appendText(pos_ - 1, pos_);
        }
        break;
      }
      case State::CdataSectionBracket: {
        int c = consume();
        if (c == ']') {
          state_ = State::CdataSectionEnd;
        } else {
          appendText("]");
          reconsume();
          state_ = State::CdataSection;
        }
        break;
      }
      case State::CdataSectionEnd: {
        int c = consume();
        if (c == ']') {
          // In "]]]>" the first bracket is text; the last two stay held as part of the end marker.
          appendText("]");
        } else if (c == '>') {
          // No token is emitted, so the section's content joins the text around it:
          // "a<![CDATA[b]]>c" comes out as the one text "abc".
          state_ = State::Data;
        } else {
          appendText("]]");
          reconsume();
          state_ = State::CdataSection;
        }
        break;
      }
    }
  }
}

}  // namespace platform::html
