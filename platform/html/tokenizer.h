// An HTML tokenizer (WHATWG HTML, section 13.2.5 "Tokenization"): UTF-8 text
// in, start tags, end tags, comments, DOCTYPEs and character runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::html {

enum class TokenKind : uint8_t {
  Character,  // a run of text, character references decoded
  StartTag,
  EndTag,
  Comment,
  Doctype,
  EndOfFile,
};

struct Attribute {
  std::string_view name;  // ASCII lower case
  std::string_view value;
};

// One token. Every view stays valid until the next call of Tokenizer::next.
struct Token {
  TokenKind kind = TokenKind::EndOfFile;
  // Character and Comment: the text. StartTag, EndTag: the tag name in ASCII
  // lower case. Doctype: the name.
  std::string_view data;
  // StartTag only (an end tag's attributes are dropped), the first of
  // duplicate names kept, in document order.
  const Attribute* attributes = nullptr;
  size_t attributeCount = 0;
  bool selfClosing = false;
  // Doctype only: which of name, public and system identifier are present,
  // and the force-quirks flag.
  bool hasName = false;
  bool hasPublicId = false;
  bool hasSystemId = false;
  bool forceQuirks = false;
  std::string_view publicId;
  std::string_view systemId;
};

// The states that a tree builder (or a test) switches the tokenizer into:
// the content models of text-holding elements.
enum class ContentState : uint8_t {
  Data,
  Rcdata,      // title, textarea
  Rawtext,     // style, xmp, iframe, noembed, noframes
  ScriptData,  // script
  Plaintext,   // plaintext
  CdataSection,
};

// Walks `input` once from start to end. Never fails: every input gives a
// token sequence ending with one EndOfFile, after which next keeps giving
// EndOfFile. Parse errors are not reported. Carriage returns are
// normalised to line feeds first (section 13.2.3.5). Time and memory are
// linear in the input; token buffers are reused, so the steady state
// allocates nothing. Text that needs no decoding is handed out as a view
// into the input. `input` must outlive the tokenizer and be UTF-8 (other
// bytes pass through as they are).
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view input);

  Token next();

  // Switches the content state, as the tree builder does after a start tag;
  // takes effect at the next character.
  void setState(ContentState state);
  // Sets the name an end tag must have to end RCDATA, RAWTEXT or script
  // data ("the last start tag"); every start tag emitted sets it too.
  void setLastStartTag(std::string_view name);
  // Lets `<![CDATA[` open a CDATA section, as in foreign (SVG, MathML)
  // content; otherwise it opens a bogus comment.
  void setCdataAllowed(bool allowed) { cdataAllowed_ = allowed; }

 private:
  enum class State : uint8_t;
  struct AttributeSpan {
    uint32_t nameStart, nameEnd, valueStart, valueEnd;
    bool duplicate;
  };

  int consume();
  void reconsume() { --pos_; }
  bool lookingAt(std::string_view word, bool caseInsensitive) const;
  void appendText(size_t start, size_t end);
  void appendText(std::string_view decoded);
  void flushTempAsText();
  void startTag(bool end);
  void startAttribute();
  void finishAttributeName();
  void appendAttributeValue(std::string_view bytes);
  void emitTag();
  void emitComment();
  void emitDoctype();
  void endInDoctype();
  void endInComment();
  void consumeCharacterReference(bool inAttribute);
  bool appropriateEndTag() const;
  void run();

  std::string_view input_;
  std::string normalised_;  // the input with CR and CR LF made LF, if needed
  size_t pos_ = 0;
  State state_;
  bool cdataAllowed_ = false;
  bool done_ = false;

  // Pending text: a view into the input while nothing was decoded, else in
  // textBuffer_.
  size_t textStart_ = 0;
  size_t textEnd_ = 0;
  bool textInBuffer_ = false;
  std::string textBuffer_;

  // The token being built, and the one ready to hand out after the text
  // before it.
  bool tagPending_ = false;
  Token ready_;
  bool endTag_ = false;
  bool selfClosing_ = false;
  std::string tagName_;
  std::string lastStartTag_;
  std::string attributeBytes_;
  std::vector<AttributeSpan> spans_;
  std::vector<Attribute> attributes_;
  // Names of a tag with many attributes, by hash: indices into spans_.
  static constexpr size_t kLinearAttributes = 8;
  static constexpr uint32_t kNoSlot = 0xFFFFFFFF;
  std::vector<uint32_t> nameTable_;
  size_t nameCount_ = 0;
  std::string comment_;
  std::string temp_;  // the temporary buffer of the end tag and escape states
  std::string doctypeName_, publicId_, systemId_;
  bool hasName_ = false, hasPublicId_ = false, hasSystemId_ = false;
  bool forceQuirks_ = false;
  bool haveToken_ = false;  // run() stopped with a token in ready_
  bool clearText_ = false;
};

}  // namespace platform::html
