// Fuzzes the JSON reader twice per input: as a JSON Feed and into a record
// of every value kind. Invariants: no crash, a JSON error always names a
// position that lies inside the input, a record read and written back reads
// back the same, a version error never carries an accepted version, and a
// read feed is a JSON feed without ids, and input that is well-formed
// UTF-8 reads the same when the reader is told so.
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/parser/json/json_feed_reader.h"
#include "platform/json/json_reader.h"
#include "platform/unicode/unicode.h"

namespace {

struct Any {
  std::optional<bool> b;
  std::optional<uint64_t> u;
  std::optional<int64_t> i;
  std::optional<double> f;
  std::string s;
  std::optional<std::vector<std::string>> list;
  std::optional<std::vector<Any>> children;
};

}  // namespace

template <>
struct platform::json::Schema<Any> {
  static constexpr std::string_view kName = "Any";
  static constexpr Field kFields[] = {
      optional<&Any::b>("b"),
      optional<&Any::u>("u"),
      optional<&Any::i>("i"),
      optional<&Any::f>("f"),
      required<&Any::s>("s"),
      optional<&Any::list>("list"),
      optional<&Any::children>("children"),
  };
};

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Line L exists and has at least C bytes before its line feed.
void checkPosition(std::string_view input, uint64_t line, uint64_t column) {
  check(line >= 1);
  size_t start = 0;
  for (uint64_t l = 1; l < line; ++l) {
    size_t feed = input.find('\n', start);
    check(feed != std::string_view::npos);
    start = feed + 1;
  }
  size_t end = input.find('\n', start);
  if (end == std::string_view::npos) end = input.size();
  check(column <= end - start);
}

// The message is "<reason> at line L column C" for the given L and C.
void checkMessage(const std::string& message, uint64_t line, uint64_t column) {
  std::string suffix =
      " at line " + std::to_string(line) + " column " + std::to_string(column);
  check(message.size() > suffix.size());
  check(message.compare(message.size() - suffix.size(), suffix.size(),
                        suffix) == 0);
}

void writeString(const std::string& text, std::string& out) {
  out += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Writes a read record back as JSON, every member present.
void write(const Any& any, std::string& out) {
  out += "{\"s\":";
  writeString(any.s, out);
  if (any.b) out += *any.b ? ",\"b\":true" : ",\"b\":false";
  if (any.u) out += ",\"u\":" + std::to_string(*any.u);
  if (any.i) out += ",\"i\":" + std::to_string(*any.i);
  if (any.f) {
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", *any.f);
    out += ",\"f\":";
    out += number;
  }
  if (any.list) {
    out += ",\"list\":[";
    for (size_t i = 0; i < any.list->size(); ++i) {
      if (i > 0) out += ',';
      writeString((*any.list)[i], out);
    }
    out += ']';
  }
  if (any.children) {
    out += ",\"children\":[";
    for (size_t i = 0; i < any.children->size(); ++i) {
      if (i > 0) out += ',';
      write((*any.children)[i], out);
    }
    out += ']';
  }
  out += '}';
}

bool closeEnough(double a, double b) {
  return a == b || std::fabs(a - b) <= 1e-12 * std::fabs(a);
}

bool same(const Any& a, const Any& b) {
  if (a.s != b.s || a.b != b.b || a.u != b.u || a.i != b.i ||
      a.list != b.list || a.f.has_value() != b.f.has_value() ||
      a.children.has_value() != b.children.has_value()) {
    return false;
  }
  if (a.f && !closeEnough(*a.f, *b.f)) return false;
  if (!a.children) return true;
  if (a.children->size() != b.children->size()) return false;
  for (size_t i = 0; i < a.children->size(); ++i) {
    if (!same((*a.children)[i], (*b.children)[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  auto any = platform::json::read<Any>(input);
  if (any.ok()) {
    // What was read, written back, reads back the same.
    std::string written;
    write(*any, written);
    auto again = platform::json::read<Any>(written);
    check(again.ok());
    check(same(*any, *again));
  } else {
    const platform::json::Error& error = any.error();
    checkPosition(input, error.line, error.column);
    checkMessage(error.message(), error.line, error.column);
  }
  if (platform::unicode::validUtf8Length(input) == input.size()) {
    Any trusted{};
    auto read = platform::json::readInto(input, platform::json::kTypeOf<Any>,
                                         &trusted, nullptr, nullptr,
                                         platform::json::Utf8::WellFormed);
    check(read.ok() == any.ok());
    if (any.ok()) {
      check(same(*any, trusted));
    } else {
      check(read.error().message() == any.error().message());
    }
  }

  auto feed = feed::parser::json::readJsonFeed(input);
  if (feed.ok()) {
    check(feed->feedType == feed::model::FeedType::JSON);
    check(feed->id.empty());
    return 0;
  }
  const feed::parser::FeedError& error = feed.error();
  if (error.kind() == feed::parser::FeedError::UnsupportedVersion) {
    check(error.detail().rfind("https://jsonfeed.org/version/1", 0) != 0);
    return 0;
  }
  check(error.kind() == feed::parser::FeedError::Json);
  // The same failure read again through the raw reader names the same
  // position; recover it from the message's suffix.
  const std::string& message = error.detail();
  size_t at = message.rfind(" at line ");
  check(at != std::string::npos);
  uint64_t line = 0;
  uint64_t column = 0;
  check(std::sscanf(message.c_str() + at,
                    " at line %" SCNu64 " column %" SCNu64, &line,
                    &column) == 2);
  checkPosition(input, line, column);
  checkMessage(message, line, column);
  return 0;
}
