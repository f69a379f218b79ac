// UTS #46 processing for URL hosts: mapping, NFC, label checks (RFC 5892
// CONTEXTJ, RFC 5893 Bidi rule) and RFC 3492 Punycode.
#include "platform/url/idna.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/url/idna_tables.h"

namespace platform::url::idna {
namespace {

namespace t = tables;

// Converts Unicode domain names to ASCII and codes labels to and from Punycode. toAscii maps each
// code point, normalises the whole string and splits it at '.', decoding and validating label by
// label. A second pass over the joined Unicode labels applies the Bidi rule and writes the output,
// because one right-to-left label subjects all labels to that rule. Character properties come from
// binary searches in sorted tables, and nothing is kept between calls.
uint8_t runValue(const uint32_t* runs, size_t size, char32_t cp) {
  // A run packs its first code point above an 8-bit value. Filling the low byte makes the key
  // reach any run starting at cp itself: 0x300 gives 0x300FF.
  const uint32_t key = (static_cast<uint32_t>(cp) << 8) | 0xFFu;
  const uint32_t* it = std::upper_bound(runs, runs + size, key);
  // The run before the bound covers cp, so the table needs a run starting at or below every code
  // point looked up.
  return static_cast<uint8_t>(*(it - 1) & 0xFFu);
}

uint8_t combiningClass(char32_t cp) {
  if (cp < 0x300) return 0;
  return runValue(t::kCombiningClassRuns, t::kCombiningClassRunsSize, cp);
}

// The table's bytes are compared directly with these enumerators, so their order must match the
// generated data. kOther passes no check in bidiOk.
enum Bidi : uint8_t {
  kOther = 0,
  kL,
  kR,
  kAL,
  kAN,
  kEN,
  kES,
  kCS,
  kET,
  kON,
  kBN,
  kNSM,
};
uint8_t bidiClass(char32_t cp) {
  return runValue(t::kBidiClassRuns, t::kBidiClassRunsSize, cp);
}
// Numbered as in the joining table. joinersOk looks straight through kJoinT characters.
enum Joining : uint8_t { kJoinU = 0, kJoinL, kJoinD, kJoinR, kJoinT };
uint8_t joiningType(char32_t cp) {
  return runValue(t::kJoiningTypeRuns, t::kJoiningTypeRunsSize, cp);
}
bool isMark(char32_t cp) {
  return cp >= 0x300 && runValue(t::kMarkRuns, t::kMarkRunsSize, cp) != 0;
}

// Finds the range holding cp in one array and reads its value at the same index in a parallel one.
// The low three bits are the status; for mapped ranges, bits 3 to 7 give a length and the rest a
// code point or an offset.
uint32_t mappingValue(char32_t cp) {
  const uint32_t* starts = t::kMappingStarts;
  const uint32_t* it = std::upper_bound(starts, starts + t::kMappingStartsSize,
                                        static_cast<uint32_t>(cp));
  return t::kMappingValues[it - 1 - starts];
}
uint8_t statusOf(uint32_t value) { return static_cast<uint8_t>(value & 7u); }

// ---- NFC (UAX #15)
// -----------------------------------------------------------

constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161,
                   kTBase = 0x11A7;
// kTCount includes the case of no trailing consonant, which is why kTBase lies one below the first
// real one.
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

// Appends the decomposition in a single step without recursing, so table entries must already be
// fully expanded.
void decompose(char32_t cp, std::u32string& out) {
  if (cp >= kSBase && cp < kSBase + kSCount) {
    char32_t s = cp - kSBase;
    out += kLBase + s / kNCount;
    out += kVBase + (s % kNCount) / kTCount;
    // U+AC01 has s = 1 and yields U+1100, U+1161, U+11A8; U+AC00 has remainder 0 and yields only
    // the first two.
    if (s % kTCount != 0) out += kTBase + s % kTCount;
    return;
  }
  if (cp >= 0xC0) {
    const t::Decomposition* begin = t::kDecompositions;
    const t::Decomposition* end = begin + t::kDecompositionsSize;
    const t::Decomposition* it = std::lower_bound(
        begin, end, cp,
        [](const t::Decomposition& d, char32_t c) { return d.codePoint < c; });
    if (it != end && it->codePoint == cp) {
      out.append(t::kDecompositionData + it->offset, it->length);
      return;
    }
  }
  out += cp;
}

// Returns the composite of the pair, or 0 if there is none; U+0000 is never a composite, so 0 is
// unambiguous.
char32_t compose(char32_t a, char32_t b) {
  if (a >= kLBase && a < kLBase + kLCount && b >= kVBase &&
      b < kVBase + kVCount) {
    return kSBase + ((a - kLBase) * kVCount + (b - kVBase)) * kTCount;
  }
  // Remainder 0 means the syllable has no trailing consonant yet, so U+AC00 with U+11A8 gives
  // U+AC01, which cannot take another.
  if (a >= kSBase && a < kSBase + kSCount && (a - kSBase) % kTCount == 0 &&
      b > kTBase && b < kTBase + kTCount) {
    return a + (b - kTBase);
  }
  const t::Composition* begin = t::kCompositions;
  const t::Composition* end = begin + t::kCompositionsSize;
  const t::Composition* it = std::lower_bound(
      begin, end, std::pair<char32_t, char32_t>(a, b),
      [](const t::Composition& c, const std::pair<char32_t, char32_t>& k) {
        // The table must be sorted by first, then second, to match this order.
        return c.first < k.first || (c.first == k.first && c.second < k.second);
      });
  if (it != end && it->first == a && it->second == b) return it->composite;
  return 0;
}

std::u32string toNfc(std::u32string_view text) {
  std::u32string d;
  d.reserve(text.size());
  for (char32_t cp : text) decompose(cp, d);
  // Canonical ordering: stable sort of each run of non-starters by class
  // (a sort, not insertion, so that long runs of marks stay n log n).
  for (size_t i = 0; i < d.size();) {
    if (combiningClass(d[i]) == 0) {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < d.size() && combiningClass(d[j]) != 0) ++j;
    if (j - i > 1) {
      // Stability matters: marks of equal class interact, so their relative order carries meaning
      // and must survive.
      std::stable_sort(d.begin() + static_cast<std::ptrdiff_t>(i),
                       d.begin() + static_cast<std::ptrdiff_t>(j),
                       [](char32_t a, char32_t b) {
                         return combiningClass(a) < combiningClass(b);
                       });
    }
    i = j;
  }
  std::u32string out;
  out.reserve(d.size());
  // Index in `out` of the character that later ones may combine with; npos while the text has only
  // begun with marks.
  size_t starter = std::u32string::npos;
  uint8_t lastClass = 0;
  for (char32_t cp : d) {
    uint8_t c = combiningClass(cp);
    if (starter != std::u32string::npos) {
      // Not blocked: next to the starter, or every character between has a
      // lower non-zero class (those are all non-starters here).
      bool adjacent = out.size() == starter + 1;
      // Adjacency is tested separately because two neighbouring starters both have class 0 and
      // would fail the comparison, yet may compose, as Hangul does.
      if (adjacent || lastClass < c) {
        char32_t composite = compose(out[starter], cp);
        if (composite != 0) {
          out[starter] = composite;
          // The absorbed character leaves no trace in `out`, so lastClass stays that of the last
          // one kept. U+0061 U+0323 U+0302 thus becomes U+1EA1, then U+1EAD.
          continue;
        }
      }
    }
    if (c == 0) starter = out.size();
    lastClass = c;
    out += cp;
  }
  return out;
}

// ---- Label checks
// ------------------------------------------------------------

bool isAscii(std::u32string_view s) {
  // Empty text counts as ASCII, so toAscii writes an empty label as nothing instead of giving it a
  // prefix.
  for (char32_t c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

// RFC 5892 appendix A.1 and A.2 (CONTEXTJ) for every ZWNJ and ZWJ.
bool joinersOk(std::u32string_view label) {
  for (size_t i = 0; i < label.size(); ++i) {
    char32_t cp = label[i];
    if (cp != 0x200C && cp != 0x200D) continue;
    if (i > 0 && combiningClass(label[i - 1]) == 9) continue;  // Virama
    // ZWJ is allowed only after a virama; ZWNJ gets a second chance through the joining types
    // around it.
    if (cp == 0x200D) return false;
    size_t k = i;
    bool left = false;
    // Walks left over transparent characters to the first one that decides. Reaching the label's
    // start leaves `left` false.
    while (k > 0) {
      uint8_t j = joiningType(label[--k]);
      if (j == kJoinT) continue;
      left = j == kJoinL || j == kJoinD;
      break;
    }
    bool right = false;
    for (k = i + 1; k < label.size(); ++k) {
      uint8_t j = joiningType(label[k]);
      if (j == kJoinT) continue;
      right = j == kJoinR || j == kJoinD;
      break;
    }
    if (!left || !right) return false;
  }
  return true;
}

// The six conditions of RFC 5893 section 2.
bool bidiOk(std::u32string_view label) {
  if (label.empty()) return true;
  uint8_t first = bidiClass(label[0]);
  // Trailing nonspacing marks don't count as the label's end, so the end class comes from the
  // character before them.
  size_t last = label.size();
  while (last > 0 && bidiClass(label[last - 1]) == kNSM) --last;
  if (last == 0) return false;
  uint8_t end = bidiClass(label[last - 1]);
  if (first == kR || first == kAL) {
    bool hasEn = false, hasAn = false;
    for (char32_t cp : label) {
      switch (bidiClass(cp)) {
        case kEN:
          hasEn = true;
          break;
        case kAN:
          hasAn = true;
          break;
        case kR:
        case kAL:
        case kES:
        case kCS:
        case kET:
        case kON:
        case kBN:
        case kNSM:
          break;
        default:
          return false;
      }
    }
    // European and Arabic digits may each appear in a right-to-left label, but not together.
    if (hasEn && hasAn) return false;
    return end == kR || end == kAL || end == kEN || end == kAN;
  }
  if (first == kL) {
    for (char32_t cp : label) {
      switch (bidiClass(cp)) {
        case kL:
        case kEN:
        case kES:
        case kCS:
        case kET:
        case kON:
        case kBN:
        case kNSM:
          break;
        default:
          return false;
      }
    }
    return end == kL || end == kEN;
  }
  // In a Bidi domain a label must start with L, R or AL, so one starting with a digit fails even
  // if it is pure ASCII.
  return false;
}

// UTS #46 section 4.1 validity criteria, except the Bidi rule, which needs
// the whole domain name.
bool labelValid(std::u32string_view label, bool checkNfc) {
  // checkNfc is false for labels cut from already normalised text and true for decoded ones, which
  // normalisation has not seen.
  if (label.empty()) return true;
  if (checkNfc && toNfc(label) != label) return false;
  // toAscii sends "xn--" labels to the decoder first, so this catches a decoded label that itself
  // begins with the prefix.
  if (label.size() >= 4 && label.substr(0, 4) == U"xn--") return false;
  if (isMark(label[0])) return false;
  for (char32_t cp : label) {
    if (cp == '.') return false;
    // Disallowed code points, which the mapping step lets through, stop here, as do decoded ones
    // that mapping would have changed or dropped.
    if (statusOf(mappingValue(cp)) != t::kValid) return false;
  }
  return joinersOk(label);
}

// ---- Punycode (RFC 3492 section 5)
// -------------------------------------------

// Punycode coding is quadratic in the label length (RFC 3492 inserts code
// points one by one), so labels beyond this many code points fail instead of
// costing seconds. DNS labels hold at most 63 octets; no real host is near.
constexpr size_t kMaxPunycodeLabel = 4096;

constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700,
                   kInitialBias = 72, kInitialN = 128;

// Computes the next bias from the size of the last delta. For delta 1000 and 5 points, not first:
// 500 + 100 = 600 exceeds 455, so it becomes 17 with k = 36, and the result is 36 + 612 / 55 = 47.
uint32_t adapt(uint32_t delta, uint32_t numPoints, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta / 2;
  delta += delta / numPoints;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

char encodeDigit(uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

// Accepts both letter cases, while encodeDigit writes only lower case; -1 marks a byte that is no
// digit.
int decodeDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0' + 26;
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= 'A' && c <= 'Z') return c - 'A';
  return -1;
}

}  // namespace

bool punycodeDecode(std::string_view label, std::u32string& out) {
  out.clear();
  if (label.size() > kMaxPunycodeLabel) return false;
  // The last '-' is the delimiter, since '-' is not a digit but may occur among the literal
  // characters before it.
  size_t delimiter = label.rfind('-');
  size_t pos = 0;
  if (delimiter != std::string_view::npos) {
    for (size_t k = 0; k < delimiter; ++k) {
      if (static_cast<uint8_t>(label[k]) >= 0x80) return false;
      out += static_cast<char32_t>(label[k]);
    }
    pos = delimiter + 1;
  }
  uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  constexpr uint32_t kMax = 0xFFFFFFFFu;
  while (pos < label.size()) {
    // `i` carries position and code point together, and continues from the previous insertion
    // instead of restarting.
    uint32_t oldI = i, w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (pos >= label.size()) return false;
      int digit = decodeDigit(label[pos++]);
      if (digit < 0) return false;
      uint32_t d = static_cast<uint32_t>(digit);
      // Tested before multiplying, as unsigned arithmetic would wrap silently.
      if (d > (kMax - i) / w) return false;
      i += d * w;
      uint32_t th = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      // A digit below the threshold ends the number. With the initial bias 72 the thresholds are
      // 1, 1, then 26.
      if (d < th) break;
      if (w > kMax / (kBase - th)) return false;
      w *= kBase - th;
    }
    uint32_t count = static_cast<uint32_t>(out.size()) + 1;
    // The `++i` below keeps i above 0 after an insertion, so oldI == 0 singles out the first one.
    bias = adapt(i - oldI, count, oldI == 0);
    if (i / count > kMax - n) return false;
    // The quotient advances the code point and the remainder is the insertion index. "bcher-kva"
    // gives i = 10 + 21 * 35 = 745 and count 6, so n = 128 + 124 = 252 goes in at index 1:
    // "bücher".
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF) || n < 0x80) return false;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i),
               static_cast<char32_t>(n));
    ++i;
  }
  return true;
}

// Appends as it goes, so a failure can leave partial text in `out`.
bool punycodeEncode(std::u32string_view label, std::string& out) {
  if (label.size() > kMaxPunycodeLabel) return false;
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  uint32_t basic = 0;
  for (char32_t cp : label) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
      ++basic;
    }
  }
  uint32_t handled = basic;
  if (basic > 0) out += '-';
  const uint32_t total = static_cast<uint32_t>(label.size());
  while (handled < total) {
    // Finds the smallest code point not yet written; handled < total guarantees that one exists.
    uint32_t m = 0xFFFFFFFFu;
    for (char32_t cp : label) {
      if (cp >= n && cp < m) m = cp;
    }
    if (m - n > (0xFFFFFFFFu - delta) / (handled + 1)) return false;
    // Each code point value skipped stands for handled + 1 possible insertion positions.
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t cp : label) {
      if (cp < n) {
        // Wrapping to 0 means the count overflowed.
        if (++delta == 0) return false;
      }
      if (cp == n) {
        uint32_t q = delta;
        for (uint32_t k = kBase;; k += kBase) {
          uint32_t th = k <= bias           ? kTMin
                        : k >= bias + kTMax ? kTMax
                                            : k - bias;
          if (q < th) break;
          out += encodeDigit(th + (q - th) % (kBase - th));
          q = (q - th) / (kBase - th);
        }
        out += encodeDigit(q);
        bias = adapt(delta, handled + 1, handled == basic);
        delta = 0;
        ++handled;
      }
    }
    // Accounts for the position after the last character before moving on to the next code point
    // value.
    ++delta;
    ++n;
  }
  return true;
}

bool toAscii(std::u32string_view domain, std::string& out, bool checkBidi) {
  // Processing step 1: map.
  std::u32string mapped;
  mapped.reserve(domain.size());
  for (char32_t cp : domain) {
    uint32_t value = mappingValue(cp);
    switch (statusOf(value)) {
      case t::kIgnored:
        break;
      case t::kMapped: {
        uint32_t length = (value >> 3) & 31u;
        if (length == 1) {
          // A single-code-point mapping is stored in the value itself; longer ones are slices of
          // kMappingData.
          mapped += static_cast<char32_t>(value >> 8);
        } else {
          mapped.append(t::kMappingData + (value >> 8), length);
        }
        break;
      }
      default:  // valid, deviation, disallowed: checked in step 4
        mapped += cp;
        break;
    }
  }
  // Step 2: normalise; step 3: break into labels.
  std::u32string normalized = toNfc(mapped);
  std::u32string_view rest = normalized;
  std::u32string labels;  // the converted labels, joined by '.'
  labels.reserve(normalized.size());
  std::u32string decoded;
  std::string ascii;
  for (;;) {
    size_t dot = rest.find(U'.');
    std::u32string_view label = rest.substr(0, dot);
    // Step 4: convert and validate.
    if (label.size() >= 4 && label.substr(0, 4) == U"xn--") {
      // Must precede the narrowing to char below, which would discard the high bits of a non-ASCII
      // code point.
      if (!isAscii(label)) return false;
      ascii.clear();
      for (char32_t cp : label.substr(4)) ascii += static_cast<char>(cp);
      if (!punycodeDecode(ascii, decoded)) return false;
      // A prefixed label must really need Punycode: "xn--abc-" decodes to plain "abc" and is
      // refused.
      if (decoded.empty() || isAscii(decoded)) return false;
      if (!labelValid(decoded, true)) return false;
      // Keeps the Unicode form, so the Bidi pass sees the real characters; the label is encoded
      // again on output.
      labels += decoded;
    } else {
      if (!labelValid(label, false)) return false;
      labels += label;
    }
    if (dot == std::u32string_view::npos) break;
    labels += U'.';
    // After a final dot the rest is empty and forms one last empty label, so the dot survives in
    // the output.
    rest = rest.substr(dot + 1);
  }
  // CheckBidi applies to every label once any label holds R, AL or AN.
  bool bidiDomain = false;
  for (size_t i = 0; checkBidi && i < labels.size(); ++i) {
    char32_t cp = labels[i];
    // No code point below U+0590 has class R, AL or AN, which spares plain Latin text the table
    // search.
    if (cp < 0x590) continue;
    uint8_t b = bidiClass(cp);
    if (b == kR || b == kAL || b == kAN) {
      bidiDomain = true;
      break;
    }
  }
  std::u32string_view all = labels;
  for (;;) {
    size_t dot = all.find(U'.');
    std::u32string_view label = all.substr(0, dot);
    if (bidiDomain && !bidiOk(label)) return false;
    if (isAscii(label)) {
      for (char32_t cp : label) out += static_cast<char>(cp);
    } else {
      out += "xn--";
      if (!punycodeEncode(label, out)) return false;
    }
    if (dot == std::u32string_view::npos) break;
    out += '.';
    all = all.substr(dot + 1);
  }
  return true;
}

}  // namespace platform::url::idna
