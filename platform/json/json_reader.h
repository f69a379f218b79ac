// Schema-driven JSON reader: JSON read straight into records by field tables.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/result/cancel.h"
#include "platform/result/result.h"

namespace platform::json {

// How a C++ destination is filled from JSON (RFC 8259).
enum class Kind : uint8_t {
  Bool,      // true / false
  U64,       // a JSON integer from 0 to 2^64-1
  I64,       // a JSON integer from -2^63 to 2^63-1
  F64,       // any JSON number
  String,    // a JSON string, unescaped and valid UTF-8
  Sequence,  // a JSON array of one element type
  Record,    // a JSON object of named members, or an array of its members
  // A JSON string as String, or a JSON number kept as its text as written.
  StringOrNumber,
  // A JSON string as String, handed to a function instead of being stored.
  Converted,
};

struct Field;

// A text that a document may also give as a JSON number: a string is read
// as for std::string, a number is kept as its text exactly as written
// (1.5e3 gives "1.5e3", -0 gives "-0"), whatever its magnitude (1e999999
// too). Messages expect "a string".
struct StringOrNumber {
  std::string text;
};

// A record: the name its messages use ("struct <name>") and its members in
// declaration order, which is also the order of its array form.
struct RecordInfo {
  std::string_view name;
  std::span<const Field> fields;
  uint64_t required = 0;  // bit i set: fields[i] is required
};

// Describes one destination type. Records are reached through a function so
// that a record may contain sequences of itself.
struct Type {
  Kind kind;
  const Type* element = nullptr;              // Sequence
  void* (*append)(void* sequence) = nullptr;  // Sequence: new last element
  const RecordInfo& (*record)() = nullptr;    // Record
  // Converted: takes the text, valid only during the call, into `dest`.
  void (*convert)(std::string_view text, void* dest) = nullptr;
};

// One member of a record. `slot` returns where the member's value goes; for
// an optional member it first makes the std::optional hold a value. A
// required member must be present and not null; an optional one may be
// missing or null, both of which leave it empty. `leavesOutMisfit`: a JSON
// number that the member's number type cannot hold also leaves it empty.
struct Field {
  std::string_view name;
  const Type* type;
  bool required;
  void* (*slot)(void* record);
  bool leavesOutMisfit = false;
};

// Specialise for every record type R:
//   template <> struct platform::json::Schema<R> {
//     static constexpr std::string_view kName = "R";
//     static constexpr platform::json::Field kFields[] = {
//         platform::json::required<&R::id>("id"),
//         platform::json::optional<&R::title>("title")};
//   };
template <typename R>
struct Schema;

// A JSON array whose elements are handed on as they are read instead of
// being kept: `next()` returns where the next element is to be read, after
// taking the one read before (the caller takes the last one when reading
// ends). So an array of a million records never holds more than one.
template <typename T>
concept Streamed = requires(T& sink) {
  typename T::Element;
  { sink.next() } -> std::same_as<typename T::Element*>;
};

namespace detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Value = T;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {
  using Element = T;
};

template <typename M>
struct MemberOf;
template <typename C, typename M>
struct MemberOf<M C::*> {
  using Class = C;
  using Member = M;
};

template <typename R>
constexpr uint64_t requiredOf() {
  uint64_t mask = 0;
  for (size_t i = 0; i < std::size(Schema<R>::kFields); ++i) {
    if (Schema<R>::kFields[i].required) mask |= uint64_t{1} << i;
  }
  return mask;
}

template <typename R>
const RecordInfo& recordInfo() {
  static_assert(std::size(Schema<R>::kFields) <= 64,
                "a record has at most 64 members");
  static constexpr RecordInfo kInfo{Schema<R>::kName,
                                    std::span<const Field>(Schema<R>::kFields),
                                    requiredOf<R>()};
  return kInfo;
}

template <typename T>
void* appendTo(void* sequence) {
  auto& elements = *static_cast<std::vector<T>*>(sequence);
  elements.emplace_back();
  return &elements.back();
}

template <typename T>
void* nextOf(void* sink) {
  return static_cast<T*>(sink)->next();
}

template <typename T>
constexpr Type makeType();

}  // namespace detail

// The description of T: bool, uint64_t, int64_t, double, std::string,
// StringOrNumber, std::vector of a described type, a Streamed sequence of
// one, or a record with a Schema.
template <typename T>
inline constexpr Type kTypeOf = detail::makeType<T>();

namespace detail {

template <typename T>
constexpr Type makeType() {
  if constexpr (std::is_same_v<T, bool>) {
    return Type{Kind::Bool};
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return Type{Kind::U64};
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return Type{Kind::I64};
  } else if constexpr (std::is_same_v<T, double>) {
    return Type{Kind::F64};
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Type{Kind::String};
  } else if constexpr (std::is_same_v<T, StringOrNumber>) {
    return Type{Kind::StringOrNumber};
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    return Type{Kind::Sequence, &kTypeOf<E>, &appendTo<E>};
  } else if constexpr (Streamed<T>) {
    using E = typename T::Element;
    return Type{Kind::Sequence, &kTypeOf<E>, &nextOf<T>};
  } else {
    static_assert(std::is_class_v<T>, "not a type the JSON reader fills");
    return Type{Kind::Record, nullptr, nullptr, &recordInfo<T>};
  }
}

template <auto M>
void* requiredSlot(void* record) {
  using Traits = MemberOf<decltype(M)>;
  return &(static_cast<typename Traits::Class*>(record)->*M);
}

template <typename Member, auto F>
void convertInto(std::string_view text, void* dest) {
  F(text, *static_cast<Member*>(dest));
}

template <typename Member, auto F>
inline constexpr Type kConvertedType{Kind::Converted, nullptr, nullptr, nullptr,
                                     &convertInto<Member, F>};

template <auto M>
void* optionalSlot(void* record) {
  using Traits = MemberOf<decltype(M)>;
  auto& member = static_cast<typename Traits::Class*>(record)->*M;
  member.emplace();
  return &*member;
}

}  // namespace detail

// A member that must be present and not null. `M` points to a data member
// that is not a std::optional.
template <auto M>
constexpr Field required(std::string_view name) {
  using Member = typename detail::MemberOf<decltype(M)>::Member;
  static_assert(!detail::IsOptional<Member>::value,
                "a required member is not a std::optional");
  return Field{name, &kTypeOf<Member>, true, &detail::requiredSlot<M>};
}

// A member that may be missing or null. `M` points to a std::optional data
// member, left empty in both cases.
template <auto M>
constexpr Field optional(std::string_view name) {
  using Member = typename detail::MemberOf<decltype(M)>::Member;
  static_assert(detail::IsOptional<Member>::value,
                "an optional member is a std::optional");
  using Value = typename detail::IsOptional<Member>::Value;
  return Field{name, &kTypeOf<Value>, false, &detail::optionalSlot<M>};
}

// An optional member of type u64, i64 or f64 that a number the type cannot
// hold (a fraction or a negative value for u64, a magnitude beyond the
// type's range) leaves empty instead of failing the document, as a lenient
// reader of a value that is only informative must. A value that is not a
// number still fails as for optional<M>.
template <auto M>
constexpr Field optionalNumber(std::string_view name) {
  using Member = typename detail::MemberOf<decltype(M)>::Member;
  using Value = typename detail::IsOptional<Member>::Value;
  static_assert(std::is_same_v<Value, uint64_t> ||
                    std::is_same_v<Value, int64_t> ||
                    std::is_same_v<Value, double>,
                "an optional member of a number type");
  Field field = optional<M>(name);
  field.leavesOutMisfit = true;
  return field;
}

// A member whose JSON string is not stored but handed, as read, to
// `F(text, member)`, which keeps what it needs of it (a date parsed, a URL
// resolved) without a copy of the text; `text` is valid only during the
// call. `M` points to a data member of any type, which F fills. A required
// one must be present and not null; an optional one may be missing or null,
// both of which leave the member as it was, and F is then not called.
// Messages expect "a string".
template <auto M, auto F>
constexpr Field converted(std::string_view name, bool required) {
  using Member = typename detail::MemberOf<decltype(M)>::Member;
  static_assert(std::is_invocable_v<decltype(F), std::string_view, Member&>,
                "F takes the text and the member");
  return Field{name, &detail::kConvertedType<Member, F>, required,
               &detail::requiredSlot<M>};
}

// Why reading stopped, and where: `line` counts from 1; `column` is the
// number of bytes read on that line, so it is the 1-based column of the
// last byte the reader looked at (0 right after a line feed).
struct Error {
  std::string reason;  // e.g. "missing field `title`"
  uint64_t line = 0;
  uint64_t column = 0;
  // The byte offset of the same place: that last byte, or the start of the
  // line when column is 0.
  uint64_t offset = 0;

  // The reason followed by " at line L column C".
  std::string message() const;
};

// Reads one JSON document into `out`, a default-constructed object of the
// type `type` describes. Leading and trailing JSON white space is allowed;
// anything else after the value fails with "trailing characters". Members a
// record does not name are skipped whatever their value, without being
// stored. A \u escape of a UTF-16 surrogate that is not half of a pair
// reads as U+FFFD, so strings are always valid UTF-8. Arrays and objects nest
// at most 128 deep. No document tree is built: strings are copied only into
// their destinations. Once `cancel` is set, reading fails with "the parse
// was cancelled" within CancelCheck::kIntervalBytes of input.
//
// With `lenient`, a value of the wrong kind (told by its first character:
// a string where a number is due, a number where a record is due, null or
// anything else in a sequence of strings ...) is skipped instead of
// failing the read, where it is a member (an optional one stays empty, a
// required one keeps its default value and counts as present) or an
// element of a sequence (which is not appended); `lenient` counts the
// values skipped and keeps the byte offset of the first. A value of the
// right kind that does not fit (a negative number for an unsigned member)
// still fails. A raw control character in a string is kept as it is
// (counted, with the offset of the first). And the end of the input, where
// the document is not over, ends the read with success: an open string is
// closed (without an escape or a UTF-8 sequence it cuts), a member or
// element without a value, or whose number or literal runs to the end (it
// may be cut), is left out, and every open array and record is closed,
// its missing required members keeping their default values; `truncated`
// is then set, and `truncatedOffset` is that of the last byte.
struct Leniency {
  uint64_t skipped = 0;
  size_t firstOffset = 0;
  uint64_t rawControls = 0;
  size_t firstRawControlOffset = 0;
  bool truncated = false;
  size_t truncatedOffset = 0;
};

// `utf8` says what the caller knows of the input's bytes: Unchecked, every
// string read is checked as UTF-8 and one that is not fails with "invalid
// unicode code point"; WellFormed, the whole input is well-formed UTF-8
// (the UTF-8 form of a JavaScript string, or text a decoder wrote), so the
// check would only repeat what is known. Wrongly set, a string's bytes are
// kept as they are.
enum class Utf8 : uint8_t { Unchecked, WellFormed };
Result<Unit, Error> readInto(std::string_view input, const Type& type,
                             void* out, const CancelFlag* cancel = nullptr,
                             Leniency* lenient = nullptr,
                             Utf8 utf8 = Utf8::Unchecked);

// readInto for a described type T.
template <typename T>
Result<T, Error> read(std::string_view input) {
  T value{};
  auto status = readInto(input, kTypeOf<T>, &value);
  if (!status.ok()) return Err(std::move(status).error());
  return value;
}

}  // namespace platform::json
