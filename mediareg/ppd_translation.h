// The translation string of a PPD option: the text print dialogs show for a page size, in the
// PPD's character set, with every byte the format does not allow written as a hex substring.
#pragma once

#include <string>
#include <string_view>

// Longest translation string a PPD may hold, as written (hex substrings counted as written).
inline constexpr size_t kMaxTranslationBytes = 80;

// The label name (UTF-8, as given on the command line) in the character set that the PPD's
// *LanguageEncoding names: "ISOLatin1" (also when the PPD names none) and "WindowsANSI" take
// every character up to U+00FF as one byte; "UTF-8" keeps the bytes; any other set keeps ASCII
// only. A character the set cannot hold becomes "?". A byte that is not part of valid UTF-8 is
// taken as a Latin-1 character of its own. Two names that differ only in characters the set cannot
// hold come out the same: the PPD cannot tell them apart.
std::string NameInPpdCharset(std::string_view name, std::string_view languageEncoding);

// The translation string for bytes in the PPD's character set: printable ASCII as it is, except
// ':', '<', '>', '/' and '"', which the syntax reserves; those, control bytes and bytes above 127
// are written as hex substrings ("<E9>", a run of them as one "<3AE9>"). The result may exceed
// kMaxTranslationBytes; the caller decides.
std::string EncodeTranslation(std::string_view charsetText);

// The bytes a translation string stands for: hex substrings decoded. A "<" without a valid closing
// hex substring is taken as it stands.
std::string DecodeTranslation(std::string_view translation);
