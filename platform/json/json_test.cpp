// Tests of the JSON reader: values, records, and messages with positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json_reader.h"

namespace {

struct Author {
  std::optional<std::string> name;
  std::optional<std::string> url;
};

struct Item {
  std::string id;
  std::optional<uint64_t> size;
  std::optional<int64_t> offset;
  std::optional<double> score;
  std::optional<bool> flag;
  std::optional<std::vector<std::string>> tags;
  std::optional<Author> author;
};

struct Doc {
  std::string title;
  std::vector<Item> items;
  std::optional<Author> author;
};

// Numbers that only inform: one that does not fit is left out.
struct Sizes {
  std::optional<std::string> name;
  std::optional<int64_t> i;
  std::optional<uint64_t> u;
  std::optional<double> f;
};

// Members handed to a function instead of being stored.
struct Converted {
  size_t length = 0;
  std::optional<std::string> text;
};

void takeLength(std::string_view text, size_t& length) {
  length = 100 + text.size();
}

void takeText(std::string_view text, std::optional<std::string>& kept) {
  kept = "<" + std::string(text) + ">";
}

// A record that holds itself, to reach any nesting depth through a schema.
struct Node {
  std::optional<std::vector<Node>> children;
};

}  // namespace

namespace platform::json {

template <>
struct Schema<Author> {
  static constexpr std::string_view kName = "Author";
  static constexpr Field kFields[] = {optional<&Author::name>("name"),
                                      optional<&Author::url>("url")};
};

template <>
struct Schema<Item> {
  static constexpr std::string_view kName = "Item";
  static constexpr Field kFields[] = {
      required<&Item::id>("id"),         optional<&Item::size>("size"),
      optional<&Item::offset>("offset"), optional<&Item::score>("score"),
      optional<&Item::flag>("flag"),     optional<&Item::tags>("tags"),
      optional<&Item::author>("author"),
  };
};

template <>
struct Schema<Doc> {
  static constexpr std::string_view kName = "Doc";
  static constexpr Field kFields[] = {required<&Doc::title>("title"),
                                      required<&Doc::items>("items"),
                                      optional<&Doc::author>("author")};
};

template <>
struct Schema<Sizes> {
  static constexpr std::string_view kName = "Sizes";
  static constexpr Field kFields[] = {
      optional<&Sizes::name>("name"), optionalNumber<&Sizes::i>("i"),
      optionalNumber<&Sizes::u>("u"), optionalNumber<&Sizes::f>("f")};
};

template <>
struct Schema<Converted> {
  static constexpr std::string_view kName = "Converted";
  static constexpr Field kFields[] = {
      converted<&Converted::length, &takeLength>("n", true),
      converted<&Converted::text, &takeText>("s", false)};
};

template <>
struct Schema<Node> {
  static constexpr std::string_view kName = "Node";
  static constexpr Field kFields[] = {optional<&Node::children>("children")};
};

}  // namespace platform::json

namespace {

using platform::json::kTypeOf;
using platform::json::Type;

// Reads from an exact-size heap copy, so that ASan sees any read past the
// end of the input.
template <typename T>
platform::Result<T, platform::json::Error> readExact(std::string_view input) {
  auto copy = std::make_unique<char[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  return platform::json::read<T>(std::string_view(copy.get(), input.size()));
}

// Checks that an error's offset names the place its line and column name:
// the byte at the offset is on that line (lines end at line feeds) and is
// its column-th byte, or starts the line when the column is 0.
void expectOffsetMatches(std::string_view input,
                         const platform::json::Error& error) {
  ASSERT_LE(error.offset, input.size());
  std::string_view before = input.substr(0, error.offset);
  const uint64_t line =
      1 + static_cast<uint64_t>(std::count(before.begin(), before.end(), '\n'));
  const size_t lineStart =
      before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
  const uint64_t column = error.column == 0 ? 0 : error.offset - lineStart + 1;
  EXPECT_EQ(line, error.line) << input;
  EXPECT_EQ(column, error.column) << input;
  if (error.column == 0) {
    EXPECT_EQ(error.offset, lineStart) << input;
  }
}

// The message of reading `input` as the type `target` names, or "ok".
std::string outcome(std::string_view target, std::string_view input) {
  auto message = [input](const auto& result) {
    if (result.ok()) return std::string("ok");
    expectOffsetMatches(input, result.error());
    return result.error().message();
  };
  if (target == "doc") return message(readExact<Doc>(input));
  if (target == "author") return message(readExact<Author>(input));
  if (target == "node") return message(readExact<Node>(input));
  if (target == "sizes") return message(readExact<Sizes>(input));
  if (target == "string") return message(readExact<std::string>(input));
  if (target == "text") {
    return message(readExact<platform::json::StringOrNumber>(input));
  }
  if (target == "strings") {
    return message(readExact<std::vector<std::string>>(input));
  }
  if (target == "u64") return message(readExact<uint64_t>(input));
  if (target == "i64") return message(readExact<int64_t>(input));
  if (target == "f64") return message(readExact<double>(input));
  if (target == "bool") return message(readExact<bool>(input));
  ADD_FAILURE() << "unknown target " << target;
  return {};
}

struct MessageCase {
  std::string_view target;
  std::string_view input;
  std::string_view message;
};

// Columns count the bytes of the line that the reader has looked at,
// including a byte it only peeked at to see where a value ends.
const MessageCase kMessageCases[] = {
    // Input that ends early.
    {"doc", "", "EOF while parsing a value at line 1 column 0"},
    {"doc", "  \n ", "EOF while parsing a value at line 2 column 1"},
    {"doc", "{", "EOF while parsing an object at line 1 column 1"},
    {"doc", R"({"title")", "EOF while parsing an object at line 1 column 8"},
    {"doc", R"({"title":"a",)",
     "EOF while parsing a value at line 1 column 13"},
    {"doc", R"({"title":)", "EOF while parsing a value at line 1 column 9"},
    {"strings", "[", "EOF while parsing a list at line 1 column 1"},
    {"strings", R"(["a")", "EOF while parsing a list at line 1 column 4"},
    {"strings", R"(["a",)", "EOF while parsing a value at line 1 column 5"},
    {"string", R"("abc)", "EOF while parsing a string at line 1 column 4"},
    {"string", R"("a\)", "EOF while parsing a string at line 1 column 3"},
    // All four hex digits are read before any is judged.
    {"string", R"("\u12")", "EOF while parsing a string at line 1 column 6"},
    {"string", R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
    {"u64", "-", "EOF while parsing a value at line 1 column 1"},
    {"u64", "1.", "EOF while parsing a value at line 1 column 2"},
    {"u64", "1e", "EOF while parsing a value at line 1 column 2"},
    {"u64", "1e+", "EOF while parsing a value at line 1 column 3"},
    {"bool", "tru", "EOF while parsing a value at line 1 column 3"},
    {"string", "nul", "EOF while parsing a value at line 1 column 3"},
    // Separators.
    {"doc", R"({"title" 1)", "expected `:` at line 1 column 10"},
    {"doc", R"({"title":"a" "items")",
     "expected `,` or `}` at line 1 column 14"},
    {"strings", R"(["a" "b"])", "expected `,` or `]` at line 1 column 6"},
    {"doc", R"({"title":"a",})", "trailing comma at line 1 column 14"},
    {"strings", R"(["a",])", "trailing comma at line 1 column 6"},
    {"doc", R"({1:2})", "key must be a string at line 1 column 2"},
    {"doc", R"({,})", "key must be a string at line 1 column 2"},
    // Literals and values.
    {"bool", "trux", "expected ident at line 1 column 4"},
    {"author", R"({"name":nul})", "expected ident at line 1 column 12"},
    {"string", "x", "expected value at line 1 column 1"},
    {"doc", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
    {"doc", "hello {}", "expected value at line 1 column 1"},
    // Strings.
    {"string", R"("a\x")", "invalid escape at line 1 column 4"},
    {"string", R"("\u12G4")", "invalid escape at line 1 column 7"},
    // The escape after a leading surrogate is read as an escape.
    {"string", R"("\uD800\u12G4")", "invalid escape at line 1 column 13"},
    {"string", R"("\uD800\u)", "EOF while parsing a string at line 1 column 9"},
    {"string", R"("\uD800\q")", "invalid escape at line 1 column 9"},
    {"string", "\"a\tb\"",
     "control character (\\u0000-\\u001F) found while parsing a string at "
     "line 1 column 3"},
    // A raw line feed inside a string is a control character on line 2.
    {"string", "\"a\nb\"",
     "control character (\\u0000-\\u001F) found while parsing a string at "
     "line 2 column 0"},
    {"string", "\"\xC3(\"", "invalid unicode code point at line 1 column 4"},
    {"string", "\"\xED\xA0\x80\"",
     "invalid unicode code point at line 1 column 5"},
    {"string", "\"\xF4\x90\x80\x80\"",
     "invalid unicode code point at line 1 column 6"},
    {"string", "\"\xC0\xAF\"", "invalid unicode code point at line 1 column 4"},
    // A malformed sequence is reported at the closing quote, after faults
    // further on in the same string.
    {"string", "\"\xFF\\q\"", "invalid escape at line 1 column 4"},
    // Numbers.
    {"u64", "01", "invalid number at line 1 column 2"},
    {"u64", "-x", "invalid number at line 1 column 2"},
    {"u64", "1.x", "invalid number at line 1 column 3"},
    {"u64", "1ex", "invalid number at line 1 column 3"},
    {"f64", "1e400", "number out of range at line 1 column 5"},
    {"f64", "1e400 ", "number out of range at line 1 column 6"},
    {"f64", "-2e308", "number out of range at line 1 column 6"},
    {"f64", "1e99999999999", "number out of range at line 1 column 12"},
    {"f64", "1.7976931348623159e308",
     "number out of range at line 1 column 22"},
    // Trailing text.
    {"string", R"("a" x)", "trailing characters at line 1 column 5"},
    {"string", "\"a\"\n\n  x", "trailing characters at line 3 column 3"},
    {"doc", R"({"title":"t","items":[]}})",
     "trailing characters at line 1 column 25"},
    // Carriage returns do not start lines.
    {"string", "\"a\"\r\r x", "trailing characters at line 1 column 7"},
    // Wrong JSON types.
    {"string", "true",
     "invalid type: boolean `true`, expected a string at line 1 column 4"},
    {"string", "false",
     "invalid type: boolean `false`, expected a string at line 1 column 5"},
    {"string", "null",
     "invalid type: null, expected a string at line 1 column 4"},
    {"string", "[",
     "invalid type: sequence, expected a string at line 1 column 1"},
    {"string", R"({"a":1})",
     "invalid type: map, expected a string at line 1 column 1"},
    {"string", "-12 ",
     "invalid type: integer `-12`, expected a string at line 1 column 4"},
    {"bool", "1",
     "invalid type: integer `1`, expected a boolean at line 1 column 1"},
    // A string-or-number refuses what a string refuses, numbers aside.
    {"text", "true",
     "invalid type: boolean `true`, expected a string at line 1 column 4"},
    {"text", "null",
     "invalid type: null, expected a string at line 1 column 4"},
    {"text", "[1]",
     "invalid type: sequence, expected a string at line 1 column 1"},
    {"text", "{}", "invalid type: map, expected a string at line 1 column 1"},
    {"text", "", "EOF while parsing a value at line 1 column 0"},
    {"text", "x", "expected value at line 1 column 1"},
    // Its numbers are checked as every number read is.
    {"text", "-", "EOF while parsing a value at line 1 column 1"},
    {"text", "1.", "EOF while parsing a value at line 1 column 2"},
    {"text", "01", "invalid number at line 1 column 2"},
    {"text", "-x", "invalid number at line 1 column 2"},
    {"text", "12 x", "trailing characters at line 1 column 4"},
    {"strings", R"("a")",
     "invalid type: string \"a\", expected a sequence at line 1 column 3"},
    {"strings", "[1]",
     "invalid type: integer `1`, expected a string at line 1 column 3"},
    {"u64", R"("5")",
     "invalid type: string \"5\", expected u64 at line 1 column 3"},
    {"u64", "1.5",
     "invalid type: floating point `1.5`, expected u64 at line 1 column 3"},
    {"u64", "-0",
     "invalid type: floating point `-0.0`, expected u64 at line 1 column 2"},
    {"u64", "1e20",
     "invalid type: floating point `100000000000000000000.0`, expected u64 at "
     "line 1 column 4"},
    {"u64", "2.5e-8",
     "invalid type: floating point `0.000000025`, expected u64 at line 1 "
     "column 6"},
    {"u64", "1.0",
     "invalid type: floating point `1.0`, expected u64 at line 1 column 3"},
    {"u64", "18446744073709551616",
     "invalid type: floating point `18446744073709552000.0`, expected u64 at "
     "line 1 column 20"},
    {"u64", R"("a\"b\\c\td\u0001\u00e9")",
     "invalid type: string \"a\\\"b\\\\c\\td\\u{1}\xC3\xA9\", expected u64 at "
     "line 1 column 24"},
    {"u64", R"(" \u00a0\u0301'")",
     "invalid type: string \" \\u{a0}\\u{301}'\", expected u64 at line 1 "
     "column 16"},
    {"i64", "9223372036854775808",
     "invalid value: integer `9223372036854775808`, expected i64 at line 1 "
     "column 19"},
    {"i64", "-9223372036854775809",
     "invalid type: floating point `-9223372036854776000.0`, expected i64 at "
     "line 1 column 20"},
    {"author", R"("x")",
     "invalid type: string \"x\", expected struct Author at line 1 column 3"},
    {"doc", R"({"title":"t","items":[1 2]})",
     "invalid type: integer `1`, expected struct Item at line 1 column 24"},
    {"doc", R"({"title":null,"items":[]})",
     "invalid type: null, expected a string at line 1 column 13"},
    // The peeked line feed after a number moves the position to line 3.
    {"doc", "{\n  \"title\": 5\n}",
     "invalid type: integer `5`, expected a string at line 3 column 0"},
    // Out-of-range values.
    {"u64", "-1",
     "invalid value: integer `-1`, expected u64 at line 1 column 2"},
    {"doc", R"({"title":"t","items":[{"id":"a","size":-1}]})",
     "invalid value: integer `-1`, expected u64 at line 1 column 42"},
    // Records.
    {"doc", "{}", "missing field `title` at line 1 column 2"},
    {"doc", R"({"items":[]})", "missing field `title` at line 1 column 12"},
    {"doc", R"({"title":"t"})", "missing field `items` at line 1 column 13"},
    {"doc", R"({"title":"t","items":[{}]})",
     "missing field `id` at line 1 column 24"},
    // A duplicate is reported at the byte after the name.
    {"author", R"({"name":"a","name":"b"})",
     "duplicate field `name` at line 1 column 19"},
    {"author", R"({"name":null,"name" :null})",
     "duplicate field `name` at line 1 column 21"},
    {"author", R"({"url":"a","url")",
     "duplicate field `url` at line 1 column 16"},
    // Names are matched in any order, escaped or not, and each is found
    // again after the search for the one before it wrapped around.
    {"doc", R"({"items":[{"flag":true,"tags":[],"id":"a","flag":false}]})",
     "duplicate field `flag` at line 1 column 49"},
    {"doc", R"({"author":{},"title":"t","items":[],"\u0061uthor":{}})",
     "duplicate field `author` at line 1 column 50"},
    {"author", "{\"n\xC3\xA4me\":1,\"url\":\"u\",\"\xFF\":1}",
     "invalid unicode code point at line 1 column 24"},
    {"author", R"(["a"])",
     "invalid length 1, expected struct Author with 2 elements at line 1 "
     "column 5"},
    {"author", "[]",
     "invalid length 0, expected struct Author with 2 elements at line 1 "
     "column 2"},
    {"doc", R"(["t"])",
     "invalid length 1, expected struct Doc with 3 elements at line 1 column "
     "5"},
    {"author", R"(["a","b","c"])", "trailing characters at line 1 column 10"},
    {"author", R"(["a","b",])", "trailing comma at line 1 column 10"},
    {"author", R"(["a","b")", "EOF while parsing a list at line 1 column 8"},
    {"author", R"(["a" "b"])", "expected `,` or `]` at line 1 column 6"},
    // Skipped members are checked for shape only.
    {"author", R"({"z":[1,]})", "expected value at line 1 column 9"},
    {"author", R"({"z":}})", "expected value at line 1 column 6"},
    {"author", R"({"z":{"a":1,}})", "key must be a string at line 1 column 13"},
    {"author", R"({"z":{1:1}})", "key must be a string at line 1 column 7"},
    {"author", R"({"z":{"a" 1}})", "expected `:` at line 1 column 11"},
    {"author", R"({"z":[1 2]})", "expected `,` or `]` at line 1 column 9"},
    {"author", R"({"z":[1}})", "expected `,` or `]` at line 1 column 8"},
    {"author", R"({"z":{"a":1 "b":2}})",
     "expected `,` or `}` at line 1 column 13"},
    {"author", R"({"z":[)", "EOF while parsing a list at line 1 column 6"},
    {"author", R"({"z":{)", "EOF while parsing an object at line 1 column 6"},
    {"author", R"({"z":{"a")",
     "EOF while parsing an object at line 1 column 9"},
    {"author", R"({"z":)", "EOF while parsing a value at line 1 column 5"},
    {"author", R"({"z":"a)", "EOF while parsing a string at line 1 column 7"},
    {"author", R"({"z":"\q"})", "invalid escape at line 1 column 8"},
    {"author", R"({"z":"\u12x4"})", "invalid escape at line 1 column 12"},
    {"author", "{\"z\":\"a\x01\"}",
     "control character (\\u0000-\\u001F) found while parsing a string at "
     "line 1 column 8"},
    {"author", R"({"z":-})", "invalid number at line 1 column 7"},
    {"author", R"({"z":-)", "invalid number at line 1 column 6"},
    {"author", R"({"z":1.})", "invalid number at line 1 column 8"},
    {"author", R"({"z":1e})", "invalid number at line 1 column 8"},
    {"author", R"({"z":01})", "invalid number at line 1 column 7"},
    {"author", R"({"z":tx})", "expected ident at line 1 column 7"},
    {"author", R"({"z":1} x)", "trailing characters at line 1 column 9"},
};

TEST(JsonReader, MessagesAndPositions) {
  for (const MessageCase& c : kMessageCases) {
    EXPECT_EQ(outcome(c.target, c.input), c.message)
        << c.target << " <- " << c.input;
  }
}

std::string repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// 128 levels of arrays and objects are read; the 129th bracket fails where
// it stands, both in a schema and in a skipped member.
TEST(JsonReader, NestingLimit) {
  // Each Node level is an object and an array: 64 of them are 128 levels.
  std::string open = repeat(R"({"children":[)", 64);
  std::string deepest = open + repeat("]}", 64);
  EXPECT_EQ(outcome("node", deepest), "ok");
  std::string tooDeep = open + "{}" + repeat("]}", 64);
  EXPECT_EQ(outcome("node", tooDeep),
            "recursion limit exceeded at line 1 column " +
                std::to_string(open.size() + 1));

  std::string skipped = R"({"z":)" + repeat("[", 127) + repeat("]", 127) + "}";
  EXPECT_EQ(outcome("author", skipped), "ok");
  std::string skippedTooDeep =
      R"({"z":)" + repeat("[", 128) + repeat("]", 128) + "}";
  EXPECT_EQ(outcome("author", skippedTooDeep),
            "recursion limit exceeded at line 1 column 133");
  std::string mixed =
      R"({"z":)" + repeat(R"({"a":[)", 63) + "{}" + repeat("]}", 63) + "}";
  EXPECT_EQ(outcome("author", mixed), "ok");
  mixed = R"({"z":)" + repeat(R"({"a":[)", 64) + repeat("]}", 64) + "}";
  EXPECT_EQ(outcome("author", mixed),
            "recursion limit exceeded at line 1 column " +
                std::to_string(5 + 63 * 6 + 6));

  // A sequence of records counts too: Node, array, Node, ...
  auto tree = readExact<Node>(R"({"children":[{},{"children":[{}]}]})");
  ASSERT_TRUE(tree.ok()) << tree.error().message();
  ASSERT_TRUE(tree->children.has_value());
  ASSERT_EQ(tree->children->size(), 2u);
  EXPECT_FALSE((*tree->children)[0].children.has_value());
  ASSERT_TRUE((*tree->children)[1].children.has_value());
  EXPECT_EQ((*tree->children)[1].children->size(), 1u);
}

TEST(JsonReader, ReadsRecordsFromObjectsAndArrays) {
  auto doc = readExact<Doc>(R"( {
    "items": [
      {"id": "a", "size": 18446744073709551615, "offset": -9223372036854775808,
       "score": -1.25e2, "flag": true, "tags": ["x", "", "x"],
       "author": ["Ann", null], "unknown": {"deep": [1, "\uD800", {}]}},
      ["b", null, 7, 0.5, false, null, {"url": "u"}],
      {"id": "", "size": null, "tags": [], "author": null}
    ],
    "title": "T\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t",
    "author": {}
  } )");
  ASSERT_TRUE(doc.ok()) << doc.error().message();
  EXPECT_EQ(doc->title, "T\xC3\xA9\xF0\x9F\x98\x80\"\\/\b\f\n\r\t");
  ASSERT_TRUE(doc->author.has_value());
  EXPECT_FALSE(doc->author->name.has_value());
  ASSERT_EQ(doc->items.size(), 3u);

  const Item& a = doc->items[0];
  EXPECT_EQ(a.id, "a");
  EXPECT_EQ(a.size, UINT64_MAX);
  EXPECT_EQ(a.offset, INT64_MIN);
  EXPECT_EQ(a.score, -125.0);
  EXPECT_EQ(a.flag, true);
  EXPECT_EQ(a.tags, (std::vector<std::string>{"x", "", "x"}));
  ASSERT_TRUE(a.author.has_value());
  EXPECT_EQ(a.author->name, "Ann");
  EXPECT_FALSE(a.author->url.has_value());

  const Item& b = doc->items[1];
  EXPECT_EQ(b.id, "b");
  EXPECT_FALSE(b.size.has_value());
  EXPECT_EQ(b.offset, 7);
  EXPECT_EQ(b.score, 0.5);
  EXPECT_EQ(b.flag, false);
  EXPECT_FALSE(b.tags.has_value());
  ASSERT_TRUE(b.author.has_value());
  EXPECT_EQ(b.author->url, "u");

  const Item& c = doc->items[2];
  EXPECT_EQ(c.id, "");
  EXPECT_FALSE(c.size.has_value());
  EXPECT_EQ(c.tags, std::vector<std::string>{});
  EXPECT_FALSE(c.author.has_value());
}

TEST(JsonReader, ReadsNumbers) {
  struct Case {
    std::string_view input;
    double value;
  };
  const Case cases[] = {
      {"0", 0.0},
      {"-0.0", -0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1E+2", 100.0},
      {"1e-99999999999", 0.0},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"2.2250738585072014e-308", 2.2250738585072014e-308},
      {"4.9e-324", 4.9e-324},
      {"2e-324", 0.0},
      {"0.30000000000000004", 0.30000000000000004},
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.0000000000000000001", 9007199254740994.0},
  };
  for (const Case& c : cases) {
    auto result = readExact<double>(c.input);
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error().message();
    EXPECT_EQ(*result, c.value) << c.input;
    EXPECT_EQ(std::signbit(*result), std::signbit(c.value)) << c.input;
  }
  auto big = readExact<uint64_t>(" 18446744073709551615 ");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(*big, UINT64_MAX);
  EXPECT_EQ(outcome("f64", "1" + std::string(400, '0')),
            "number out of range at line 1 column 401");
  auto negative = readExact<int64_t>("-42");
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(*negative, -42);
}

TEST(JsonReader, ReadsStringsOrNumbersAsText) {
  struct Case {
    std::string_view input;
    std::string_view text;
  };
  const Case cases[] = {
      {R"("a\u00e9")", "a\xC3\xA9"},
      {R"("12")", "12"},
      {"0", "0"},
      {" -0 ", "-0"},
      {"1.5e3", "1.5e3"},
      {"-0.50E-02", "-0.50E-02"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"-9223372036854775809", "-9223372036854775809"},
      // A value a double cannot hold is still a text.
      {"1e400", "1e400"},
      {"-1e999999", "-1e999999"},
      {"1e99999999999", "1e99999999999"},
      {"1.5e+2147483648", "1.5e+2147483648"},
  };
  for (const Case& c : cases) {
    auto result = readExact<platform::json::StringOrNumber>(c.input);
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error().message();
    EXPECT_EQ(result->text, c.text) << c.input;
  }
  const std::string digits(400, '9');
  auto longText = readExact<platform::json::StringOrNumber>(digits);
  ASSERT_TRUE(longText.ok()) << longText.error().message();
  EXPECT_EQ(longText->text, digits);
}

// A surrogate escape that is not half of a pair reads as U+FFFD, and a
// leading surrogate never swallows the escape after it.
TEST(JsonReader, LoneSurrogateEscapesReadAsReplacement) {
  struct Case {
    std::string_view input;
    std::string_view text;
  };
  const Case cases[] = {
      {R"("\uDC00")", "\xEF\xBF\xBD"},
      {R"("\uD800")", "\xEF\xBF\xBD"},
      {R"("a\uDBFFb")",
       "a\xEF\xBF\xBD"
       "b"},
      {R"("\uD800\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\uD800\n")", "\xEF\xBF\xBD\n"},
      {R"("\uD800\\u")", "\xEF\xBF\xBD\\u"},
      {R"("\uDC00\uD800")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A leading surrogate after another still pairs with a trailing one.
      {R"("\uD800\uD83D\uDE00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00\uDE00")", "\xF0\x9F\x98\x80\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    auto result = readExact<std::string>(c.input);
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error().message();
    EXPECT_EQ(*result, c.text) << c.input;
  }
}

// Members read by optionalNumber: a number the type cannot hold leaves the
// member empty and the rest of the record is read; anything but a number
// fails as for any member.
TEST(JsonReader, OptionalNumbersLeaveOutWhatDoesNotFit) {
  struct Case {
    std::string_view input;
    std::string_view expected;  // "u|i|f", "-" for an empty member
  };
  const Case cases[] = {
      {R"({"u":5,"i":-5,"f":1.5})", "5|-5|1.5"},
      {R"({"u":18446744073709551615})", "18446744073709551615|-|-"},
      {R"({"u":1.5,"i":1})", "-|1|-"},
      {R"({"u":-5,"i":9223372036854775807})", "-|9223372036854775807|-"},
      {R"({"u":1e20})", "-|-|-"},
      {R"({"u":18446744073709551616})", "-|-|-"},
      {R"({"u":-0})", "-|-|-"},
      {R"({"u":1.0})", "-|-|-"},
      {R"({"u":1e999999,"f":2})", "-|-|2"},
      {R"({"u":12345678901234567890123456789012345678901234567890})", "-|-|-"},
      {R"({"i":9223372036854775808})", "-|-|-"},
      {R"({"i":-9223372036854775809})", "-|-|-"},
      {R"({"i":0.5})", "-|-|-"},
      {R"({"f":1e400})", "-|-|-"},
      {R"({"f":-1e400})", "-|-|-"},
      {R"({"f":1e-400})", "-|-|0"},
      {R"({"f":7})", "-|-|7"},
      {R"(["x",-2,-2,null])", "-|-2|-"},
      {R"({"u":null,"i":null,"f":null})", "-|-|-"},
  };
  for (const Case& c : cases) {
    auto result = readExact<Sizes>(c.input);
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error().message();
    auto shown = [](const auto& value) {
      if (!value) return std::string("-");
      std::ostringstream out;
      out << *value;
      return out.str();
    };
    EXPECT_EQ(
        shown(result->u) + "|" + shown(result->i) + "|" + shown(result->f),
        c.expected)
        << c.input;
  }
  const MessageCase errors[] = {
      {"sizes", R"({"u":"5"})",
       "invalid type: string \"5\", expected u64 at line 1 column 8"},
      {"sizes", R"({"u":true})",
       "invalid type: boolean `true`, expected u64 at line 1 column 9"},
      {"sizes", R"({"u":1.})", "invalid number at line 1 column 8"},
      {"sizes", R"({"u":-})", "invalid number at line 1 column 7"},
      {"sizes", R"({"u":1.5 "i":1})",
       "expected `,` or `}` at line 1 column 10"},
      {"sizes", R"({"u":1,"u":1.5})",
       "duplicate field `u` at line 1 column 11"},
  };
  for (const MessageCase& c : errors) {
    EXPECT_EQ(outcome(c.target, c.input), c.message) << c.input;
  }
}

TEST(JsonReader, ErrorCarriesLineAndColumn) {
  auto result =
      readExact<Doc>("{\n\"title\":\"t\",\n\"items\":[],\n\"title\":1}");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().reason, "duplicate field `title`");
  EXPECT_EQ(result.error().line, 4u);
  EXPECT_EQ(result.error().column, 8u);
}

// Every prefix of a valid document ends in a clean error with a position,
// never a crash or a read past the end.
TEST(JsonReader, EveryPrefixFailsCleanly) {
  const std::string_view document = R"({"title":"t\u00e9\uD83D\uDE00","items":[
    {"id":"1","size":12,"offset":-3,"score":1.5e3,"flag":false,
     "tags":["a","b"],"author":["n","u"],"x":[{"y":[null,true,-1.0E+2]}]}]})";
  ASSERT_EQ(outcome("doc", document), "ok");
  for (size_t length = 0; length < document.size(); ++length) {
    std::string message = outcome("doc", document.substr(0, length));
    EXPECT_NE(message, "ok") << length;
    EXPECT_NE(message.find(" at line "), std::string::npos) << message;
  }
}

// A lenient read of a Doc, shown as "title;id,size,tags,author;..." plus
// what the read noted, or the error's message.
std::string lenientOutcome(std::string_view input) {
  auto copy = std::make_unique<char[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  Doc doc{};
  platform::json::Leniency lenient;
  auto status =
      platform::json::readInto(std::string_view(copy.get(), input.size()),
                               kTypeOf<Doc>, &doc, nullptr, &lenient);
  if (!status.ok()) return status.error().message();
  std::string out = doc.title;
  for (const Item& item : doc.items) {
    out += ";" + item.id;
    if (item.size) out += "," + std::to_string(*item.size);
    if (item.flag) out += *item.flag ? ",true" : ",false";
    if (item.tags) {
      out += ",[";
      for (const std::string& tag : *item.tags) out += tag + "/";
      out += "]";
    }
    if (item.author) out += ",by " + item.author->name.value_or("-");
  }
  if (doc.author) out += " author " + doc.author->name.value_or("-");
  if (lenient.rawControls > 0) {
    out += " | " + std::to_string(lenient.rawControls) + " raw at " +
           std::to_string(lenient.firstRawControlOffset);
  }
  if (lenient.truncated) {
    out += " | cut at " + std::to_string(lenient.truncatedOffset);
  }
  return out;
}

struct LenientCase {
  std::string_view input;
  std::string_view result;
};

// The end of the input closes what is open; the strict read of each of
// these fails.
constexpr LenientCase kCutOffCases[] = {
    {"", " | cut at 0"},
    {"{", " | cut at 0"},
    {R"({"title":"Ti)", "Ti | cut at 11"},
    {R"({"title":"T","items":[)", "T | cut at 21"},
    // A member cut in its name, before its colon or before its value is
    // left out; a cut name that spells a member read before is no
    // duplicate.
    {R"({"title":"T","ite)", "T | cut at 16"},
    {R"({"title":"T","items")", "T | cut at 19"},
    {R"({"title":"T","items": )", "T | cut at 21"},
    {R"({"title":"T","title)", "T | cut at 18"},
    {R"({"title":"T","items":[{"id":"1"},)", "T;1 | cut at 32"},
    {R"({"title":"T","items":[{"id":"1"}],"author":{"name":"A")",
     "T;1 author A | cut at 53"},
    {R"({"title":"T","items":[{"id":"1","tags":["a","b)",
     "T;1,[a/b/] | cut at 45"},
    {R"({"title":"T","items":[{"id":"1","author":{)", "T;1,by - | cut at 41"},
    {R"({"title":"T","items":[{"id":"1","author":{"name":)",
     "T;1,by - | cut at 48"},
    // A number or literal that runs to the end may be cut: left out.
    {R"({"title":"T","items":[{"id":"1","size":12)", "T;1 | cut at 40"},
    {R"({"title":"T","items":[{"id":"1","size":12})", "T;1,12 | cut at 41"},
    {R"({"title":"T","items":[{"id":"1","flag":tr)", "T;1 | cut at 40"},
    {R"({"title":"T","items":[{"id":"1","flag":true)", "T;1 | cut at 42"},
    {R"({"title":"T","items":[{"id":"1","tags":["a",nu)",
     "T;1,[a/] | cut at 45"},
    {R"({"title":"T","items":[{"id":"1","x":[1,{"y":tr)", "T;1 | cut at 45"},
    // A cut escape or UTF-8 sequence is dropped from the string it ends.
    {R"({"title":"T","items":[{"id":"a\)", "T;a | cut at 30"},
    {R"({"title":"T","items":[{"id":"a\u00)", "T;a | cut at 33"},
    {R"({"title":"T","items":[{"id":"a\u00e9)", "T;a\xC3\xA9 | cut at 35"},
    {R"({"title":"T","items":[{"id":"a\uD83D\u)", "T;a | cut at 37"},
    {"{\"title\":\"a\xC3", "a | cut at 11"},
    {"{\"title\":\"a\xE2\x82", "a | cut at 12"},
    {"{\"title\":\"a\xE2\x82\xAC", "a\xE2\x82\xAC | cut at 13"},
    // Bytes that are not UTF-8 before the cut leave the string out.
    {"{\"title\":\"a\xFF", " | cut at 11"},
    {"{\"title\":\"\xC3\x28\xC3", " | cut at 12"},
};

TEST(JsonReader, LenientReadClosesWhatTheEndCuts) {
  for (const LenientCase& c : kCutOffCases) {
    EXPECT_EQ(lenientOutcome(c.input), c.result) << c.input;
    EXPECT_NE(outcome("doc", c.input), "ok") << c.input;
  }
}

// Strings are scanned many bytes at a time: each escape, fault and
// character beyond ASCII reads the same wherever it falls in a string, at
// the start, inside or at the end of a step, with bytes beyond ASCII before
// and after it in the same step.
TEST(JsonReader, StringsReadTheSameAtEveryOffset) {
  struct Row {
    std::string_view piece;
    std::string_view value;   // the piece as read, when it reads
    std::string_view reason;  // otherwise the failure
    // The failure's column, counted from the opening quote as if the
    // string had no padding; 0: at the closing quote.
    size_t column;
    bool skips;  // the string, skipped as an unknown member, reads
  };
  const Row rows[] = {
      {"\\n", "\n", "", 0, true},
      {"\\\"\\\\\\/", "\"\\/", "", 0, true},
      {"\xC3\xA9", "\xC3\xA9", "", 0, true},
      {"\xE2\x82\xAC\\u00e9\xF0\x9F\x98\x80",
       "\xE2\x82\xAC\xC3\xA9\xF0\x9F\x98\x80", "", 0, true},
      {"\x7F", "\x7F", "", 0, true},
      {"\xC3(", "", "invalid unicode code point", 0, true},
      {"\xFF\\n", "", "invalid unicode code point", 0, true},
      {"\\n\xFF", "", "invalid unicode code point", 0, true},
      {"\xED\xA0\x80", "", "invalid unicode code point", 0, true},
      {"\xC3\xA9\x01", "",
       "control character (\\u0000-\\u001F) found while parsing a string", 4,
       false},
      {"\x1F", "",
       "control character (\\u0000-\\u001F) found while parsing a string", 2,
       false},
      {"\xC3\xA9\\q", "", "invalid escape", 5, false},
  };
  const std::string tail(17, 'z');
  for (size_t pad = 0; pad <= 40; ++pad) {
    const std::string before(pad, 'a');
    for (const Row& row : rows) {
      const std::string text = before + std::string(row.piece) + tail;
      const std::string input = "\"" + text + "\"";
      std::string expected = "ok";
      if (!row.reason.empty()) {
        const size_t column = row.column == 0 ? input.size() : row.column + pad;
        expected = std::string(row.reason) + " at line 1 column " +
                   std::to_string(column);
      }
      EXPECT_EQ(outcome("string", input), expected) << pad << " " << input;
      auto read = readExact<std::string>(input);
      if (read.ok()) {
        EXPECT_EQ(*read, before + std::string(row.value) + tail) << input;
      }
      const std::string skipped = R"({"z":)" + input + R"(,"name":"n"})";
      auto author = readExact<Author>(skipped);
      EXPECT_EQ(author.ok(), row.skips) << skipped;
      if (author.ok()) {
        EXPECT_EQ(author->name, "n") << skipped;
      }
    }
    // A long text of escapes between runs of every length up to 40 grows
    // the unescaping buffer many times over.
    std::string escaped = "\"";
    std::string unescaped;
    for (size_t i = 0; i < 200; ++i) {
      const std::string run((i * 7 + pad) % 41,
                            static_cast<char>('a' + i % 26));
      escaped += run + "\\/\\u00e9";
      unescaped += run + "/\xC3\xA9";
    }
    auto longText = readExact<std::string>(escaped + "\"");
    ASSERT_TRUE(longText.ok()) << longText.error().message();
    EXPECT_EQ(*longText, unescaped) << pad;
    // The end of the input, when lenient, cuts the string where it stands.
    EXPECT_EQ(lenientOutcome("{\"title\":\"" + before + "\xC3\xA9\xE2\x82"),
              before + "\xC3\xA9 | cut at " + std::to_string(pad + 13));
    EXPECT_EQ(lenientOutcome("{\"title\":\"" + before + "\xFF" + tail),
              " | cut at " + std::to_string(pad + 27));
  }
}

// Input the caller knows to be well-formed UTF-8 reads as checked input
// does, strings, escapes, faults and their positions alike; only bytes that
// are not UTF-8, which such input cannot hold, are not looked for again.
TEST(JsonReader, WellFormedInputReadsAsCheckedInput) {
  struct Row {
    std::string json;
    std::string checked;     // the string read, or the failure
    std::string wellFormed;  // the same with Utf8::WellFormed
  };
  const Row rows[] = {
      {"\"a\xC3\xA9\"", "a\xC3\xA9", "a\xC3\xA9"},
      {"\"\xE2\x82\xAC\\n\xF0\x9F\x98\x80\\u00e9\"",
       "\xE2\x82\xAC\n\xF0\x9F\x98\x80\xC3\xA9",
       "\xE2\x82\xAC\n\xF0\x9F\x98\x80\xC3\xA9"},
      // A long run passes the block scan before its stop.
      {"\"" + std::string(40, 'x') + "\xC3\xA9" + std::string(20, 'y') + "\"",
       std::string(40, 'x') + "\xC3\xA9" + std::string(20, 'y'),
       std::string(40, 'x') + "\xC3\xA9" + std::string(20, 'y')},
      {"\"\xC3\xA9\\q\"", "invalid escape at line 1 column 5",
       "invalid escape at line 1 column 5"},
      {"\"\xC3\xA9\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at "
       "line 1 column 4",
       "control character (\\u0000-\\u001F) found while parsing a string at "
       "line 1 column 4"},
      {"\"\xC3\xA9", "EOF while parsing a string at line 1 column 3",
       "EOF while parsing a string at line 1 column 3"},
      {"5", "invalid type: integer `5`, expected a string at line 1 column 1",
       "invalid type: integer `5`, expected a string at line 1 column 1"},
      // Not UTF-8, so wrongly said to be: its bytes are kept as they are.
      {"\"a\xFF\"", "invalid unicode code point at line 1 column 4", "a\xFF"},
  };
  auto outcomeOf = [](std::string_view json, platform::json::Utf8 utf8) {
    std::string value;
    auto status = platform::json::readInto(json, kTypeOf<std::string>, &value,
                                           nullptr, nullptr, utf8);
    return status.ok() ? value : status.error().message();
  };
  for (const Row& row : rows) {
    EXPECT_EQ(outcomeOf(row.json, platform::json::Utf8::Unchecked), row.checked)
        << row.json;
    EXPECT_EQ(outcomeOf(row.json, platform::json::Utf8::WellFormed),
              row.wellFormed)
        << row.json;
  }
}

// White space and member names are scanned many bytes at a time too: runs
// and names of every length read, and a fault after a run is placed on
// its line and column.
TEST(JsonReader, WhiteSpaceAndNamesOfAnyLength) {
  for (size_t length = 0; length <= 40; ++length) {
    std::string space;
    for (size_t i = 0; i < length; ++i) space += " \n\t\r  "[i % 6];
    const std::string name(length, 'n');
    const std::string document = space + "{" + space + R"("title")" + space +
                                 ":" + space + R"("t")" + space + "," + space +
                                 "\"" + name + "\":[" + space + "1" + space +
                                 "]," + R"("items":[])" + space + "}" + space;
    auto doc = readExact<Doc>(document);
    ASSERT_TRUE(doc.ok()) << doc.error().message() << " <- " << document;
    EXPECT_EQ(doc->title, "t");
    // A name of plain ASCII up to a byte that ends the quick path.
    auto author = readExact<Author>("{\"" + name + "\\u0061\":1,\"" + name +
                                    "\xC3\xA9\":2,\"url\":\"u\"}");
    ASSERT_TRUE(author.ok()) << author.error().message();
    EXPECT_EQ(author->url, "u");

    const std::string faulty = "{" + space + "x";
    const size_t lineStart = faulty.rfind('\n') + 1;  // 0 when there is none
    const size_t line =
        1 + static_cast<size_t>(std::count(faulty.begin(), faulty.end(), '\n'));
    EXPECT_EQ(outcome("doc", faulty),
              "key must be a string at line " + std::to_string(line) +
                  " column " + std::to_string(faulty.size() - lineStart));
  }
}

// A converted member gets the text as read, unescaped; null or a missing
// optional one leaves it as it was; any other kind of value fails as for a
// string, or is skipped when lenient.
TEST(JsonReader, ConvertedMembersTakeTheirText) {
  struct Row {
    std::string_view json;
    std::string result;  // "length text" or the failure
    bool lenient = false;
  };
  const Row rows[] = {
      {R"({"n":"abc"})", "103 -"},
      {R"({"s":"x\"y\u00e9","n":""})", "100 <x\"y\xC3\xA9>"},
      {R"({"s":null,"n":"a"})", "101 -"},
      {R"({"s":"q"})", "missing field `n` at line 1 column 9"},
      {R"({"n":1})",
       "invalid type: integer `1`, expected a string at line 1 column 7"},
      {R"({"n":"a","s":[]})",
       "invalid type: sequence, expected a string at line 1 column 14"},
      {R"({"n":"a","n":"b"})", "duplicate field `n` at line 1 column 13"},
      {R"({"n":"a","s":5})", "101 - | skipped 1", true},
      {R"({"n":"ab","s":"c)", "102 <c> | cut", true},
  };
  for (const Row& row : rows) {
    Converted value{};
    platform::json::Leniency lenient;
    auto status =
        platform::json::readInto(row.json, kTypeOf<Converted>, &value, nullptr,
                                 row.lenient ? &lenient : nullptr);
    std::string result;
    if (!status.ok()) {
      result = status.error().message();
    } else {
      result = std::to_string(value.length) + " " + value.text.value_or("-");
      if (lenient.skipped > 0) {
        result += " | skipped " + std::to_string(lenient.skipped);
      }
      if (lenient.truncated) result += " | cut";
    }
    EXPECT_EQ(result, row.result) << row.json;
  }
}

// A lenient read keeps raw control characters and still fails on faults
// that are not at the end.
constexpr LenientCase kLenientCases[] = {
    {R"({"title":"T","items":[{"id":"1"}]})", "T;1"},
    {"{\"title\":\"a\tb\",\"items\":[{\"id\":\"\x01\"}]}",
     "a\tb;\x01 | 2 raw at 11"},
    {"{\"title\":\"T\",\"x\":\"\n\",\"items\":[]}", "T | 1 raw at 18"},
    {"{\"title\":\"T\",\"items\":[{\"id\":\"\n",
     "T;\n | 1 raw at 29 | cut at 29"},
    {R"({"title":"T","items":[}])", "expected value at line 1 column 23"},
    {R"({"title":"T" "items":[]})", "expected `,` or `}` at line 1 column 14"},
    {R"({"title":"T","items":[]} x)",
     "trailing characters at line 1 column 26"},
    {R"({"title":"T","items":[{"id":"1","size":-1}]})",
     "invalid value: integer `-1`, expected u64 at line 1 column 42"},
    {R"({"title":"T","items":[{"id":"\q"}]})",
     "invalid escape at line 1 column 31"},
};

TEST(JsonReader, LenientReadKeepsRawControlsAndFailsOnOtherFaults) {
  for (const LenientCase& c : kLenientCases) {
    EXPECT_EQ(lenientOutcome(c.input), c.result) << c.input;
  }
}

}  // namespace

// A streamed array hands each element on when the next one starts, keeps
// only one, and reports errors inside an element as a stored one would.
struct StreamedTags {
  using Element = std::string;
  std::string* next() {
    if (pending) taken.push_back(current);
    current.clear();
    pending = true;
    return &current;
  }
  std::vector<std::string> taken;
  std::string current;
  bool pending = false;
};

TEST(JsonReader, StreamsAnArrayOneElementAtATime) {
  struct Row {
    std::string_view json;
    std::vector<std::string> taken;  // by next(), the last one still held
    std::string last;
    std::string error;
  };
  const Row rows[] = {
      {R"([])", {}, "", ""},
      {R"(["a"])", {}, "a", ""},
      {R"(["a", "b", "c"])", {"a", "b"}, "c", ""},
      {R"(["a", 1])",
       {"a"},
       "",
       "invalid type: integer `1`, expected a string at line 1 column 8"},
      {R"(["a",])", {}, "a", "trailing comma at line 1 column 6"},
  };
  for (const Row& row : rows) {
    StreamedTags sink;
    auto read = readInto(row.json, kTypeOf<StreamedTags>, &sink);
    EXPECT_EQ(read.ok() ? "" : read.error().message(), row.error) << row.json;
    EXPECT_EQ(sink.taken, row.taken) << row.json;
    if (row.error.empty()) {
      EXPECT_EQ(sink.current, row.last) << row.json;
    }
  }
}
