// BitCast: std::bit_cast, written with the builtin it stands for in gcc and
// clang. The C++ library of the WebAssembly toolchain (libc++ 13) lacks
// std::bit_cast, and both targets compile the same code: everything that
// reads a value's bits as another type's goes through this.
#pragma once

namespace tamblo {

template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

}  // namespace tamblo
