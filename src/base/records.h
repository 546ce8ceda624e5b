// Field types of the box's data files. Every type has one-byte alignment, so a record made of them
// has no padding, needs no packing, and its fields can be passed by reference. All little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/cp437.h"

namespace quor {

namespace records_detail {
template <typename T, std::size_t N>
struct LeInt {
  std::uint8_t b[N]{};
  constexpr LeInt() = default;
  constexpr LeInt(T v) { set(v); }  // NOLINT: fields read and write like plain integers
  constexpr T get() const {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (std::size_t i = 0; i < N; ++i) v |= static_cast<U>(static_cast<U>(b[i]) << (8 * i));
    return static_cast<T>(v);
  }
  constexpr void set(T v) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(v);
    for (std::size_t i = 0; i < N; ++i) b[i] = static_cast<std::uint8_t>(u >> (8 * i));
  }
  constexpr operator T() const { return get(); }  // NOLINT
  constexpr LeInt& operator=(T v) {
    set(v);
    return *this;
  }
  constexpr LeInt& operator+=(T v) {
    set(static_cast<T>(get() + v));
    return *this;
  }
  constexpr LeInt& operator-=(T v) {
    set(static_cast<T>(get() - v));
    return *this;
  }
  constexpr LeInt& operator++() { return *this += 1; }
  constexpr LeInt& operator--() { return *this -= 1; }
};
}  // namespace records_detail

using le16 = records_detail::LeInt<std::uint16_t, 2>;   // word
using lei16 = records_detail::LeInt<std::int16_t, 2>;   // integer
using le32 = records_detail::LeInt<std::uint32_t, 4>;   // 32-bit unsigned
using lei32 = records_detail::LeInt<std::int32_t, 4>;   // longint
static_assert(sizeof(le16) == 2 && alignof(le16) == 1 && sizeof(lei32) == 4 && alignof(lei32) == 1);

// A text with a length byte and room for N characters. A length byte above N reads as N.
template <std::size_t N>
struct PStr {
  static_assert(N >= 1 && N <= 255);
  std::uint8_t len = 0;
  char s[N]{};
  std::size_t size() const { return len > N ? N : len; }
  Text str() const { return Text(s, size()); }
  operator Text() const { return str(); }  // NOLINT
  // Cuts to N characters; the bytes behind the new length are left as they were.
  void set(std::string_view v) {
    std::size_t n = v.size() > N ? N : v.size();
    std::memcpy(s, v.data(), n);
    len = static_cast<std::uint8_t>(n);
  }
  PStr& operator=(std::string_view v) {
    set(v);
    return *this;
  }
  bool empty() const { return size() == 0; }
};

// A set of NBits bits: bit k is bit k%8 of byte k/8.
template <std::size_t NBits>
struct BitSet {
  static_assert(NBits % 8 == 0);
  static constexpr std::size_t kBits = NBits;
  std::uint8_t b[NBits / 8]{};
  bool test(std::size_t k) const { return k < NBits && (b[k / 8] >> (k % 8)) & 1; }
  void set(std::size_t k, bool on = true) {
    if (k >= NBits) return;
    if (on)
      b[k / 8] = static_cast<std::uint8_t>(b[k / 8] | (1u << (k % 8)));
    else
      b[k / 8] = static_cast<std::uint8_t>(b[k / 8] & ~(1u << (k % 8)));
  }
  void reset(std::size_t k) { set(k, false); }
  void clear() { std::memset(b, 0, sizeof b); }
  bool none() const {
    for (auto x : b)
      if (x) return false;
    return true;
  }
  bool operator==(const BitSet&) const = default;
};
using Set256 = BitSet<256>;
using Set512 = BitSet<512>;

// A one-byte boolean: non-zero is true, true is written as 1.
struct Bool8 {
  std::uint8_t v = 0;
  constexpr Bool8() = default;
  constexpr Bool8(bool x) : v(x ? 1 : 0) {}  // NOLINT
  constexpr operator bool() const { return v != 0; }  // NOLINT
  constexpr Bool8& operator=(bool x) {
    v = x ? 1 : 0;
    return *this;
  }
};

// The 6-byte real: byte 0 the exponent biased by 129 (0 means the value 0), bytes 1..5 the
// mantissa without its leading one, least significant first, and the sign in the top bit of byte 5.
struct Real48 {
  std::uint8_t b[6]{};
  double get() const;
  void set(double v);
  operator double() const { return get(); }  // NOLINT
  Real48& operator=(double v) {
    set(v);
    return *this;
  }
};
static_assert(sizeof(Real48) == 6 && alignof(Real48) == 1);

// Reserved bytes: kept as read.
template <std::size_t N>
using Reserved = std::uint8_t[N];

// Puts every record type of the data files to the test at compile time.
#define QUOR_RECORD_SIZE(T, n)                                                   \
  static_assert(sizeof(T) == (n), #T " must be " #n " bytes");                   \
  static_assert(alignof(T) == 1, #T " must have one-byte alignment");            \
  static_assert(std::is_trivially_copyable_v<T>, #T " must be trivially copyable")
#define QUOR_FIELD_AT(T, field, off) \
  static_assert(offsetof(T, field) == (off), #T "." #field " must lie at " #off)

}  // namespace quor
