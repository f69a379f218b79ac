// Tests of the HTML tokenizer: the html5lib tokenizer suite, and our own
// cases for what the suite does not reach (views, content states, many
// attributes).
#include "platform/html/tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/unicode/json_value_testing.h"
#include "platform/unicode/unicode.h"

namespace platform::html {
namespace {

using testing::Json;
using testing::JsonReader;

// One token as a line of text: the form both sides are compared in.
std::string describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::Character:
      return "Character|" + std::string(token.data);
    case TokenKind::Comment:
      return "Comment|" + std::string(token.data);
    case TokenKind::EndTag:
      return "EndTag|" + std::string(token.data);
    case TokenKind::StartTag: {
      std::vector<std::string> attributes;
      for (size_t i = 0; i < token.attributeCount; ++i) {
        attributes.push_back(std::string(token.attributes[i].name) + "=" +
                             std::string(token.attributes[i].value));
      }
      std::sort(attributes.begin(), attributes.end());
      std::string out = "StartTag|" + std::string(token.data);
      for (const std::string& a : attributes) out += "|" + a;
      if (token.selfClosing) out += "|/";
      return out;
    }
    case TokenKind::Doctype: {
      auto part = [](bool has, std::string_view text) {
        return has ? "\"" + std::string(text) + "\"" : std::string("null");
      };
      return "DOCTYPE|" + part(token.hasName, token.data) + "|" +
             part(token.hasPublicId, token.publicId) + "|" +
             part(token.hasSystemId, token.systemId) + "|" +
             (token.forceQuirks ? "quirks" : "ok");
    }
    case TokenKind::EndOfFile:
      break;
  }
  return "EOF";
}

// Joins adjacent character runs, as the suite's expectations do.
void push(std::vector<std::string>& out, std::string line) {
  constexpr std::string_view kChar = "Character|";
  if (!out.empty() && line.starts_with(kChar) &&
      out.back().starts_with(kChar)) {
    out.back() += line.substr(kChar.size());
    return;
  }
  out.push_back(std::move(line));
}

// Tokenizes an exact-size heap copy, so that ASan sees any over-read.
std::vector<std::string> tokenize(std::string_view input, ContentState state,
                                  std::string_view lastStartTag) {
  std::unique_ptr<char[]> copy(new char[input.size() + 1]);
  std::copy(input.begin(), input.end(), copy.get());
  Tokenizer tokenizer(std::string_view(copy.get(), input.size()));
  tokenizer.setState(state);
  if (!lastStartTag.empty()) tokenizer.setLastStartTag(lastStartTag);
  std::vector<std::string> out;
  for (;;) {
    Token token = tokenizer.next();
    if (token.kind == TokenKind::EndOfFile) break;
    push(out, describe(token));
  }
  EXPECT_EQ(tokenizer.next().kind, TokenKind::EndOfFile);
  return out;
}

// The second round of unescaping of "doubleEscaped" tests: \uHHHH to UTF-8.
// False when it leaves a surrogate, which UTF-8 text cannot hold.
bool unescape(std::string& text) {
  std::string out;
  bool ok = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 6 <= text.size() && text[i + 1] == 'u') {
      char32_t cp =
          static_cast<char32_t>(std::stoul(text.substr(i + 2, 4), nullptr, 16));
      if (cp >= 0xD800 && cp <= 0xDFFF) ok = false;
      unicode::appendUtf8(out, cp);
      i += 5;
    } else {
      out += text[i];
    }
  }
  text = std::move(out);
  return ok;
}

struct Expectation {
  std::vector<std::string> tokens;
  bool representable = true;
};

Expectation expectedTokens(const Json& output, bool doubleEscaped) {
  Expectation result;
  auto text = [&](const Json& value) {
    std::string s = value.text;
    if (value.loneSurrogate) result.representable = false;
    if (doubleEscaped && !unescape(s)) result.representable = false;
    return s;
  };
  for (const Json& token : output.items) {
    const std::string& kind = token.items[0].text;
    if (kind == "Character" || kind == "Comment" || kind == "EndTag") {
      push(result.tokens, kind + "|" + text(token.items[1]));
    } else if (kind == "StartTag") {
      std::vector<std::string> attributes;
      const Json& map = token.items[2];
      for (size_t i = 0; i < map.keys.size(); ++i) {
        attributes.push_back(map.keys[i] + "=" + text(map.items[i]));
      }
      std::sort(attributes.begin(), attributes.end());
      std::string line = "StartTag|" + text(token.items[1]);
      for (const std::string& a : attributes) line += "|" + a;
      if (token.items.size() > 3 && token.items[3].boolean) line += "|/";
      push(result.tokens, line);
    } else if (kind == "DOCTYPE") {
      auto part = [&](const Json& value) {
        return value.kind == Json::Null ? std::string("null")
                                        : "\"" + text(value) + "\"";
      };
      push(result.tokens, "DOCTYPE|" + part(token.items[1]) + "|" +
                              part(token.items[2]) + "|" +
                              part(token.items[3]) + "|" +
                              (token.items[4].boolean ? "ok" : "quirks"));
    }
  }
  return result;
}

std::optional<ContentState> stateNamed(std::string_view name) {
  if (name == "Data state") return ContentState::Data;
  if (name == "PLAINTEXT state") return ContentState::Plaintext;
  if (name == "RCDATA state") return ContentState::Rcdata;
  if (name == "RAWTEXT state") return ContentState::Rawtext;
  if (name == "Script data state") return ContentState::ScriptData;
  if (name == "CDATA section state") return ContentState::CdataSection;
  return std::nullopt;
}

struct SuiteCount {
  size_t passed = 0;
  size_t unrepresentable = 0;
};

// Runs every test of one file for each of its initial states. The
// suite's parse errors are not compared: the tokenizer does not report
// them. Tests whose input or output holds a lone surrogate are counted
// apart: UTF-8 input cannot carry one.
SuiteCount runSuite(const std::string& name) {
  SuiteCount count;
  const std::string path =
      std::string(FEED_TEST_DATA_DIR) + "/html5lib-tokenizer/" + name;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot open " << path;
    return count;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string data = ss.str();
  std::optional<Json> suite = JsonReader(data).read();
  if (!suite) {
    ADD_FAILURE() << "cannot read " << name;
    return count;
  }
  const Json* tests = suite->get("tests");
  if (tests == nullptr) {
    ADD_FAILURE() << name << " has no tests";
    return count;
  }
  for (const Json& test : tests->items) {
    const Json* doubleEscapedValue = test.get("doubleEscaped");
    bool doubleEscaped =
        doubleEscapedValue != nullptr && doubleEscapedValue->boolean;
    std::string input = test.get("input")->text;
    bool representable = !test.get("input")->loneSurrogate;
    if (doubleEscaped && !unescape(input)) representable = false;
    Expectation expected = expectedTokens(*test.get("output"), doubleEscaped);
    if (!representable || !expected.representable) {
      ++count.unrepresentable;
      continue;
    }
    std::string lastStartTag;
    if (const Json* last = test.get("lastStartTag")) lastStartTag = last->text;
    std::vector<std::string> states = {"Data state"};
    if (const Json* initial = test.get("initialStates")) {
      states.clear();
      for (const Json& s : initial->items) states.push_back(s.text);
    }
    bool passed = true;
    for (const std::string& stateName : states) {
      std::optional<ContentState> state = stateNamed(stateName);
      if (!state) {
        ADD_FAILURE() << name << ": unknown state " << stateName;
        passed = false;
        continue;
      }
      std::vector<std::string> actual = tokenize(input, *state, lastStartTag);
      if (actual != expected.tokens) {
        passed = false;
        ADD_FAILURE() << name << ": " << test.get("description")->text << " ("
                      << stateName << ")";
      }
    }
    if (passed) ++count.passed;
  }
  return count;
}

TEST(Html5libTokenizer, EverySuitePasses) {
  struct Case {
    const char* file;
    size_t unrepresentable;  // tests holding a lone surrogate
  };
  const Case cases[] = {
      {"contentModelFlags.test", 0},
      {"domjs.test", 0},
      {"entities.test", 0},
      {"escapeFlag.test", 0},
      {"namedEntities.test", 0},
      {"numericEntities.test", 0},
      {"pendingChanges.test", 0},
      {"test1.test", 0},
      {"test2.test", 0},
      {"test3.test", 0},
      {"test4.test", 0},
      {"unicodeChars.test", 0},
      // Four of its five tests put a lone surrogate in the input.
      {"unicodeCharsProblematic.test", 4},
  };
  for (const Case& c : cases) {
    SuiteCount count = runSuite(c.file);
    EXPECT_EQ(count.unrepresentable, c.unrepresentable) << c.file;
    EXPECT_GT(count.passed, 0u) << c.file;
  }
}

std::vector<std::string> tokensOf(std::string_view input) {
  return tokenize(input, ContentState::Data, "");
}

TEST(Tokenizer, OwnCases) {
  struct Case {
    std::string_view input;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      // Carriage returns become line feeds, in text and attributes.
      {"a\r\nb\rc<p t='\r\n'>", {"Character|a\nb\nc", "StartTag|p|t=\n"}},
      // The first of duplicate attributes wins, past the linear check too.
      {"<a x=1 b c d e f g h i j k x=2 l x=3>",
       {"StartTag|a|b=|c=|d=|e=|f=|g=|h=|i=|j=|k=|l=|x=1"}},
      // An attribute's legacy reference before '=' or an alphanumeric
      // stays literal; in text it is decoded.
      {"<a href='?a&amp=1&ampb&amp;'>&ampb",
       {"StartTag|a|href=?a&amp=1&ampb&", "Character|&b"}},
      {"&#x80;&#0;&#xD800;&#x110000;&#",
       {"Character|\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&#"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tokensOf(c.input), c.tokens) << c.input;
  }
}

TEST(Tokenizer, ManyAttributesKeepTheFirstOfEachName) {
  std::string input = "<p";
  for (int i = 0; i < 3000; ++i) input += " a" + std::to_string(i % 1000);
  input += ">";
  Tokenizer tokenizer(input);
  Token token = tokenizer.next();
  ASSERT_EQ(token.kind, TokenKind::StartTag);
  ASSERT_EQ(token.attributeCount, 1000u);
  EXPECT_EQ(token.attributes[999].name, "a999");
}

TEST(Tokenizer, PlainTextIsAViewIntoTheInput) {
  const std::string input = "plain text<b>";
  Tokenizer tokenizer(input);
  Token text = tokenizer.next();
  ASSERT_EQ(text.kind, TokenKind::Character);
  EXPECT_EQ(text.data.data(), input.data());
  EXPECT_EQ(tokenizer.next().data, "b");
}

TEST(Tokenizer, SwitchedStatesEndOnlyAtTheirEndTag) {
  struct Case {
    ContentState state;
    std::string_view name;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {ContentState::Rawtext,
       "style",
       {"Character|a</b>&amp;", "EndTag|style"}},
      {ContentState::Rcdata, "title", {"Character|a</b>&", "EndTag|title"}},
      {ContentState::ScriptData,
       "script",
       {"Character|a</b>&amp;", "EndTag|script"}},
  };
  for (const Case& c : cases) {
    std::string input = "a</b>&amp;</" + std::string(c.name) + ">";
    EXPECT_EQ(tokenize(input, c.state, c.name), c.tokens) << c.name;
  }
}

}  // namespace
}  // namespace platform::html
