// Result<T, E>: a value or an error, the return type of every fallible core
// operation.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// Wraps an error so that Result<T, E> can be built from it even when T and E
// are the same type: `return Err(error);`.
template <typename E>
struct Err {
  E error;
  explicit Err(E e) : error(std::move(e)) {}
};

template <typename E>
Err(E) -> Err<E>;

// Holds either a T (success) or an E (failure). Accessing the wrong side is a
// programmer mistake and asserts in debug builds; it never throws.
template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  using value_type = T;
  using error_type = E;

  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  template <typename F,
            typename = std::enable_if_t<std::is_constructible_v<E, F>>>
  Result(Err<F> err) : data_(std::in_place_index<1>, std::move(err.error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return *std::get_if<0>(&data_);
  }
  const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&data_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&data_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  E& error() & {
    assert(!ok());
    return *std::get_if<1>(&data_);
  }
  const E& error() const& {
    assert(!ok());
    return *std::get_if<1>(&data_);
  }
  E&& error() && {
    assert(!ok());
    return std::move(*std::get_if<1>(&data_));
  }

 private:
  std::variant<T, E> data_;
};

// Result of an operation that yields nothing on success.
struct Unit {};

}  // namespace platform
