// Custom label formats as named page sizes of a PPD held in memory.
#include "ppd_sizes.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "label_geometry.h"
#include "ppd_entries.h"
#include "ppd_translation.h"

namespace {

// Each page size is made of entries of these four main keywords that share its option keyword;
// RemoveSizeEntries takes out entries of any of them, inside or outside the UI blocks.
constexpr std::string_view kSizeKeywords[] = {"PageSize", "PageRegion", "ImageableArea",
                                              "PaperDimension"};
// Default entries name a size in their value, not in an option keyword, so MoveDefaults rewrites
// them rather than removing them.
constexpr std::string_view kDefaultKeywords[] = {"DefaultPageSize", "DefaultPageRegion",
                                                 "DefaultImageableArea", "DefaultPaperDimension"};
// RemoveLabelPageSizes prefers this keyword as the new default whenever the PageSize block still
// holds it after the removal.
constexpr std::string_view kFallbackDefault = "29x90";

// An "*OpenUI *<option>" ... "*CloseUI: *<option>" block: indexes into the entries.
struct UiBlock {
  size_t open = 0;
  size_t close = 0;
  bool found = false;
};

// Matches the first "*OpenUI" whose option is '*' followed by the name, then the first "*CloseUI"
// after it whose value is the same. For example, "PageSize" matches option "*PageSize", whose size
// is 9. An open with no matching close returns found == false, so it counts as no block at all.
UiBlock FindUiBlock(const std::vector<PpdEntry>& entries, std::string_view option) {
  UiBlock block;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PpdEntry& entry = entries[i];
    if (!block.found && entry.keyword == "OpenUI" && entry.option.size() == option.size() + 1 &&
        entry.option[0] == '*' && entry.option.substr(1) == option) {
      block.open = i;
      block.found = true;
    } else if (block.found && entry.keyword == "CloseUI" && entry.value.size() > 1 &&
               entry.value[0] == '*' && entry.value.substr(1) == option) {
      block.close = i;
      return block;
    }
  }
  return {};
}

bool IsSizeKeyword(std::string_view keyword) {
  return std::find(std::begin(kSizeKeywords), std::end(kSizeKeywords), keyword) !=
         std::end(kSizeKeywords);
}

bool IsDefaultKeyword(std::string_view keyword) {
  return std::find(std::begin(kDefaultKeywords), std::end(kDefaultKeywords), keyword) !=
         std::end(kDefaultKeywords);
}

bool Contains(const std::vector<std::string_view>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The PPD's *LanguageEncoding ("" when it names none).
std::string_view LanguageEncodingOf(const std::vector<PpdEntry>& entries) {
  for (const PpdEntry& entry : entries)
    if (entry.keyword == "LanguageEncoding") return entry.value;
  return {};
}

// The option keywords of the custom label sizes in the PageSize block whose translation string
// stands for the name (given in the PPD's character set).
std::vector<std::string_view> SizesNamed(const std::vector<PpdEntry>& entries,
                                         const UiBlock& pageSizeBlock,
                                         std::string_view charsetName) {
  std::vector<std::string_view> keywords;
  // Only entries strictly between the OpenUI and CloseUI entries are looked at. The name is
  // compared after decoding, so "<E9>" and the raw byte E9 count as the same name. Sizes whose
  // keyword is not a label identifier never match, so the driver's own sizes are never picked
  // whatever they are called.
  for (size_t i = pageSizeBlock.open + 1; i < pageSizeBlock.close; ++i) {
    const PpdEntry& entry = entries[i];
    if (entry.keyword == "PageSize" && IsLabelIdentifier(entry.option) &&
        !Contains(keywords, entry.option) && DecodeTranslation(entry.translation) == charsetName)
      keywords.push_back(entry.option);
  }
  return keywords;
}

// One change to the text: the bytes [begin, end) give way to text (an insertion when begin is
// end). Edits never overlap; an insertion at the offset where a removal starts goes first.
struct TextEdit {
  size_t begin;
  size_t end;
  std::string text;
};

// Edits are sorted by begin. At an equal begin, an insertion goes before a removal. stable_sort
// keeps insertions at the same offset in the order they were pushed: AddLabelPageSize can place
// ImageableArea and PaperDimension at one offset, and ImageableArea stays first.
std::string ApplyEdits(std::string_view ppd, std::vector<TextEdit>* pEdits) {
  std::stable_sort(pEdits->begin(), pEdits->end(), [](const TextEdit& a, const TextEdit& b) {
    if (a.begin != b.begin) return a.begin < b.begin;
    return a.begin == a.end && b.begin != b.end;
  });
  std::string out;
  size_t extra = 0;
  for (const TextEdit& edit : *pEdits) extra += edit.text.size();
  // Removals only shorten the text, so the original size plus all inserted text is an upper bound.
  out.reserve(ppd.size() + extra);
  size_t copied = 0;
  for (const TextEdit& edit : *pEdits) {
    // Copies the untouched bytes between the previous edit's end and this edit's begin. This needs
    // non-overlapping, sorted edits: an insertion at X followed by a removal of [X, Y) copies up
    // to X, inserts, then copies nothing and skips to Y.
    out.append(ppd.substr(copied, edit.begin - copied));
    out += edit.text;
    copied = edit.end;
  }
  out.append(ppd.substr(copied));
  return out;
}

// Edits that take out every size entry whose option keyword is in the list.
void RemoveSizeEntries(const std::vector<PpdEntry>& entries,
                       const std::vector<std::string_view>& keywords,
                       std::vector<TextEdit>* pEdits) {
  // Default entries have no option keyword and their keywords are not in kSizeKeywords, so they
  // are never removed here; MoveDefaults handles them.
  for (const PpdEntry& entry : entries)
    if (IsSizeKeyword(entry.keyword) && Contains(keywords, entry.option))
      pEdits->push_back({entry.begin, entry.end, {}});
}

// Edits that point every default naming a size in the list at the new default instead.
void MoveDefaults(const std::vector<PpdEntry>& entries,
                  const std::vector<std::string_view>& keywords, std::string_view newDefault,
                  std::string_view lineEnd, std::vector<TextEdit>* pEdits) {
  for (const PpdEntry& entry : entries) {
    // Only defaults without an option keyword whose value is one of the listed sizes are
    // rewritten. The whole entry [begin, end) is replaced by one line, for example
    // "*DefaultPageSize: CvL00000000001A" plus the file's line end.
    if (!IsDefaultKeyword(entry.keyword) || !entry.option.empty() ||
        !Contains(keywords, entry.value))
      continue;
    std::string line = "*";
    line.append(entry.keyword).append(": ").append(newDefault).append(lineEnd);
    pEdits->push_back({entry.begin, entry.end, std::move(line)});
  }
}

// Where a new entry of the keyword goes outside the blocks: after the last entry of that keyword
// that stays, else at the fallback offset.
size_t AfterLastKept(const std::vector<PpdEntry>& entries, std::string_view keyword,
                     const std::vector<std::string_view>& removed, size_t fallback) {
  // Entries whose size is being removed are skipped, because their text disappears. The result is
  // the end of the last kept entry of that keyword with an option keyword, in file order.
  size_t offset = fallback;
  bool found = false;
  for (const PpdEntry& entry : entries) {
    if (entry.keyword == keyword && !entry.option.empty() && !Contains(removed, entry.option)) {
      offset = entry.end;
      found = true;
    }
  }
  return found ? offset : fallback;
}

std::string EntryLine(std::string_view keyword, const LabelPageSize& size,
                      std::string_view translation, std::string_view value,
                      std::string_view lineEnd) {
  // Builds "*Keyword identifier/translation: \"value\"" plus the line end. The value is always
  // quoted, even for plain numbers.
  std::string line = "*";
  line.append(keyword).append(" ").append(size.identifier).append("/").append(translation);
  line.append(": \"").append(value).append("\"").append(lineEnd);
  return line;
}

}  // namespace

bool IsLabelIdentifier(std::string_view text) {
  // Only upper-case hex digits count, so "CvL00000000001a" is not a label identifier.
  if (text.size() != 15 || text.substr(0, 3) != "CvL") return false;
  return std::all_of(text.begin() + 3, text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

bool IsPrintableLabelSize(int64_t lWidth, int64_t lHeight) {
  // Only the height has an upper limit here; a zero or negative width or height is refused before
  // the imaging area is computed.
  if (lWidth <= 0 || lHeight <= 0 || lHeight > kMaxPageSizeHeight) return false;
  const LabelImagingArea area = ImagingAreaOf(lWidth, lHeight);
  // Compared as the PPD writes them: the two decimals must still be in order.
  return PpdNumber(area.left) != PpdNumber(area.right) && area.left < area.right &&
         PpdNumber(area.lower) != PpdNumber(area.upper) && area.lower < area.upper;
}

std::string PpdNumber(double value) {
  char buffer[64];
  // to_chars ignores the locale, so 72.5 always becomes "72.50", never "72,50".
  const std::to_chars_result result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (result.ec != std::errc()) return "0.00";  // cannot happen for the sizes allowed here
  return std::string(buffer, result.ptr);
}

PpdEditResult AddLabelPageSize(std::string_view ppd, const LabelPageSize& size,
                               std::string* pResult) {
  // Checked before the PPD is scanned, so an unprintable size never touches the text.
  if (!IsPrintableLabelSize(size.lWidth, size.lHeight)) return PpdEditResult::kSizeNotPrintable;
  const std::vector<PpdEntry> entries = ScanPpdEntries(ppd);
  const UiBlock pageSizeBlock = FindUiBlock(entries, "PageSize");
  if (!pageSizeBlock.found) return PpdEditResult::kNoPageSizeBlock;
  // The PageRegion block is optional: without it, no *PageRegion entry is written.
  const UiBlock pageRegionBlock = FindUiBlock(entries, "PageRegion");

  const std::string charsetName = NameInPpdCharset(size.name, LanguageEncodingOf(entries));
  const std::string translation = EncodeTranslation(charsetName);
  // The limit applies to the encoded form. For example, 30 'é' in a Latin-1 PPD become "<E9E9…>",
  // which is 2 + 60 = 62 bytes and passes; 40 of them (82 bytes) fail.
  if (translation.size() > kMaxTranslationBytes) return PpdEditResult::kNameTooLong;

  std::vector<std::string_view> replaced = SizesNamed(entries, pageSizeBlock, charsetName);
  // The identifier itself is always replaced, so adding the same identifier again rewrites its
  // entries rather than duplicating them.
  if (!Contains(replaced, size.identifier)) replaced.push_back(size.identifier);

  const LabelImagingArea area = ImagingAreaOf(size.lWidth, size.lHeight);
  const std::string width = PpdNumber(MillimetresToPoints(size.lWidth));
  const std::string height = PpdNumber(MillimetresToPoints(size.lHeight));
  const std::string code =
      "<</PageSize[" + width + " " + height + "]/ImagingBBox null>>setpagedevice";
  const std::string imageable = PpdNumber(area.left) + " " + PpdNumber(area.lower) + " " +
                                PpdNumber(area.right) + " " + PpdNumber(area.upper);
  const std::string_view lineEnd = PpdLineEnd(ppd);

  std::vector<TextEdit> edits;
  RemoveSizeEntries(entries, replaced, &edits);
  // Inserting at the CloseUI entry's begin makes the new *PageSize the last entry of the block. A
  // removed entry that ends exactly there does not overlap this insertion.
  edits.push_back({entries[pageSizeBlock.close].begin, entries[pageSizeBlock.close].begin,
                   EntryLine("PageSize", size, translation, code, lineEnd)});
  // The later of the two CloseUI entries' ends is where *ImageableArea goes when no other
  // *ImageableArea entry stays.
  size_t afterBlocks = entries[pageSizeBlock.close].end;
  if (pageRegionBlock.found) {
    edits.push_back({entries[pageRegionBlock.close].begin, entries[pageRegionBlock.close].begin,
                     EntryLine("PageRegion", size, translation, code, lineEnd)});
    afterBlocks = std::max(afterBlocks, entries[pageRegionBlock.close].end);
  }
  const size_t areaAt = AfterLastKept(entries, "ImageableArea", replaced, afterBlocks);
  edits.push_back(
      {areaAt, areaAt, EntryLine("ImageableArea", size, translation, imageable, lineEnd)});
  // With no kept *PaperDimension entry, this falls back to areaAt itself. The two insertions then
  // share one offset, and ApplyEdits keeps ImageableArea first.
  const size_t dimensionAt = AfterLastKept(entries, "PaperDimension", replaced, areaAt);
  edits.push_back({dimensionAt, dimensionAt,
                   EntryLine("PaperDimension", size, translation, width + " " + height, lineEnd)});
  // A default that named a label of this name now names its new size.
  std::vector<std::string_view> movedAway;
  // Defaults that already name the identifier stay valid, because the identifier is written again,
  // so they are left untouched.
  for (std::string_view keyword : replaced)
    if (keyword != size.identifier) movedAway.push_back(keyword);
  MoveDefaults(entries, movedAway, size.identifier, lineEnd, &edits);

  std::string result = ApplyEdits(ppd, &edits);
  // For example, adding a size again whose entries already sat exactly where they are written
  // gives back the same bytes.
  if (result == ppd) return PpdEditResult::kUnchanged;
  *pResult = std::move(result);
  return PpdEditResult::kChanged;
}

PpdEditResult RemoveLabelPageSizes(std::string_view ppd, std::string_view name,
                                   std::string* pResult, size_t* pRemoved) {
  *pRemoved = 0;
  const std::vector<PpdEntry> entries = ScanPpdEntries(ppd);
  const UiBlock pageSizeBlock = FindUiBlock(entries, "PageSize");
  if (!pageSizeBlock.found) return PpdEditResult::kNoPageSizeBlock;
  // The PageSize block is found first, because SizesNamed only looks inside it.
  const std::vector<std::string_view> removed =
      SizesNamed(entries, pageSizeBlock, NameInPpdCharset(name, LanguageEncodingOf(entries)));
  if (removed.empty()) return PpdEditResult::kUnchanged;

  // The sizes left, for a default that named one taken out.
  std::string_view newDefault;
  // Takes the first remaining option in the block, but switches to "29x90" wherever that appears.
  // For example, remaining "A4", "29x90", "62" gives "A4", then "29x90", which stays.
  for (size_t i = pageSizeBlock.open + 1; i < pageSizeBlock.close; ++i) {
    const PpdEntry& entry = entries[i];
    if (entry.keyword != "PageSize" || entry.option.empty() || Contains(removed, entry.option))
      continue;
    if (newDefault.empty() || entry.option == kFallbackDefault) newDefault = entry.option;
  }
  // Checked before any edit is built, so *pResult stays as it was.
  if (newDefault.empty()) return PpdEditResult::kLastSize;

  std::vector<TextEdit> edits;
  RemoveSizeEntries(entries, removed, &edits);
  MoveDefaults(entries, removed, newDefault, PpdLineEnd(ppd), &edits);
  *pResult = ApplyEdits(ppd, &edits);
  *pRemoved = removed.size();
  return PpdEditResult::kChanged;
}
