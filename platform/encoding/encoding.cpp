// The decoders of the WHATWG Encoding Standard, each run in replacement
// mode, and the label lookup.
#include "platform/encoding/encoding.h"

#include <algorithm>
#include <array>

#include "platform/encoding/encoding_tables.h"
#include "platform/unicode/unicode.h"

namespace platform::encoding {
namespace {

using platform::unicode::appendUtf8;

constexpr char32_t kReplacement = 0xFFFD;

// "Restore" in the Standard's decoders puts bytes back to be read again.
// Here every restored byte is one that was just read, so restoring is
// stepping the position back; a decoder never restores more than it read
// for the current code point, which keeps each decoder linear.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())),
        n_(bytes.size()) {}
  bool done() const { return pos_ == n_; }
  unsigned char take() { return p_[pos_++]; }
  // The next byte without taking it; requires !done().
  unsigned char peek() const { return p_[pos_]; }
  void restore(size_t count) { pos_ -= count; }

 private:
  const unsigned char* p_;
  size_t n_;
  size_t pos_ = 0;
};

bool inRange(unsigned b, unsigned low, unsigned high) {
  return b >= low && b <= high;
}

bool isAscii(unsigned b) { return b < 0x80; }

// The code point an index holds for `pointer`, or 0 when it has none.
template <typename T>
char32_t indexCodePoint(const T* index, size_t size, size_t pointer) {
  return pointer < size ? index[pointer] : 0;
}

// UTF-8 decoder (Encoding Standard section 8.1.1): an ill-formed sequence
// becomes one U+FFFD for its longest valid start (its maximal subpart), and
// the byte that ended it is read again. ASCII runs are copied whole.
void decodeUtf8(std::string_view input, std::string& out) {
  size_t pos = 0;
  while (pos < input.size()) {
    const size_t ascii = platform::unicode::asciiLength(input.substr(pos));
    out.append(input.substr(pos, ascii));
    pos += ascii;
    if (pos == input.size()) break;
    const platform::unicode::Utf8Step step =
        platform::unicode::decodeUtf8Step(input, pos);
    appendUtf8(out, step.codePoint);
    pos += step.length;
  }
}

// Shared UTF-16 decoder (section 14.2.1).
void decodeUtf16(std::string_view input, bool bigEndian, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  char32_t leadSurrogate = 0;
  size_t i = 0;
  while (i + 1 < n) {
    const char32_t unit = bigEndian ? (char32_t{p[i]} << 8) | p[i + 1]
                                    : (char32_t{p[i + 1]} << 8) | p[i];
    i += 2;
    if (leadSurrogate != 0) {
      const char32_t lead = leadSurrogate;
      leadSurrogate = 0;
      if (inRange(unit, 0xDC00, 0xDFFF)) {
        appendUtf8(out, 0x10000 + ((lead - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      appendUtf8(out, kReplacement);
      i -= 2;  // the unit is read again on its own
      continue;
    }
    if (inRange(unit, 0xD800, 0xDBFF)) {
      leadSurrogate = unit;
    } else if (inRange(unit, 0xDC00, 0xDFFF)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  // A lone odd byte or a lead surrogate at the end is one error.
  if (i < n || leadSurrogate != 0) appendUtf8(out, kReplacement);
}

void decodeSingleByte(const uint16_t* high, std::string_view input,
                      std::string& out) {
  for (char c : input) {
    const auto b = static_cast<unsigned char>(c);
    if (isAscii(b)) {
      out.push_back(c);
    } else {
      appendUtf8(out, high[b - 0x80]);
    }
  }
}

// The end of a two-byte sequence whose index lookup gave `cp` (0 for none):
// on failure an ASCII trail byte is read again, any other is consumed.
void finishPair(Bytes& in, char32_t cp, std::string& out) {
  const unsigned trail = in.take();
  if (cp != 0) {
    appendUtf8(out, cp);
    return;
  }
  if (isAscii(trail)) in.restore(1);
  appendUtf8(out, kReplacement);
}

// gb18030 decoder (section 10.2.1), also the GBK decoder.
char32_t gb18030RangesCodePoint(uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  const detail::Gb18030Range* begin = detail::kGb18030Ranges;
  const detail::Gb18030Range* end = begin + detail::kGb18030RangeCount;
  const auto* next = std::upper_bound(
      begin, end, pointer, [](uint32_t value, const detail::Gb18030Range& r) {
        return value < r.pointer;
      });
  const detail::Gb18030Range& range = *(next - 1);  // the first is pointer 0
  return range.codePoint + pointer - range.pointer;
}

void decodeGb18030(std::string_view input, std::string& out) {
  Bytes in(input);
  while (!in.done()) {
    const unsigned first = in.take();
    if (isAscii(first)) {
      out.push_back(static_cast<char>(first));
      continue;
    }
    if (first == 0x80) {
      appendUtf8(out, 0x20AC);
      continue;
    }
    if (first == 0xFF || in.done()) {
      appendUtf8(out, kReplacement);
      continue;
    }
    const unsigned second = in.peek();
    if (!inRange(second, 0x30, 0x39)) {
      const unsigned offset = second < 0x7F ? 0x40 : 0x41;
      char32_t cp = 0;
      if (inRange(second, 0x40, 0x7E) || inRange(second, 0x80, 0xFE)) {
        cp = indexCodePoint(detail::kGb18030, detail::kGb18030Size,
                            (first - 0x81) * 190 + (second - offset));
      }
      finishPair(in, cp, out);
      continue;
    }
    // A four-byte sequence: first, a digit, 0x81..0xFE, a digit. On a
    // wrong third or fourth byte everything after `first` is read again.
    in.take();
    if (in.done()) {
      appendUtf8(out, kReplacement);
      continue;
    }
    const unsigned third = in.take();
    if (!inRange(third, 0x81, 0xFE) || in.done()) {
      if (inRange(third, 0x81, 0xFE)) {
        appendUtf8(out, kReplacement);  // cut off by the end
        continue;
      }
      in.restore(2);
      appendUtf8(out, kReplacement);
      continue;
    }
    const unsigned fourth = in.take();
    if (!inRange(fourth, 0x30, 0x39)) {
      in.restore(3);
      appendUtf8(out, kReplacement);
      continue;
    }
    const uint32_t pointer = (first - 0x81) * (10 * 126 * 10) +
                             (second - 0x30) * (10 * 126) +
                             (third - 0x81) * 10 + fourth - 0x30;
    const char32_t cp = gb18030RangesCodePoint(pointer);
    appendUtf8(out, cp != 0 ? cp : kReplacement);
  }
}

// The shape Big5 and EUC-KR share: ASCII, or a lead byte 0x81..0xFE and a
// trail byte, mapped by `lookup(lead, trail, out)` to a code point (0 for
// none).
template <typename Lookup>
void decodeLeadTrail(std::string_view input, std::string& out, Lookup lookup) {
  Bytes in(input);
  while (!in.done()) {
    const unsigned lead = in.take();
    if (isAscii(lead)) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    if (!inRange(lead, 0x81, 0xFE) || in.done()) {
      appendUtf8(out, kReplacement);
      continue;
    }
    finishPair(in, lookup(lead, in.peek(), out), out);
  }
}

// Big5 decoder (section 11.1.1).
char32_t big5CodePoint(unsigned lead, unsigned trail, std::string& out) {
  if (!(inRange(trail, 0x40, 0x7E) || inRange(trail, 0xA1, 0xFE))) return 0;
  const unsigned offset = trail < 0x7F ? 0x40 : 0x62;
  const size_t pointer = (lead - 0x81) * 157 + (trail - offset);
  // Four pointers stand for a letter and a combining mark, which an index of
  // single code points cannot hold: the letter goes out first.
  switch (pointer) {
    case 1133:
    case 1135:
      appendUtf8(out, 0x00CA);
      return pointer == 1133 ? 0x0304 : 0x030C;
    case 1164:
    case 1166:
      appendUtf8(out, 0x00EA);
      return pointer == 1164 ? 0x0304 : 0x030C;
    default:
      return indexCodePoint(detail::kBig5, detail::kBig5Size, pointer);
  }
}

// EUC-KR decoder (section 13.1.1).
char32_t eucKrCodePoint(unsigned lead, unsigned trail, std::string& /*out*/) {
  if (!inRange(trail, 0x41, 0xFE)) return 0;
  return indexCodePoint(detail::kEucKr, detail::kEucKrSize,
                        (lead - 0x81) * 190 + (trail - 0x41));
}

// EUC-JP decoder (section 12.1.1).
void decodeEucJp(std::string_view input, std::string& out) {
  Bytes in(input);
  while (!in.done()) {
    unsigned lead = in.take();
    if (isAscii(lead)) {
      out.push_back(static_cast<char>(lead));
      continue;
    }
    if (!(lead == 0x8E || lead == 0x8F || inRange(lead, 0xA1, 0xFE)) ||
        in.done()) {
      appendUtf8(out, kReplacement);
      continue;
    }
    if (lead == 0x8E && inRange(in.peek(), 0xA1, 0xDF)) {
      appendUtf8(out, 0xFF61 - 0xA1 + in.take());
      continue;
    }
    bool jis0212 = false;
    if (lead == 0x8F && inRange(in.peek(), 0xA1, 0xFE)) {
      jis0212 = true;
      lead = in.take();
      if (in.done()) {
        appendUtf8(out, kReplacement);
        continue;
      }
    }
    const unsigned trail = in.peek();
    char32_t cp = 0;
    if (inRange(lead, 0xA1, 0xFE) && inRange(trail, 0xA1, 0xFE)) {
      const size_t pointer = (lead - 0xA1) * 94 + trail - 0xA1;
      cp =
          jis0212
              ? indexCodePoint(detail::kJis0212, detail::kJis0212Size, pointer)
              : indexCodePoint(detail::kJis0208, detail::kJis0208Size, pointer);
    }
    finishPair(in, cp, out);
  }
}

// ISO-2022-JP decoder (section 12.2.1), a state machine over the escape
// sequences that switch between ASCII, JIS X 0201 Roman and katakana, and
// JIS X 0208.
void decodeIso2022Jp(std::string_view input, std::string& out) {
  enum class State : uint8_t {
    Ascii,
    Roman,
    Katakana,
    LeadByte,
    TrailByte,
    EscapeStart,
    Escape,
  };
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  State state = State::Ascii;
  State outputState = State::Ascii;
  unsigned lead = 0;
  bool output = false;
  size_t pos = 0;
  auto error = [&] { appendUtf8(out, kReplacement); };
  for (;;) {
    const bool end = pos == n;
    const unsigned b = end ? 0 : p[pos++];
    switch (state) {
      case State::Ascii:
      case State::Roman:
      case State::Katakana:
      case State::LeadByte:
        if (end) return;
        if (b == 0x1B) {
          state = State::EscapeStart;
          break;
        }
        output = false;
        if (state == State::Ascii) {
          if (b > 0x7F || b == 0x0E || b == 0x0F) {
            error();
          } else {
            out.push_back(static_cast<char>(b));
          }
        } else if (state == State::Roman) {
          if (b > 0x7F || b == 0x0E || b == 0x0F) {
            error();
          } else {
            appendUtf8(out, b == 0x5C ? 0xA5 : b == 0x7E ? 0x203E : b);
          }
        } else if (state == State::Katakana) {
          if (inRange(b, 0x21, 0x5F)) {
            appendUtf8(out, 0xFF61 - 0x21 + b);
          } else {
            error();
          }
        } else if (inRange(b, 0x21, 0x7E)) {
          lead = b;
          state = State::TrailByte;
        } else {
          error();
        }
        break;
      case State::TrailByte:
        if (!end && b == 0x1B) {
          state = State::EscapeStart;
          error();
          break;
        }
        state = State::LeadByte;
        if (!end && inRange(b, 0x21, 0x7E)) {
          const char32_t cp =
              indexCodePoint(detail::kJis0208, detail::kJis0208Size,
                             (lead - 0x21) * 94 + b - 0x21);
          if (cp != 0) {
            appendUtf8(out, cp);
            break;
          }
        }
        error();
        break;
      case State::EscapeStart:
        if (!end && (b == 0x24 || b == 0x28)) {
          lead = b;
          state = State::Escape;
          break;
        }
        if (!end) --pos;
        output = false;
        state = outputState;
        error();
        break;
      case State::Escape: {
        const unsigned escapeLead = lead;
        lead = 0;
        std::optional<State> next;
        if (!end && escapeLead == 0x28) {
          if (b == 0x42) next = State::Ascii;
          if (b == 0x4A) next = State::Roman;
          if (b == 0x49) next = State::Katakana;
        } else if (!end && escapeLead == 0x24 && (b == 0x40 || b == 0x42)) {
          next = State::LeadByte;
        }
        if (next) {
          state = outputState = *next;
          // Two switches with nothing between them are an error.
          const bool hadOutput = output;
          output = true;
          if (hadOutput) error();
          break;
        }
        pos -= end ? 1 : 2;
        output = false;
        state = outputState;
        error();
        break;
      }
    }
  }
}

// Shift_JIS decoder (section 12.3.1).
void decodeShiftJis(std::string_view input, std::string& out) {
  Bytes in(input);
  while (!in.done()) {
    const unsigned lead = in.take();
    if (lead <= 0x80) {
      appendUtf8(out, lead);
      continue;
    }
    if (inRange(lead, 0xA1, 0xDF)) {
      appendUtf8(out, 0xFF61 - 0xA1 + lead);
      continue;
    }
    if (!(inRange(lead, 0x81, 0x9F) || inRange(lead, 0xE0, 0xFC)) ||
        in.done()) {
      appendUtf8(out, kReplacement);
      continue;
    }
    const unsigned trail = in.peek();
    const unsigned offset = trail < 0x7F ? 0x40 : 0x41;
    const unsigned leadOffset = lead < 0xA0 ? 0x81 : 0xC1;
    char32_t cp = 0;
    if (inRange(trail, 0x40, 0x7E) || inRange(trail, 0x80, 0xFC)) {
      const size_t pointer = (lead - leadOffset) * 188 + trail - offset;
      // Windows' end-user-defined characters, mapped to the Private Use Area.
      if (inRange(static_cast<unsigned>(pointer), 8836, 10715)) {
        cp = static_cast<char32_t>(0xE000 - 8836 + pointer);
      } else {
        cp = indexCodePoint(detail::kJis0208, detail::kJis0208Size, pointer);
      }
    }
    finishPair(in, cp, out);
  }
}

bool isAsciiWhiteSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

constexpr std::array<std::string_view, 40> kNames = {
    "UTF-8",          "IBM866",       "ISO-8859-2",   "ISO-8859-3",
    "ISO-8859-4",     "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",
    "ISO-8859-8",     "ISO-8859-8-I", "ISO-8859-10",  "ISO-8859-13",
    "ISO-8859-14",    "ISO-8859-15",  "ISO-8859-16",  "KOI8-R",
    "KOI8-U",         "macintosh",    "windows-874",  "windows-1250",
    "windows-1251",   "windows-1252", "windows-1253", "windows-1254",
    "windows-1255",   "windows-1256", "windows-1257", "windows-1258",
    "x-mac-cyrillic", "GBK",          "gb18030",      "Big5",
    "EUC-JP",         "ISO-2022-JP",  "Shift_JIS",    "EUC-KR",
    "replacement",    "UTF-16BE",     "UTF-16LE",     "x-user-defined",
};

}  // namespace

std::optional<Encoding> encodingForLabel(std::string_view label) {
  while (!label.empty() && isAsciiWhiteSpace(label.front())) {
    label.remove_prefix(1);
  }
  while (!label.empty() && isAsciiWhiteSpace(label.back())) {
    label.remove_suffix(1);
  }
  // The longest label has 19 characters.
  std::array<char, 24> lower{};
  if (label.empty() || label.size() > lower.size()) return std::nullopt;
  for (size_t i = 0; i < label.size(); ++i) {
    const char c = label[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view key(lower.data(), label.size());
  const detail::Label* begin = detail::kLabels;
  const detail::Label* end = begin + detail::kLabelCount;
  const auto* found = std::lower_bound(
      begin, end, key,
      [](const detail::Label& l, std::string_view k) { return l.name < k; });
  if (found == end || found->name != key) return std::nullopt;
  return found->encoding;
}

std::string_view encodingName(Encoding encoding) {
  return kNames[static_cast<size_t>(encoding)];
}

void decode(Encoding encoding, std::string_view bytes, std::string& out) {
  switch (encoding) {
    case Encoding::Utf8:
      return decodeUtf8(bytes, out);
    case Encoding::Gbk:
    case Encoding::Gb18030:
      return decodeGb18030(bytes, out);
    case Encoding::Big5:
      return decodeLeadTrail(bytes, out, big5CodePoint);
    case Encoding::EucJp:
      return decodeEucJp(bytes, out);
    case Encoding::Iso2022Jp:
      return decodeIso2022Jp(bytes, out);
    case Encoding::ShiftJis:
      return decodeShiftJis(bytes, out);
    case Encoding::EucKr:
      return decodeLeadTrail(bytes, out, eucKrCodePoint);
    case Encoding::Replacement:
      // One error for the whole input, then nothing: the encodings behind
      // these labels are not decoded at all (section 14.1).
      if (!bytes.empty()) appendUtf8(out, kReplacement);
      return;
    case Encoding::Utf16Be:
      return decodeUtf16(bytes, true, out);
    case Encoding::Utf16Le:
      return decodeUtf16(bytes, false, out);
    case Encoding::XUserDefined:
      for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        appendUtf8(out, isAscii(b) ? char32_t{b} : 0xF780 + b - 0x80);
      }
      return;
    default: {
      const auto row =
          static_cast<size_t>(encoding) - static_cast<size_t>(Encoding::Ibm866);
      return decodeSingleByte(detail::kSingleByte[row], bytes, out);
    }
  }
}

namespace {

// Where ISO-2022-JP bytes stand against the decoder's initial state (ASCII,
// output state ASCII, no escape just read): Initial, or on the way back to
// it through ESC ( B, or elsewhere (another escape, or a set other than
// ASCII). An ESC always starts an escape sequence whatever the decoder's
// state, so ESC ( B followed by any byte but ESC is back in the initial
// state; from there every byte but ESC stays in it.
enum Iso2022JpCut : uint8_t {
  kInitial,
  kEscape,
  kEscapeParen,
  kAsciiSet,
  kAway
};

uint8_t nextIso2022JpCut(uint8_t at, unsigned b) {
  if (b == 0x1B) return kEscape;
  switch (at) {
    case kInitial:
    case kAsciiSet:
      return kInitial;
    case kEscape:
      return b == 0x28 ? kEscapeParen : kAway;
    case kEscapeParen:
      return b == 0x42 ? kAsciiSet : kAway;
    default:
      return kAway;
  }
}

}  // namespace

size_t Decoder::completePrefix(std::string_view input, size_t fresh) {
  const auto* p = reinterpret_cast<const unsigned char*>(input.data());
  const size_t n = input.size();
  // The last byte at or after `fresh` for which `safe` holds, plus one, or
  // 0: the decoders below are in their initial state after such a byte.
  auto afterLast = [&](auto safe) -> size_t {
    for (size_t i = n; i > fresh; --i) {
      if (safe(p[i - 1])) return i;
    }
    return 0;
  };
  switch (encoding_) {
    case Encoding::Utf8: {
      // A byte that cannot continue a sequence starts a fresh one: an
      // unfinished sequence before it is one U+FFFD either way. A sequence
      // has at most four bytes, so one started earlier is done.
      for (size_t i = n; i > 0 && i + 3 > n; --i) {
        if (p[i - 1] >= 0xC0) return i - 1;
      }
      return n;
    }
    case Encoding::Utf16Be:
    case Encoding::Utf16Le: {
      size_t cut = n & ~size_t{1};
      if (cut >= 2) {
        const unsigned high =
            encoding_ == Encoding::Utf16Be ? p[cut - 2] : p[cut - 1];
        if (inRange(high, 0xD8, 0xDB)) cut -= 2;  // a lead surrogate
      }
      return cut;
    }
    case Encoding::Gbk:
    case Encoding::Gb18030:
      // An ASCII digit may be the second or fourth byte of a four-byte
      // sequence; any other ASCII byte ends whatever came before it.
      return afterLast(
          [](unsigned b) { return isAscii(b) && !inRange(b, 0x30, 0x39); });
    case Encoding::Big5:
    case Encoding::EucJp:
    case Encoding::ShiftJis:
    case Encoding::EucKr:
      // An ASCII byte is a trail byte or read on its own, never a lead.
      return afterLast([](unsigned b) { return isAscii(b); });
    case Encoding::Iso2022Jp: {
      size_t cut = 0;
      for (size_t i = fresh; i < n; ++i) {
        escape_ = nextIso2022JpCut(escape_, p[i]);
        if (escape_ == kInitial) cut = i + 1;
      }
      return cut;
    }
    default:
      // One byte is one character.
      return n;
  }
}

void Decoder::decode(std::string_view bytes, bool last, std::string& out) {
  if (encoding_ == Encoding::Replacement) {
    if (!replaced_ && !bytes.empty()) {
      appendUtf8(out, kReplacement);
      replaced_ = true;
    }
    return;
  }
  std::string_view input = bytes;
  const size_t fresh = pending_.size();
  if (!pending_.empty()) {
    pending_.append(bytes);
    input = pending_;
  }
  const size_t cut = last ? input.size() : completePrefix(input, fresh);
  platform::encoding::decode(encoding_, input.substr(0, cut), out);
  if (pending_.empty()) {
    pending_.assign(input.substr(cut));
  } else {
    pending_.erase(0, cut);
  }
}

}  // namespace platform::encoding
