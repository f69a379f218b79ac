// The JSON reader (RFC 8259): one pass over the bytes into tabled records.
#include "platform/json/json_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "platform/numbers/numbers.h"
#include "platform/unicode/message_text.h"
#include "platform/unicode/unicode.h"

namespace platform::json {
namespace {

constexpr int kEof = -1;

// Arrays and objects, the read ones and the skipped ones alike, nest at most
// this deep, so that hostile input cannot exhaust the stack or the skipper's
// fixed frame stack.
constexpr size_t kMaxDepth = 128;

// The bytes that end a run of plain text inside a string: the quote, the
// backslash and the C0 controls (RFC 8259 section 7).
constexpr std::array<bool, 256> kStringStop = [] {
  std::array<bool, 256> table{};
  for (size_t b = 0; b < 256; ++b) table[b] = b < 0x20 || b == '"' || b == '\\';
  return table;
}();

// Bytes that continue a number or a literal (true, false, null).
constexpr std::array<bool, 256> kScalarByte = [] {
  std::array<bool, 256> table{};
  for (size_t b = 0; b < 256; ++b) {
    table[b] = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || b == 'E' ||
               b == '+' || b == '-' || b == '.';
  }
  return table;
}();

constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

constexpr bool isWhiteSpace(uint8_t c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Sixteen bytes tested at once, with SSE2 (every x86-64 processor) or
// WebAssembly SIMD: a test gives a block whose bytes are all ones where it
// holds, and maskOf gives one bit per byte, byte 0 lowest. Elsewhere the
// scans below go a byte a step.
#if defined(__SSE2__)
#define FEED_JSON_BLOCKS 1
using Block = __m128i;
Block loadBlock(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
Block bytesEqual(Block b, uint8_t c) {
  return _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(c)));
}
// Unsigned: a byte is at most `max` when the minimum with `max` leaves it.
Block bytesAtMost(Block b, uint8_t max) {
  return _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8(static_cast<char>(max))),
                        b);
}
Block either(Block a, Block b) { return _mm_or_si128(a, b); }
unsigned maskOf(Block b) { return static_cast<unsigned>(_mm_movemask_epi8(b)); }
void storeBlock(char* p, Block b) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), b);
}
#elif defined(__wasm_simd128__)
#define FEED_JSON_BLOCKS 1
using Block = v128_t;
Block loadBlock(const uint8_t* p) { return wasm_v128_load(p); }
Block bytesEqual(Block b, uint8_t c) {
  return wasm_i8x16_eq(b, wasm_i8x16_splat(static_cast<int8_t>(c)));
}
Block bytesAtMost(Block b, uint8_t max) {
  return wasm_i8x16_eq(wasm_u8x16_min(b, wasm_u8x16_splat(max)), b);
}
Block either(Block a, Block b) { return wasm_v128_or(a, b); }
unsigned maskOf(Block b) {
  return static_cast<unsigned>(wasm_i8x16_bitmask(b));
}
void storeBlock(char* p, Block b) { wasm_v128_store(p, b); }
#endif

// The first byte at or after `from` that ends a run of string text (a
// quote, a backslash or a C0 control, RFC 8259 section 7), or `size`. Bytes
// from 0x80 up do not end it: `nonAscii` is set when the run passed holds
// one, and the run is checked as UTF-8 as a whole where it ends. A block a
// step: string texts are most of a JSON Feed, and the loop over bytes was
// 40% of reading one (perf, generated feed of 100 items).
size_t findStringStop(const uint8_t* data, size_t from, size_t size,
                      bool& nonAscii) {
  size_t i = from;
  unsigned high = 0;
#if defined(FEED_JSON_BLOCKS)
  for (; i + 16 <= size; i += 16) {
    const Block block = loadBlock(data + i);
    const unsigned stops =
        maskOf(either(either(bytesEqual(block, '"'), bytesEqual(block, '\\')),
                      bytesAtMost(block, 0x1F)));
    // maskOf a block of input bytes is the mask of those from 0x80 up.
    if (stops != 0) {
      // Only the bytes before the stop belong to the run.
      high |= maskOf(block) & (stops ^ (stops - 1));
      nonAscii = nonAscii || high != 0;
      return i + static_cast<size_t>(std::countr_zero(stops));
    }
    high |= maskOf(block);
  }
#endif
  for (; i < size && !kStringStop[data[i]]; ++i) {
    high |= data[i] & 0x80u;
  }
  nonAscii = nonAscii || high != 0;
  return i;
}

// The first byte at or after `from` for which `inBlock` sets the bit
// (a block a step) or `byte` holds (for the last bytes), or `size`.
template <typename BlockTest, typename ByteTest>
size_t findFirst(const uint8_t* data, size_t from, size_t size,
                 [[maybe_unused]] BlockTest inBlock, ByteTest byte) {
  size_t i = from;
#if defined(FEED_JSON_BLOCKS)
  for (; i + 16 <= size; i += 16) {
    const unsigned hits = inBlock(loadBlock(data + i));
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits));
  }
#endif
  while (i < size && !byte(data[i])) ++i;
  return i;
}

// The first byte at or after `from` that is not JSON white space (RFC 8259
// section 2), or `size`. A pretty-printed document puts a line break and
// an indentation before most members and values, which one block passes.
size_t skipWhiteSpaceRun(const uint8_t* data, size_t from, size_t size) {
  return findFirst(
      data, from, size,
      [](auto block) {
        return ~maskOf(either(
                   either(bytesEqual(block, ' '), bytesEqual(block, '\n')),
                   either(bytesEqual(block, '\t'), bytesEqual(block, '\r')))) &
               0xFFFFu;
      },
      [](uint8_t b) { return !isWhiteSpace(b); });
}

// The first byte at or after `from` that is a quote, a backslash, a C0
// control or from 0x80 up, or `size`: where a member's name ends when it
// is plain ASCII.
size_t findNameEnd(const uint8_t* data, size_t from, size_t size) {
  return findFirst(
      data, from, size,
      [](auto block) {
        return maskOf(either(
                   either(bytesEqual(block, '"'), bytesEqual(block, '\\')),
                   bytesAtMost(block, 0x1F))) |
               maskOf(block);
      },
      [](uint8_t b) { return b >= 0x80 || kStringStop[b]; });
}

// Whether `text`, the bytes of a string between two escapes, is well-formed
// UTF-8 (RFC 3629 section 4). An escape never completes a sequence begun in
// raw bytes, and no sequence holds an ASCII byte, so each such run is checked
// on its own.
bool wellFormedRun(const uint8_t* data, size_t begin, size_t end) {
  const std::string_view run(reinterpret_cast<const char*>(data + begin),
                             end - begin);
  return platform::unicode::validUtf8Length(run) == run.size();
}

// The number of bytes at the end of `text` that begin a UTF-8 sequence
// which the text is too short to complete; 0 when it ends with a whole
// character (or with bytes that begin no sequence).
size_t cutSequenceLength(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto b = static_cast<unsigned char>(text[text.size() - back]);
    if (b < 0x80 || b == 0xC0 || b == 0xC1 || b > 0xF4) return 0;
    if (b >= 0xC2) {
      const size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      return length > back ? back : 0;
    }
  }
  return 0;
}

// Code points that a quoted description of a string shows escaped:
// controls, format characters, separators other than the space, private
// use, and the common combining marks.
bool isShownEscaped(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA1)) return true;
  if (cp < 0x300) return cp == 0xAD;
  if (cp < 0x370) return true;
  return (cp >= 0x600 && cp <= 0x605) || cp == 0x61C || cp == 0x6DD ||
         cp == 0x70F || cp == 0x1680 || cp == 0x180E ||
         (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
         (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 ||
         (cp >= 0xE000 && cp <= 0xF8FF) || cp == 0xFEFF ||
         (cp >= 0xFFF9 && cp <= 0xFFFB) || (cp >= 0xE0000);
}

// A string value as messages show it: in double quotes, with quote,
// backslash and invisible characters escaped, and cut with an ellipsis
// (U+2026) after kMessageTextChars characters of that escaped text (an
// escape is never split), so that a document cannot make its message as
// long as itself, nor six or ten times the bound by escapes.
std::string quoteForMessage(std::string_view text) {
  std::string out = "\"";
  std::string piece;
  size_t chars = 0;
  for (size_t i = 0; i < text.size();) {
    // The text is a read string value, so well-formed.
    const uint32_t cp = platform::unicode::decodeUtf8(text, i);
    piece.clear();
    switch (cp) {
      case 0:
        piece = "\\0";
        break;
      case '\t':
        piece = "\\t";
        break;
      case '\n':
        piece = "\\n";
        break;
      case '\r':
        piece = "\\r";
        break;
      case '"':
        piece = "\\\"";
        break;
      case '\\':
        piece = "\\\\";
        break;
      default:
        if (isShownEscaped(cp)) {
          char hex[8];
          auto end = std::to_chars(hex, hex + sizeof hex, cp, 16).ptr;
          piece = "\\u{";
          piece.append(hex, end);
          piece += "}";
        }
        break;
    }
    // An escape is ASCII, one character a byte; anything else is one
    // character.
    const size_t width = piece.empty() ? 1 : piece.size();
    if (chars + width > platform::unicode::kMessageTextChars) {
      out += "\xE2\x80\xA6";
      break;
    }
    chars += width;
    if (piece.empty()) {
      platform::unicode::appendUtf8(out, cp);
    } else {
      out += piece;
    }
  }
  out += "\"";
  return out;
}

// A floating-point value as messages show it: the shortest decimal that
// reads back to the same double, written out without an exponent and with
// at least one digit after a decimal point (1.0, 0.001, 1e20 as
// 100000000000000000000.0).
std::string formatFloat(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value,
                           std::chars_format::scientific)
                 .ptr;
  std::string_view text(buffer, static_cast<size_t>(end - buffer));
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::string_view exponentText = text.substr(e + 1);
  if (exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(),
                  exponentText.data() + exponentText.size(), exponent);
  auto count = static_cast<int>(digits.size());
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else if (exponent >= count - 1) {
    out += digits;
    out.append(static_cast<size_t>(exponent - (count - 1)), '0');
    out += ".0";
  } else {
    out += digits.substr(0, static_cast<size_t>(exponent + 1));
    out += '.';
    out += digits.substr(static_cast<size_t>(exponent + 1));
  }
  return out;
}

// The text of a string with escapes, as unescaped so far. It grows by
// doubling and never shrinks, so a parse allocates it a few times at most
// (to twice its longest such string). Written through `room`, which leaves
// space for what comes next: escaped texts such as HTML alternate short
// runs with escapes (\" and \/ every few bytes), where std::string's
// append and push_back, each a call with its own checks, were a third of
// reading one (callgrind, real feed).
class Scratch {
 public:
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }

  // Where the next `bytes` bytes go; add() then counts those written.
  char* room(size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void add(size_t bytes) { size_ += bytes; }

  void push(char c) {
    *room(1) = c;
    ++size_;
  }

  // The `length` bytes at `from`, a run of `input` (which ends at `end`):
  // a short run is copied as one block when the input has the bytes.
  void append(const uint8_t* from, size_t length,
              [[maybe_unused]] const uint8_t* end) {
    char* to = room(length + 16);
#if defined(FEED_JSON_BLOCKS)
    if (length <= 16 && end - from >= 16) {
      storeBlock(to, loadBlock(from));
      size_ += length;
      return;
    }
#endif
    std::memcpy(to, from, length);
    size_ += length;
  }

 private:
  void grow(size_t bytes) {
    const size_t capacity = std::max(size_ + bytes, capacity_ * 2);
    // Left uninitialised: only the bytes written are read.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A JSON number as read: an integer kept exactly while it fits, otherwise a
// double.
struct Number {
  enum Tag : uint8_t { Unsigned, Signed, Float } tag = Unsigned;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
};

std::string describe(const Number& n) {
  switch (n.tag) {
    case Number::Unsigned:
      return "integer `" + std::to_string(n.u) + "`";
    case Number::Signed:
      return "integer `" + std::to_string(n.i) + "`";
    case Number::Float:
      break;
  }
  return "floating point `" + formatFloat(n.f) + "`";
}

std::string expectation(const Type& type) {
  switch (type.kind) {
    case Kind::Bool:
      return "a boolean";
    case Kind::U64:
      return "u64";
    case Kind::I64:
      return "i64";
    case Kind::F64:
      return "f64";
    case Kind::String:
    case Kind::StringOrNumber:
    case Kind::Converted:
      return "a string";
    case Kind::Sequence:
      return "a sequence";
    case Kind::Record:
      break;
  }
  return "struct " + std::string(type.record().name);
}

int32_t saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()));
}

// Whether `value * 10 + digit` exceeds `max`.
template <typename T>
bool overflows(T value, T digit, T max) {
  return value >= max / 10 && (value > max / 10 || digit > max % 10);
}

class Reader {
 public:
  Reader(std::string_view input, const CancelFlag* cancel, Leniency* lenient,
         Utf8 utf8)
      : data_(reinterpret_cast<const uint8_t*>(input.data())),
        size_(input.size()),
        checkUtf8_(utf8 == Utf8::Unchecked),
        cancel_(cancel),
        lenient_(lenient) {}

  Error takeError() { return std::move(error_); }

  bool readValue(const Type& type, void* dest) {
    switch (type.kind) {
      case Kind::Bool:
        return readBool(type, *static_cast<bool*>(dest));
      case Kind::U64:
      case Kind::I64:
      case Kind::F64:
        return readNumber(type, dest);
      case Kind::String:
        return readString(type, *static_cast<std::string*>(dest));
      case Kind::StringOrNumber:
        return readStringOrNumber(type,
                                  static_cast<StringOrNumber*>(dest)->text);
      case Kind::Converted:
        return readConverted(type, dest);
      case Kind::Sequence:
        return readSequence(type, dest);
      case Kind::Record:
        return readRecord(type, dest);
    }
    return false;
  }

  // After the document only white space may follow.
  bool finish() {
    if (skipWhiteSpace() != kEof) return fail("trailing characters");
    return true;
  }

 private:
  enum class Next : uint8_t { More, End, Failed };

  // The cursor. `pos_` is the next unconsumed byte; `pulled_` is one past
  // the last byte looked at, consumed or only peeked. Messages report the
  // position of max(pos_, pulled_), the last byte the reader looked at.
  int peek() {
    if (pos_ < size_) {
      pulled_ = pos_ + 1;
      return data_[pos_];
    }
    return kEof;
  }
  void eat() { ++pos_; }
  std::string_view input() const {
    return {reinterpret_cast<const char*>(data_), size_};
  }
  int next() {
    if (pos_ < size_) {
      pulled_ = ++pos_;
      return data_[pos_ - 1];
    }
    return kEof;
  }
  int skipWhiteSpace() {
    // Most values and separators follow no white space, or one space.
    if (pos_ < size_ && isWhiteSpace(data_[pos_])) {
      ++pos_;
      if (pos_ < size_ && isWhiteSpace(data_[pos_])) {
        pos_ = skipWhiteSpaceRun(data_, pos_, size_);
      }
    }
    return peek();
  }

  bool fail(std::string reason) {
    size_t end = std::max(pos_, pulled_);
    const uint8_t* lineStart = data_;
    uint64_t line = 1;
    for (const uint8_t* p = data_; p < data_ + end;) {
      const void* found =
          std::memchr(p, '\n', static_cast<size_t>(data_ + end - p));
      if (found == nullptr) break;
      p = static_cast<const uint8_t*>(found) + 1;
      lineStart = p;
      ++line;
    }
    error_.reason = std::move(reason);
    error_.line = line;
    error_.column = static_cast<uint64_t>(data_ + end - lineStart);
    error_.offset = error_.column == 0 ? end : end - 1;
    return false;
  }

  // At the end of the input inside the document: fails as `reason` says,
  // or, when lenient, stops the read without failing, everything read up
  // to there staying where it went.
  bool endOfInput(std::string reason) {
    if (lenient_ == nullptr) return fail(std::move(reason));
    lenient_->truncated = true;
    lenient_->truncatedOffset = size_ > 0 ? size_ - 1 : 0;
    return false;
  }

  bool truncated() const { return lenient_ != nullptr && lenient_->truncated; }

  // Lenient reading, at the start of a member's or an element's value:
  // false (the read stopped) when there is none before the end of the
  // input, or when it is a number or literal that runs to the end, which
  // may be cut (12 of 1234, tr of true), so that the value is dropped
  // instead of being kept wrong or half-made.
  bool valueAhead() {
    const int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c == '"' || c == '[' || c == '{') return true;
    size_t end = pos_;
    while (end < size_ && kScalarByte[data_[end]]) ++end;
    if (end < size_) return true;
    pos_ = end;
    return endOfInput("EOF while parsing a value");
  }

  // Checked before each element, member and skipped value: fails once the
  // caller has asked the read to stop.
  bool cancelled() {
    if (!cancel_.stopAt(pos_)) return false;
    fail("the parse was cancelled");
    return true;
  }

  bool enter() {
    if (depth_ >= kMaxDepth) return fail("recursion limit exceeded");
    ++depth_;
    return true;
  }

  bool parseIdent(std::string_view rest) {
    for (char expected : rest) {
      int c = next();
      if (c == kEof) return endOfInput("EOF while parsing a value");
      if (c != static_cast<uint8_t>(expected)) return fail("expected ident");
    }
    return true;
  }

  // --- strings ---

  // Reads the rest of a string whose opening quote is consumed, unescaping
  // it. `out` views the input when the string has no escapes, otherwise
  // `scratch_`. The UTF-8 check is reported at the closing quote, after any
  // other fault inside the string; input known to be well-formed is not
  // checked again.
  bool parseString(std::string_view& out) {
    const size_t start = pos_;
    size_t runStart = pos_;  // the raw bytes since the last escape
    bool unescaped = false;
    bool malformed = false;
    bool nonAscii = false;  // the current run holds a byte from 0x80 up
    // Checks the run of raw bytes up to `end` as UTF-8.
    auto checkRun = [&](size_t end) {
      if (nonAscii && checkUtf8_ && !wellFormedRun(data_, runStart, end)) {
        malformed = true;
      }
      nonAscii = false;
    };
    // The text read so far, up to `end`.
    auto textUpTo = [&](size_t end) {
      if (unescaped) {
        scratch_.append(data_ + runStart, end - runStart, data_ + size_);
        out = scratch_.view();
      } else {
        out = std::string_view(reinterpret_cast<const char*>(data_ + start),
                               end - start);
      }
    };
    while (true) {
      pos_ = findStringStop(data_, pos_, size_, nonAscii);
      if (pos_ >= size_) {
        // Lenient: the end of the input closes the string, without the
        // bytes of a character it cut.
        const size_t cutBytes =
            lenient_ != nullptr && nonAscii
                ? cutSequenceLength(input().substr(runStart))
                : 0;
        checkRun(pos_ - cutBytes);
        endOfInput("EOF while parsing a string");
        if (lenient_ == nullptr || malformed) return false;
        textUpTo(pos_ - cutBytes);
        return true;
      }
      const uint8_t c = data_[pos_];
      if (c == '"') {
        checkRun(pos_);
        if (malformed) {
          ++pos_;
          return fail("invalid unicode code point");
        }
        textUpTo(pos_);
        ++pos_;
        return true;
      }
      if (c == '\\') {
        checkRun(pos_);
        if (!unescaped) {
          scratch_.clear();
          unescaped = true;
        }
        scratch_.append(data_ + runStart, pos_ - runStart, data_ + size_);
        ++pos_;
        if (!parseEscape()) {
          // Lenient: an escape cut by the end is dropped.
          if (!truncated() || malformed) return false;
          out = scratch_.view();
          return true;
        }
        runStart = pos_;
        continue;
      }
      // A raw control character: the run goes on past it when lenient.
      ++pos_;
      if (lenient_ == nullptr) return failRawControl();
      noteRawControl();
    }
  }

  bool failRawControl() {
    return fail(
        "control character (\\u0000-\\u001F) found while parsing a string");
  }

  // Lenient reading: a raw control character just read in a string is kept
  // as it is.
  void noteRawControl() {
    if (lenient_->rawControls++ == 0)
      lenient_->firstRawControlOffset = pos_ - 1;
  }

  // RFC 8259 section 7: the escape after a consumed backslash.
  bool parseEscape() {
    int c = next();
    switch (c) {
      case kEof:
        return endOfInput("EOF while parsing a string");
      case '"':
      case '\\':
      case '/':
        scratch_.push(static_cast<char>(c));
        return true;
      case 'b':
        scratch_.push('\b');
        return true;
      case 'f':
        scratch_.push('\f');
        return true;
      case 'n':
        scratch_.push('\n');
        return true;
      case 'r':
        scratch_.push('\r');
        return true;
      case 't':
        scratch_.push('\t');
        return true;
      case 'u':
        return parseUnicodeEscape();
      default:
        return fail("invalid escape");
    }
  }

  void appendCodePoint(char32_t cp) {
    scratch_.add(platform::unicode::encodeUtf8(cp, scratch_.room(4)));
  }

  // Four hex digits; all four are read before any is judged.
  bool decodeHex4(uint32_t& value) {
    int digits[4];
    for (int& d : digits) {
      d = next();
      if (d == kEof) return endOfInput("EOF while parsing a string");
    }
    value = 0;
    for (int d : digits) {
      int v = hexValue(d);
      if (v < 0) return fail("invalid escape");
      value = value * 16 + static_cast<uint32_t>(v);
    }
    return true;
  }

  // \uXXXX, where a code point above U+FFFF is written as a UTF-16
  // surrogate pair (RFC 8259 section 7). A string destination is UTF-8, so
  // a surrogate that is not half of a pair becomes U+FFFD, as the WHATWG
  // Encoding Standard's UTF-16 decoder makes it (and so as an unpaired
  // surrogate of a document given as a JavaScript string reads). A leading
  // surrogate followed by an escape that is not a trailing one leaves that
  // escape to start afresh.
  bool parseUnicodeEscape() {
    uint32_t unit = 0;
    if (!decodeHex4(unit)) return false;
    while (unit >= 0xD800 && unit <= 0xDBFF) {
      if (size_ - pos_ < 2 || data_[pos_] != '\\' || data_[pos_ + 1] != 'u') {
        appendCodePoint(0xFFFD);
        return true;
      }
      pos_ += 2;
      uint32_t trail = 0;
      if (!decodeHex4(trail)) return false;
      if (trail >= 0xDC00 && trail <= 0xDFFF) {
        appendCodePoint(0x10000 + (((unit - 0xD800) << 10) | (trail - 0xDC00)));
        return true;
      }
      appendCodePoint(0xFFFD);
      unit = trail;
    }
    appendCodePoint(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    return true;
  }

  // Skips the rest of a string whose opening quote is consumed. Its text is
  // not kept, so only the escapes' shape is checked, not what they encode
  // and not the UTF-8.
  bool skipString() {
    while (true) {
      bool nonAscii = false;  // not checked: the text is not kept
      pos_ = findStringStop(data_, pos_, size_, nonAscii);
      if (pos_ >= size_) return endOfInput("EOF while parsing a string");
      int c = next();
      if (c == '"') return true;
      if (c != '\\') {
        if (lenient_ == nullptr) return failRawControl();
        noteRawControl();
        continue;
      }
      c = next();
      switch (c) {
        case kEof:
          return endOfInput("EOF while parsing a string");
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
          break;
        case 'u': {
          uint32_t ignored;
          if (!decodeHex4(ignored)) return false;
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  // --- numbers (RFC 8259 section 6) ---

  // The number after an optional consumed minus sign.
  bool parseInteger(bool positive, Number& out) {
    int c = next();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c == '0') {
      if (isDigit(peek())) return fail("invalid number");
      return parseNumberTail(positive, 0, out);
    }
    if (!isDigit(c)) return fail("invalid number");
    auto significand = static_cast<uint64_t>(c - '0');
    while (true) {
      c = peek();
      if (!isDigit(c)) return parseNumberTail(positive, significand, out);
      auto digit = static_cast<uint64_t>(c - '0');
      if (overflows<uint64_t>(significand, digit,
                              std::numeric_limits<uint64_t>::max())) {
        out.tag = Number::Float;
        return parseLongInteger(positive, significand, out.f);
      }
      eat();
      significand = significand * 10 + digit;
    }
  }

  bool parseNumberTail(bool positive, uint64_t significand, Number& out) {
    int c = peek();
    if (c == '.') {
      out.tag = Number::Float;
      return parseDecimal(positive, significand, 0, out.f);
    }
    if (c == 'e' || c == 'E') {
      out.tag = Number::Float;
      return parseExponent(positive, significand, 0, out.f);
    }
    if (positive) {
      out.tag = Number::Unsigned;
      out.u = significand;
      return true;
    }
    // -0 and magnitudes beyond the signed range become doubles.
    if (significand == 0 ||
        significand >
            static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) {
      out.tag = Number::Float;
      out.f = -static_cast<double>(significand);
      return true;
    }
    out.tag = Number::Signed;
    out.i = static_cast<int64_t>(0 - significand);
    return true;
  }

  // Digits beyond what a u64 holds only scale the value.
  bool parseLongInteger(bool positive, uint64_t significand, double& out) {
    int32_t exponent = 0;
    while (true) {
      int c = peek();
      if (isDigit(c)) {
        eat();
        exponent = saturate(int64_t{exponent} + 1);
      } else if (c == '.') {
        return parseDecimal(positive, significand, exponent, out);
      } else if (c == 'e' || c == 'E') {
        return parseExponent(positive, significand, exponent, out);
      } else {
        return fromParts(positive, significand, exponent, out);
      }
    }
  }

  // At a peeked '.'.
  bool parseDecimal(bool positive, uint64_t significand, int32_t exponent,
                    double& out) {
    eat();
    int64_t after = 0;
    int c;
    while (isDigit(c = peek())) {
      auto digit = static_cast<uint64_t>(c - '0');
      if (overflows<uint64_t>(significand, digit,
                              std::numeric_limits<uint64_t>::max())) {
        // Further fraction digits cannot change the double.
        while (isDigit(peek())) eat();
        c = peek();
        int32_t scaled = saturate(exponent + after);
        if (c == 'e' || c == 'E') {
          return parseExponent(positive, significand, scaled, out);
        }
        return fromParts(positive, significand, scaled, out);
      }
      eat();
      significand = significand * 10 + digit;
      --after;
    }
    if (after == 0) {
      if (c == kEof) return endOfInput("EOF while parsing a value");
      return fail("invalid number");
    }
    int32_t scaled = saturate(exponent + after);
    if (c == 'e' || c == 'E') {
      return parseExponent(positive, significand, scaled, out);
    }
    return fromParts(positive, significand, scaled, out);
  }

  // At a peeked 'e' or 'E'.
  bool parseExponent(bool positive, uint64_t significand, int32_t start,
                     double& out) {
    eat();
    bool positiveExponent = true;
    int c = peek();
    if (c == '+') {
      eat();
    } else if (c == '-') {
      eat();
      positiveExponent = false;
    }
    c = next();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (!isDigit(c)) return fail("invalid number");
    int32_t exponent = c - '0';
    while (isDigit(c = peek())) {
      eat();
      int32_t digit = c - '0';
      if (overflows<int32_t>(exponent, digit,
                             std::numeric_limits<int32_t>::max())) {
        if (significand != 0 && positiveExponent) {
          // Failing, the position stays at the digit that overflowed.
          if (!acceptOutOfRange_) return fail("number out of range");
          while (isDigit(peek())) eat();
          return outOfRange(positive, out);
        }
        while (isDigit(peek())) eat();
        out = positive ? 0.0 : -0.0;
        return true;
      }
      exponent = exponent * 10 + digit;
    }
    int64_t total = positiveExponent ? int64_t{start} + exponent
                                     : int64_t{start} - exponent;
    return fromParts(positive, significand, saturate(total), out);
  }

  // The value of the number text read since `numberStart_`, rounded to
  // the nearest double. `significand` and `exponent` are its leading
  // digits and scale, enough to tell overflow from underflow.
  bool fromParts(bool positive, uint64_t significand, int32_t exponent,
                 double& out) {
    const auto value = platform::numbers::parseDecimal(
        {reinterpret_cast<const char*>(data_ + numberStart_),
         pos_ - numberStart_});
    if (value && !value->outOfRange) {
      out = value->value;
      return true;
    }
    if (significand != 0 &&
        std::log10(static_cast<double>(significand)) + exponent > 0) {
      return outOfRange(positive, out);
    }
    out = positive ? 0.0 : -0.0;
    return true;
  }

  // parseInteger for a number whose value may lie beyond a double's range,
  // which then reads as infinite.
  bool parseIntegerOfAnyRange(bool positive, Number& out) {
    acceptOutOfRange_ = true;
    const bool read = parseInteger(positive, out);
    acceptOutOfRange_ = false;
    return read;
  }

  // A number beyond the range of a double fails the document, unless it is
  // read while `acceptOutOfRange_` is set: then it is infinite.
  bool outOfRange(bool positive, double& out) {
    if (!acceptOutOfRange_) return fail("number out of range");
    out = positive ? std::numeric_limits<double>::infinity()
                   : -std::numeric_limits<double>::infinity();
    return true;
  }

  // A number whose value is not kept: only its shape is checked.
  bool skipNumber() {
    int c = next();
    if (c == '0') {
      if (isDigit(peek())) return fail("invalid number");
    } else if (isDigit(c)) {
      while (isDigit(peek())) eat();
    } else {
      return fail("invalid number");
    }
    c = peek();
    if (c == '.') {
      eat();
      bool digits = false;
      while (isDigit(peek())) {
        eat();
        digits = true;
      }
      if (!digits) return fail("invalid number");
      c = peek();
    }
    if (c == 'e' || c == 'E') {
      eat();
      c = peek();
      if (c == '+' || c == '-') eat();
      if (!isDigit(next())) return fail("invalid number");
      while (isDigit(peek())) eat();
    }
    return true;
  }

  // --- values ---

  // At a peeked byte that does not start what `type` wants: reads the value
  // that is there so the message can say what it was.
  bool failInvalidType(const Type& type) {
    std::string found;
    int c = peek();
    switch (c) {
      case 'n':
        eat();
        if (!parseIdent("ull")) return false;
        found = "null";
        break;
      case 't':
        eat();
        if (!parseIdent("rue")) return false;
        found = "boolean `true`";
        break;
      case 'f':
        eat();
        if (!parseIdent("alse")) return false;
        found = "boolean `false`";
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        bool positive = c != '-';
        numberStart_ = pos_;
        if (!positive) eat();
        Number n;
        if (!parseInteger(positive, n)) return false;
        found = describe(n);
        break;
      }
      case '"': {
        eat();
        std::string_view text;
        if (!parseString(text)) return false;
        found = "string " + quoteForMessage(text);
        break;
      }
      case '[':
        found = "sequence";
        break;
      case '{':
        found = "map";
        break;
      default:
        return fail("expected value");
    }
    return failType(found, type);
  }

  bool failType(const std::string& found, const Type& type) {
    return fail("invalid type: " + found + ", expected " + expectation(type));
  }

  bool failValue(const std::string& found, const Type& type) {
    return fail("invalid value: " + found + ", expected " + expectation(type));
  }

  bool readBool(const Type& type, bool& dest) {
    int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c == 't') {
      eat();
      dest = true;
      return parseIdent("rue");
    }
    if (c == 'f') {
      eat();
      dest = false;
      return parseIdent("alse");
    }
    return failInvalidType(type);
  }

  bool readNumber(const Type& type, void* dest) {
    int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c != '-' && !isDigit(c)) return failInvalidType(type);
    bool positive = c != '-';
    numberStart_ = pos_;
    if (!positive) eat();
    Number n;
    if (!parseInteger(positive, n)) return false;
    switch (type.kind) {
      case Kind::U64:
        if (n.tag == Number::Float) return failType(describe(n), type);
        if (n.tag == Number::Signed) return failValue(describe(n), type);
        *static_cast<uint64_t*>(dest) = n.u;
        return true;
      case Kind::I64:
        if (n.tag == Number::Float) return failType(describe(n), type);
        if (n.tag == Number::Unsigned) {
          if (n.u >
              static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return failValue(describe(n), type);
          }
          n.i = static_cast<int64_t>(n.u);
        }
        *static_cast<int64_t*>(dest) = n.i;
        return true;
      default:
        break;
    }
    double value = n.f;
    if (n.tag == Number::Unsigned) value = static_cast<double>(n.u);
    if (n.tag == Number::Signed) value = static_cast<double>(n.i);
    *static_cast<double*>(dest) = value;
    return true;
  }

  // A string value: `text` views the input or `scratch_`, until the next
  // string is read.
  bool readStringView(const Type& type, std::string_view& text) {
    int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c != '"') return failInvalidType(type);
    eat();
    return parseString(text);
  }

  bool readString(const Type& type, std::string& dest) {
    std::string_view text;
    if (!readStringView(type, text)) return false;
    dest.assign(text);
    return true;
  }

  bool readConverted(const Type& type, void* dest) {
    std::string_view text;
    if (!readStringView(type, text)) return false;
    type.convert(text, dest);
    return true;
  }

  // A number is checked as any number is, then kept as its text; its value
  // is not used, so one beyond the range of a double is kept too.
  bool readStringOrNumber(const Type& type, std::string& dest) {
    int c = skipWhiteSpace();
    if (c != '-' && !isDigit(c)) return readString(type, dest);
    numberStart_ = pos_;
    if (c == '-') eat();
    Number ignored;
    if (!parseIntegerOfAnyRange(c != '-', ignored)) return false;
    dest.assign(reinterpret_cast<const char*>(data_ + numberStart_),
                pos_ - numberStart_);
    return true;
  }

  // Whether an array holds another element; on More the cursor is at it.
  Next nextElement(bool& first) {
    int c = skipWhiteSpace();
    if (c == kEof) {
      endOfInput("EOF while parsing a list");
      return Next::Failed;
    }
    if (c == ']') return Next::End;
    if (first) {
      first = false;
      return Next::More;
    }
    if (c != ',') {
      fail("expected `,` or `]`");
      return Next::Failed;
    }
    eat();
    c = skipWhiteSpace();
    if (c == ']') {
      fail("trailing comma");
      return Next::Failed;
    }
    if (c == kEof) {
      endOfInput("EOF while parsing a value");
      return Next::Failed;
    }
    return Next::More;
  }

  bool readSequence(const Type& type, void* dest) {
    int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c != '[') return failInvalidType(type);
    if (!enter()) return false;
    eat();
    bool first = true;
    while (true) {
      Next n = nextElement(first);
      if (n == Next::Failed) return false;
      if (n == Next::End) break;
      if (cancelled()) return false;
      if (lenient_ != nullptr) {
        if (!valueAhead()) return false;
        if (!fitsKind(*type.element)) {
          if (!skipWrong()) return false;
          continue;
        }
      }
      if (!readValue(*type.element, type.append(dest))) return false;
    }
    eat();
    --depth_;
    return true;
  }

  // A member's value: null leaves an optional member empty.
  bool readMember(const Field& field, void* record) {
    if (lenient_ != nullptr && !valueAhead()) return false;
    if (!field.required) {
      if (skipWhiteSpace() == 'n') {
        eat();
        return parseIdent("ull");
      }
    }
    if (lenient_ != nullptr && !fitsKind(*field.type)) return skipWrong();
    if (field.leavesOutMisfit) return readNumberIfItFits(field, record);
    return readValue(*field.type, field.slot(record));
  }

  // A number member that a number its type cannot hold leaves empty: the
  // number is read first, and only one that fits reaches the member.
  bool readNumberIfItFits(const Field& field, void* record) {
    int c = skipWhiteSpace();
    if (c != '-' && !isDigit(c)) {
      return readValue(*field.type, field.slot(record));
    }
    bool positive = c != '-';
    numberStart_ = pos_;
    if (!positive) eat();
    Number n;
    if (!parseIntegerOfAnyRange(positive, n)) return false;
    switch (field.type->kind) {
      case Kind::U64:
        if (n.tag == Number::Unsigned) {
          *static_cast<uint64_t*>(field.slot(record)) = n.u;
        }
        return true;
      case Kind::I64:
        if (n.tag == Number::Signed) {
          *static_cast<int64_t*>(field.slot(record)) = n.i;
        } else if (n.tag == Number::Unsigned &&
                   n.u <= static_cast<uint64_t>(
                              std::numeric_limits<int64_t>::max())) {
          *static_cast<int64_t*>(field.slot(record)) =
              static_cast<int64_t>(n.u);
        }
        return true;
      default:
        break;
    }
    if (n.tag == Number::Unsigned) n.f = static_cast<double>(n.u);
    if (n.tag == Number::Signed) n.f = static_cast<double>(n.i);
    if (std::isfinite(n.f)) *static_cast<double*>(field.slot(record)) = n.f;
    return true;
  }

  // Lenient reading: whether the value ahead (after white space) starts as
  // one of `type`'s kind does.
  bool fitsKind(const Type& type) {
    const int c = skipWhiteSpace();
    const bool number = c == '-' || isDigit(c);
    switch (type.kind) {
      case Kind::Bool:
        return c == 't' || c == 'f';
      case Kind::U64:
      case Kind::I64:
      case Kind::F64:
        return number;
      case Kind::String:
      case Kind::Converted:
        return c == '"';
      case Kind::StringOrNumber:
        return c == '"' || number;
      case Kind::Sequence:
        return c == '[';
      case Kind::Record:
        return c == '{' || c == '[';
    }
    return false;
  }

  // Lenient reading: skips the value ahead, of the wrong kind.
  bool skipWrong() {
    if (lenient_->skipped++ == 0) lenient_->firstOffset = pos_;
    return skipValue();
  }

  bool readRecord(const Type& type, void* dest) {
    int c = skipWhiteSpace();
    if (c == kEof) return endOfInput("EOF while parsing a value");
    if (c != '{' && c != '[') return failInvalidType(type);
    if (!enter()) return false;
    eat();
    const RecordInfo& info = type.record();
    bool ok = c == '{' ? readObject(info, dest) : readArray(info, dest);
    --depth_;
    return ok;
  }

  bool parseColon() {
    int c = skipWhiteSpace();
    if (c == ':') {
      eat();
      return true;
    }
    if (c == kEof) return endOfInput("EOF while parsing an object");
    return fail("expected `:`");
  }

  // The index of the member named `key`, or fields.size(). The search
  // starts at `from` and wraps around: a document writes the members of
  // each of its records in one order, mostly that of the table with some
  // left out, so the member after the one found last is most often the
  // next one.
  static size_t findField(std::span<const Field> fields, std::string_view key,
                          size_t from) {
    const size_t count = fields.size();
    size_t i = from;
    for (size_t tried = 0; tried < count; ++tried) {
      if (fields[i].name == key) return i;
      i = i + 1 == count ? 0 : i + 1;
    }
    return count;
  }

  // A member's name after its consumed opening quote: names are short
  // ASCII without escapes, read here before the general string reader
  // takes any other.
  bool parseKey(std::string_view& key) {
    const size_t end = findNameEnd(data_, pos_, size_);
    if (end < size_ && data_[end] == '"') {
      key = std::string_view(reinterpret_cast<const char*>(data_ + pos_),
                             end - pos_);
      pos_ = end + 1;
      return true;
    }
    return parseString(key);
  }

  // A record written as an object, after its consumed '{'.
  bool readObject(const RecordInfo& info, void* dest) {
    uint64_t seen = 0;
    size_t next = 0;  // where the search for the next member's name starts
    bool first = true;
    while (true) {
      if (cancelled()) return false;
      int c = skipWhiteSpace();
      if (c == '}') break;
      if (c == ',' && !first) {
        eat();
        c = skipWhiteSpace();
      } else if (c == kEof) {
        return endOfInput("EOF while parsing an object");
      } else if (first) {
        first = false;
      } else {
        return fail("expected `,` or `}`");
      }
      if (c != '"') {
        if (c == '}') return fail("trailing comma");
        if (c == kEof) return endOfInput("EOF while parsing a value");
        return fail("key must be a string");
      }
      eat();
      std::string_view key;
      // A name cut by the end of the input names no member.
      if (!parseKey(key) || truncated()) return false;
      const size_t index = findField(info.fields, key, next);
      if (index == info.fields.size()) {
        if (!parseColon() || !skipValue()) return false;
        continue;
      }
      next = index + 1 == info.fields.size() ? 0 : index + 1;
      const Field* field = &info.fields[index];
      const uint64_t bit = uint64_t{1} << index;
      if ((seen & bit) != 0) {
        // Reported where the reader stands after looking past the name.
        skipWhiteSpace();
        return fail("duplicate field `" + std::string(field->name) + "`");
      }
      seen |= bit;
      if (!parseColon() || !readMember(*field, dest)) return false;
    }
    // At the peeked '}': the first required member in table order that did
    // not occur is reported there.
    eat();
    if ((seen & info.required) == info.required) return true;
    uint64_t bit = 1;
    for (const Field& field : info.fields) {
      if (field.required && (seen & bit) == 0) {
        return fail("missing field `" + std::string(field.name) + "`");
      }
      bit <<= 1;
    }
    return true;
  }

  // A record written as an array of all its members in table order, after
  // its consumed '['.
  bool readArray(const RecordInfo& info, void* dest) {
    bool first = true;
    size_t index = 0;
    for (const Field& field : info.fields) {
      Next n = nextElement(first);
      if (n == Next::Failed) return false;
      if (n == Next::End) {
        eat();
        size_t count = info.fields.size();
        return fail("invalid length " + std::to_string(index) +
                    ", expected struct " + std::string(info.name) + " with " +
                    std::to_string(count) +
                    (count == 1 ? " element" : " elements"));
      }
      if (!readMember(field, dest)) return false;
      ++index;
    }
    int c = skipWhiteSpace();
    if (c == ']') {
      eat();
      return true;
    }
    if (c == kEof) return endOfInput("EOF while parsing a list");
    if (c == ',') {
      eat();
      if (skipWhiteSpace() == ']') return fail("trailing comma");
    }
    return fail("trailing characters");
  }

  // Skips one value of any shape without storing it. Open arrays and
  // objects are tracked in a fixed bit stack (1 = object), which the depth
  // limit bounds, so skipping never allocates.
  bool skipValue() {
    uint64_t frames[kMaxDepth / 64] = {};
    size_t open = 0;
    auto innermostIsObject = [&] {
      size_t i = open - 1;
      return ((frames[i / 64] >> (i % 64)) & 1) != 0;
    };
    while (true) {
      if (cancelled()) return false;
      int c = skipWhiteSpace();
      bool opened = false;
      switch (c) {
        case kEof:
          return endOfInput("EOF while parsing a value");
        case 'n':
          eat();
          if (!parseIdent("ull")) return false;
          break;
        case 't':
          eat();
          if (!parseIdent("rue")) return false;
          break;
        case 'f':
          eat();
          if (!parseIdent("alse")) return false;
          break;
        case '-':
          eat();
          if (!skipNumber()) return false;
          break;
        case '"':
          eat();
          if (!skipString()) return false;
          break;
        case '[':
        case '{': {
          if (!enter()) return false;
          uint64_t mask = uint64_t{1} << (open % 64);
          if (c == '{') {
            frames[open / 64] |= mask;
          } else {
            frames[open / 64] &= ~mask;
          }
          ++open;
          eat();
          opened = true;
          break;
        }
        default:
          if (!isDigit(c)) return fail("expected value");
          if (!skipNumber()) return false;
          break;
      }
      bool acceptComma = true;
      if (opened) {
        acceptComma = false;
      } else if (open == 0) {
        return true;
      }
      // After a value (or just inside an opening bracket): a comma, or the
      // innermost close, which may end further levels.
      while (true) {
        c = skipWhiteSpace();
        bool object = innermostIsObject();
        if (c == ',' && acceptComma) {
          eat();
          break;
        }
        if (c == (object ? '}' : ']')) {
          eat();
          --open;
          --depth_;
          if (open == 0) return true;
          acceptComma = true;
          continue;
        }
        if (c == kEof) {
          return endOfInput(object ? "EOF while parsing an object"
                                   : "EOF while parsing a list");
        }
        if (acceptComma) {
          return fail(object ? "expected `,` or `}`" : "expected `,` or `]`");
        }
        break;
      }
      if (innermostIsObject()) {
        c = skipWhiteSpace();
        if (c == kEof) return endOfInput("EOF while parsing an object");
        if (c != '"') return fail("key must be a string");
        eat();
        if (!skipString() || !parseColon()) return false;
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t pulled_ = 0;
  size_t depth_ = 0;
  size_t numberStart_ = 0;  // where the number being read begins
  // Whether string texts are checked as UTF-8: not when the caller knows
  // the whole input to be well-formed.
  bool checkUtf8_;
  // Set while reading a number whose value may be out of a double's range.
  bool acceptOutOfRange_ = false;
  Scratch scratch_;
  Error error_;
  CancelCheck cancel_;
  Leniency* lenient_;
};

}  // namespace

std::string Error::message() const {
  return reason + " at line " + std::to_string(line) + " column " +
         std::to_string(column);
}

Result<Unit, Error> readInto(std::string_view input, const Type& type,
                             void* out, const CancelFlag* cancel,
                             Leniency* lenient, Utf8 utf8) {
  Reader reader(input, cancel, lenient, utf8);
  if (!reader.readValue(type, out) || !reader.finish()) {
    // What a lenient read that reached the end of the input holds is its
    // result.
    if (lenient != nullptr && lenient->truncated) return Unit{};
    return Err(reader.takeError());
  }
  return Unit{};
}

}  // namespace platform::json
