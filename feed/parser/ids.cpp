// SipHash-2-4 (128-bit output) identifiers and random version 4 UUIDs.
#include "feed/parser/ids.h"

#if defined(_WIN32)
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>  // BCryptGenRandom
#elif defined(__linux__)
#include <sys/random.h>  // getrandom
#else
#include <unistd.h>  // getentropy (macOS, the BSDs, WASI)
#endif

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>

namespace feed::parser {
namespace {

// Fixed keys make a derived id depend on its input alone, so the same link and title give the same
// id in every run. Changing either key changes the ids derived from then on.
constexpr uint64_t kIdKey0 = 0x1b3f96a2c4e05d87ULL;
constexpr uint64_t kIdKey1 = 0x6e21d3b8f07b5e36ULL;

constexpr uint64_t rotl(uint64_t x, int b) {
  return (x << b) | (x >> (64 - b));
}

// Digits come out lowest first, so they are buffered and then pushed in reverse. There is no zero
// padding: 0x1a gives "1a", and the do-while makes 0 give "0". Sixteen slots hold the longest
// 64-bit value.
void appendHex(std::string& out, uint64_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buf[16];
  int n = 0;
  do {
    buf[n++] = kDigits[v & 0xf];
    v >>= 4;
  } while (v != 0);
  while (n > 0) out.push_back(buf[--n]);
}

// splitmix64, for the fallback when getrandom fails.
uint64_t splitmix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

void randomBytes(unsigned char (&bytes)[16]) {
  size_t filled = 0;
#if defined(_WIN32)
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes,
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0) {
    filled = sizeof bytes;
  }
#elif defined(__linux__)
  while (filled < sizeof bytes) {
    // getrandom may return fewer bytes than asked for, so the loop requests the rest. On an error
    // it stops, and the fallback below overwrites all 16 bytes, including those already filled.
    ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n <= 0) break;
    filled += static_cast<size_t>(n);
  }
#else
  // Under WASI, the host's random_get (crypto.getRandomValues in a page).
  if (getentropy(bytes, sizeof bytes) == 0) filled = sizeof bytes;
#endif
  if (filled == sizeof bytes) return;
  // The kernel's source failed (very old kernel, seccomp). Identifiers need
  // to be unique, not secret: mix the clock, an address and a counter.
  static std::atomic<uint64_t> counter{0};
  uint64_t state = static_cast<uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  state ^= reinterpret_cast<uintptr_t>(&bytes);
  // The counter keeps calls apart when they see the same clock tick and the same stack address.
  // Relaxed order is enough because only the uniqueness of each fetched value matters.
  state ^= counter.fetch_add(1, std::memory_order_relaxed) << 32;
  uint64_t a = splitmix(state);
  uint64_t b = splitmix(state);
  std::memcpy(bytes, &a, 8);
  std::memcpy(bytes + 8, &b, 8);
}

std::string randomUuid() {
  unsigned char b[16];
  randomBytes(b);
  // Only the high four bits are replaced, so 0xff becomes 0x4f.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
  // Only the top two bits are replaced, so 0xff becomes 0xbf and the first digit is 8, 9, a or b.
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters in
    // all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
    out.push_back(kDigits[b[i] >> 4]);
    out.push_back(kDigits[b[i] & 0xf]);
  }
  return out;
}

}  // namespace

SipHash128::SipHash128(uint64_t k0, uint64_t k1)
    : v0_(0x736f6d6570736575ULL ^ k0),
      v1_(0x646f72616e646f6dULL ^ k1 ^ 0xee),  // 128-bit output mode
      v2_(0x6c7967656e657261ULL ^ k0),
      v3_(0x7465646279746573ULL ^ k1) {}

void SipHash128::rounds(int n) {
  for (int i = 0; i < n; ++i) {
    v0_ += v1_;
    v1_ = rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = rotl(v0_, 32);
    v2_ += v3_;
    v3_ = rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = rotl(v2_, 32);
  }
}

void SipHash128::compress(uint64_t m) {
  v3_ ^= m;
  rounds(2);
  v0_ ^= m;
}

// Input may arrive in pieces of any size, and the split does not affect the hash. length_ & 7 is
// the number of bytes waiting in tail_; with 3 waiting, the next byte is shifted left by 24.
void SipHash128::update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  const auto addByte = [this](unsigned char c) {
    tail_ |= static_cast<uint64_t>(c) << (8 * (length_ & 7));
    ++length_;
    if ((length_ & 7) == 0) {
      compress(tail_);
      tail_ = 0;
    }
  };
  // Complete a word left partly filled by the last call, then take whole
  // words (little-endian, as SipHash reads them), then keep the rest.
  for (; i < n && (length_ & 7) != 0; ++i) addByte(p[i]);
  // Whole words can bypass tail_ because it is empty here, unless the input has already run out,
  // in which case this loop does not run.
  for (; i + 8 <= n; i += 8) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&word, p + i, 8);
    } else {
      for (size_t k = 8; k > 0; --k) word = word << 8 | p[i + k - 1];
    }
    compress(word);
    length_ += 8;
  }
  for (; i < n; ++i) addByte(p[i]);
}

// The last word holds the length modulo 256 in its top byte and up to 7 leftover bytes below it;
// after 11 bytes that is 0x0b above three tail bytes. The state is altered, so call this once,
// after the last update.
std::array<uint64_t, 2> SipHash128::finish() {
  uint64_t b = (length_ << 56) | tail_;
  v3_ ^= b;
  rounds(2);
  v0_ ^= b;
  v2_ ^= 0xee;
  rounds(4);
  uint64_t h1 = v0_ ^ v1_ ^ v2_ ^ v3_;
  v1_ ^= 0xdd;
  rounds(4);
  uint64_t h2 = v0_ ^ v1_ ^ v2_ ^ v3_;
  return {h1, h2};
}

std::string generateId(const std::vector<model::Link>& links,
                       const model::Boxed<model::Text>& title,
                       const std::optional<std::string_view>& source) {
  // Without a link, both source and title are needed to derive an id; otherwise it is random and
  // differs on each call.
  if (links.empty() && !(source && title)) return randomUuid();
  SipHash128 hash(kIdKey0, kIdKey1);
  // The first link takes precedence over the source. Dereferencing source is valid because the
  // check above has ensured it is set when links is empty.
  hash.update(links.empty() ? *source : std::string_view(links.front().href));
  if (title) hash.update(title->content);
  auto [h1, h2] = hash.finish();
  std::string out;
  out.reserve(32);
  appendHex(out, h1);
  appendHex(out, h2);
  return out;
}

}  // namespace feed::parser
