// Fuzz target: the settings library's text operations on any line: custom label entries
// (ParseCustomLabelEntry, ReadEntryNameLength), blank removal and key/value splitting
// (StripBlanks, SplitKeyValue) and brace lists (IsValueInList).
// The input is a line, a value and a brace list, separated by NUL bytes. Every text is handed
// over in a heap block of exactly its size, so that reading or writing one byte past it is a
// sanitizer report; the output buffers have exactly the sizes the contracts give.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cvfiletool.h"
#include "fuzz_support.h"

namespace {

// A heap copy of the text with its terminator and not one byte more.
std::unique_ptr<char[]> BoundedCopy(std::string_view text) {
  std::unique_ptr<char[]> copy(new char[text.size() + 1]);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void CheckCustomLabelEntry(const std::string& line) {
  const std::unique_ptr<char[]> text = BoundedCopy(line);
  std::unique_ptr<char[]> name(new char[kEntryNameBufferSize]);
  std::unique_ptr<char[]> identifier(new char[kIdentifierLength + 1]);
  std::memset(name.get(), 0x5A, kEntryNameBufferSize);
  std::memset(identifier.get(), 0x5A, kIdentifierLength + 1);

  const int result = ParseCustomLabelEntry(text.get(), name.get(), identifier.get());
  fuzz::Check(result == -1 || result == 0 || result == 1, "unexpected result");
  fuzz::Check((result == -1) == line.empty(), "-1 is for the empty line only");

  const size_t marker = line.find(kIdentifierMarker);
  if (marker != std::string::npos) {
    // Positions 3 and 4 after the marker: two hex digits give their number, up to 99.
    const int stated = ReadEntryNameLength(text.get() + marker);
    const int high = marker + 3 < line.size() ? HexValue(line[marker + 3]) : -1;
    const int low = marker + 4 < line.size() ? HexValue(line[marker + 4]) : -1;
    const int expected = high < 0 || low < 0 || high * 16 + low > 99 ? -1 : high * 16 + low;
    fuzz::Check(stated == expected, "name length read wrongly");
  }

  if (result != 1) {
    for (int i = 0; i < kEntryNameBufferSize; ++i)
      fuzz::Check(name[i] == 0x5A, "name buffer written although no entry was read");
    for (int i = 0; i <= kIdentifierLength; ++i)
      fuzz::Check(identifier[i] == 0x5A, "identifier buffer written although no entry was read");
    return;
  }
  // An entry read: the first marker, 15 identifier characters, "/", then at most the stated
  // number of name characters.
  fuzz::Check(marker != std::string::npos && line.size() > marker + kIdentifierLength &&
                  line[marker + kIdentifierLength] == '/',
              "entry read without a marker and a slash at position 15");
  fuzz::Check(std::memchr(identifier.get(), '\0', kIdentifierLength + 1) &&
                  line.compare(marker, kIdentifierLength, identifier.get()) == 0 &&
                  std::strlen(identifier.get()) == kIdentifierLength,
              "identifier is not the 15 characters from the marker on");
  fuzz::Check(!std::strpbrk(identifier.get(), " \t"), "entry read with a blank in its identifier");
  fuzz::Check(std::memchr(name.get(), '\0', kEntryNameBufferSize), "name not terminated");
  const int stated = ReadEntryNameLength(text.get() + marker);
  const std::string rest = line.substr(marker + kIdentifierLength + 1);
  fuzz::Check(stated >= 0 && rest.substr(0, static_cast<size_t>(stated)) == name.get(),
              "name is not the stated number of characters after the slash");
}

void CheckSplitKeyValue(const std::string& line) {
  const std::unique_ptr<char[]> text = BoundedCopy(line);
  fuzz::Check(StripBlanks(text.get()) == text.get(), "StripBlanks returned another pointer");
  std::string stripped = line;
  std::erase_if(stripped, [](char c) { return c == ' ' || c == '\t'; });
  fuzz::Check(stripped == text.get(), "StripBlanks removed something else than spaces and tabs");

  // The value buffer holds strlen(line) + 1 bytes, as the contract asks.
  const size_t length = std::strlen(text.get());
  std::unique_ptr<char[]> value(new char[length + 1]);
  std::memset(value.get(), 0x5A, length + 1);
  const int result = SplitKeyValue(text.get(), value.get());
  const size_t equals = stripped.find('=');
  if (equals == std::string::npos) {
    fuzz::Check(result == -2, "no '=' must give -2");
    for (size_t i = 0; i <= length; ++i)
      fuzz::Check(value[i] == 0x5A, "value written for a line without '='");
    return;
  }
  fuzz::Check(stripped.substr(equals + 1) == value.get(), "value is not the text after the '='");
  const std::string key = stripped.substr(0, equals);
  int expected = -1;
  for (int i = 0; i < g_RcInfo.nItemCount && expected < 0; ++i)
    if (key == g_RcInfo.pItems[i].pszKeyName) expected = i;
  fuzz::Check(result == expected, "key matched to the wrong item");
}

void CheckValueInList(const std::string& value, const std::string& list) {
  const std::unique_ptr<char[]> valueText = BoundedCopy(value);
  int keywordResult = -1;
  for (int type = -1; type <= 4; ++type) {
    const std::unique_ptr<char[]> listText = BoundedCopy(list);
    const int result = IsValueInList(type, valueText.get(), listText.get());
    fuzz::Check(result == 0 || result == 1, "unexpected result");
    fuzz::Check(std::strcmp(valueText.get(), value.c_str()) == 0, "the value was changed");
    if (type != kTypeChoice && type != kTypeFixed && type != kTypeNumeric)
      fuzz::Check(result == 0, "a type that is no item type found something");
    if (type == kTypeChoice || type == kTypeFixed) {
      fuzz::Check(list == listText.get(), "a keyword list was changed");
      if (result == 1) fuzz::Check(list.find(value) != std::string::npos, "keyword not in list");
      if (keywordResult >= 0) fuzz::Check(result == keywordResult, "types 0 and 2 disagree");
      keywordResult = result;
    }
  }
  fuzz::Check(IsValueInList(kTypeChoice, nullptr, nullptr) == 0, "null texts found something");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool reset = (ResetSettings(), true);
  (void)reset;
  std::vector<std::string> fields = fuzz::SplitFields(data, size);
  fields.resize(3);  // missing fields are empty, further ones are not used
  CheckCustomLabelEntry(fields[0]);
  CheckSplitKeyValue(fields[0]);
  CheckValueInList(fields[1], fields[2]);
  return 0;
}
