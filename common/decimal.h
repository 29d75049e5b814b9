// How the settings library reads numbers: base 10 as strtol reads it (leading white space, an
// optional sign, digits up to the first other character; no digits give 0), then narrowed the
// way a 32-bit or 16-bit field keeps it.
#pragma once

#include <cstdint>
#include <cstdlib>

// The number's low 32 bits, read as a signed value.
inline int32_t ReadDecimal32(const char* pszText) {
  const long value = std::strtol(pszText, nullptr, 10);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long>(value)));
}

// The low 16 bits of a number, read as a signed value.
inline int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}
