// Page size names as PPD translation strings: character set conversion and hex substrings.
#include "ppd_translation.h"

#include <cstdint>

namespace {

enum class Charset { kLatin1, kUtf8, kAscii };

// An empty encoding and the two Latin-1-like names map to Latin-1; any unrecognised name falls
// back to ASCII.
Charset CharsetOf(std::string_view languageEncoding) {
  if (languageEncoding.empty() || languageEncoding == "ISOLatin1" ||
      languageEncoding == "WindowsANSI")
    return Charset::kLatin1;
  if (languageEncoding == "UTF-8") return Charset::kUtf8;
  return Charset::kAscii;
}

// Length of the valid UTF-8 sequence at the start of text, and its code point; 0 when the first
// byte starts no valid sequence (overlong forms and surrogates are invalid).
size_t DecodeUtf8(std::string_view text, uint32_t* pCodePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  uint32_t value = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    *pCodePoint = lead;
    return 1;
  }
  // C0 and C1 are excluded because they only start overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  // A truncated sequence at the end of the text is invalid, not partly decoded.
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  // E0 80 80 decodes to 0, which is below the 0x800 minimum, so it is rejected as overlong. F4 90
  // 80 80 exceeds 0x10FFFF.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *pCodePoint = value;
  return length;
}

bool IsPlainTranslationByte(unsigned char c) {
  return c >= 0x20 && c < 0x7F && c != ':' && c != '<' && c != '>' && c != '/' && c != '"';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string NameInPpdCharset(std::string_view name, std::string_view languageEncoding) {
  const Charset charset = CharsetOf(languageEncoding);
  if (charset == Charset::kUtf8) return std::string(name);
  std::string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    uint32_t codePoint = 0;
    size_t length = DecodeUtf8(name.substr(i), &codePoint);
    // For example, a lone E9 byte becomes 'é' in Latin-1 and '?' in ASCII.
    if (length == 0) {  // not UTF-8: a Latin-1 byte
      codePoint = static_cast<uint8_t>(name[i]);
      length = 1;
    }
    const uint32_t limit = charset == Charset::kLatin1 ? 0xFF : 0x7F;
    // U+20AC is above 0xFF, so it becomes '?' even in Latin-1.
    out += codePoint <= limit ? static_cast<char>(codePoint) : '?';
    i += length;
  }
  return out;
}

std::string EncodeTranslation(std::string_view charsetText) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(charsetText.size() * 2);
  bool inHex = false;
  for (const char c : charsetText) {
    const auto byte = static_cast<unsigned char>(c);
    // Adjacent non-plain bytes share one hex substring. For example, the bytes 61 3A E9 become
    // "a<3AE9>".
    if (IsPlainTranslationByte(byte)) {
      if (inHex) out += '>';
      inHex = false;
      out += c;
    } else {
      if (!inHex) out += '<';
      inHex = true;
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
  if (inHex) out += '>';
  return out;
}

std::string DecodeTranslation(std::string_view translation) {
  std::string out;
  out.reserve(translation.size());
  size_t i = 0;
  while (i < translation.size()) {
    if (translation[i] == '<') {
      const size_t close = translation.find('>', i + 1);
      // A substring needs a closing '>' and an even number of hex digits; "<E>" fails and its '<'
      // is copied as a literal byte.
      bool valid = close != std::string_view::npos && (close - i - 1) % 2 == 0;
      for (size_t j = i + 1; valid && j < close; ++j) valid = HexValue(translation[j]) >= 0;
      if (valid) {
        for (size_t j = i + 1; j < close; j += 2)
          out += static_cast<char>(HexValue(translation[j]) * 16 + HexValue(translation[j + 1]));
        i = close + 1;
        continue;
      }
    }
    // An invalid "<" is copied alone, and scanning continues after it, so a later valid substring
    // is still decoded.
    out += translation[i++];
  }
  return out;
}
