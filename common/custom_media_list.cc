// The custom media list: label formats the capability file names, with their identifiers.
//
// Its costs are kept flat for very long lists (a capability file may hold a hundred thousand
// formats, and the settings tool reads it on every run): the texts of many rows share one block,
// and each of the two indexes is one array of row numbers, probed linearly from a hash of the
// text. A run that reserves first touches each byte it needs once and no more.
#include <cstring>
#include <new>

#include "cvfiletool.h"

// A block of texts, rows' names and identifiers each followed by its NUL; the texts follow this
// header in the same allocation.
struct CustomMediaList::TextBlock {
  TextBlock* pNext;  // the block filled before this one
};

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;  // a block made when no reservation has room
constexpr size_t kRowTextMax = 2 * (kCustomNameMax + 1);  // the most one row's texts take
constexpr uint32_t kFirstIndexSize = 64;

// A 64-bit hash of a short text, read eight bytes at a time (texts here hold at most 32). Names
// and identifiers in a long list differ in a few characters only, so every bit of every word must
// reach the low bits that pick the slot: each word is multiplied in and folded, and the result
// goes through a full 64-bit finaliser.
uint64_t HashText(std::string_view text) {
  uint64_t hash = 0x9E3779B97F4A7C15ULL * (text.size() + 1);
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    uint64_t word = 0;
    const size_t take = left < 8 ? left : 8;
    std::memcpy(&word, p, take);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 32;
    p += take;
    left -= take;
  }
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ULL;
  hash ^= hash >> 33;
  return hash;
}

// The smallest index size (a power of two) that keeps nRows rows at most 4/5 full.
uint32_t IndexSizeFor(uint64_t nRows) {
  uint32_t size = kFirstIndexSize;
  while (size < nRows + nRows / 4 + 1) size *= 2;
  return size;
}

// An index slot holds the row number + 1 in its low 24 bits (0: a free slot) and the top 8 bits
// of the text's hash above them, so that a probe passes over other texts without reading them.
constexpr uint32_t kRowBits = 24;
constexpr uint32_t kRowMask = (1U << kRowBits) - 1;
constexpr int32_t kMaxRows = static_cast<int32_t>(kRowMask) - 1;

uint32_t SlotValue(int32_t nRow, uint64_t hash) {
  return static_cast<uint32_t>(hash >> 56) << kRowBits | (static_cast<uint32_t>(nRow) + 1);
}

// The slot that holds the row with this text, or the free slot where it would go.
uint32_t FindSlot(const CustomMediaList& list, const uint32_t* index, bool byName,
                  std::string_view text, uint64_t hash) {
  const uint32_t mask = list.nIndexSize - 1;
  const uint32_t tag = static_cast<uint32_t>(hash >> 56) << kRowBits;
  uint32_t slot = static_cast<uint32_t>(hash) & mask;
  for (; index[slot] != 0; slot = (slot + 1) & mask) {
    if ((index[slot] & ~kRowMask) != tag) continue;
    const CustomMedia& row = list.pMedia[(index[slot] & kRowMask) - 1];
    const char* stored = byName ? row.szName : row.szIdentifier;
    if (strnlen(stored, text.size() + 1) == text.size() &&
        std::memcmp(stored, text.data(), text.size()) == 0)
      return slot;
  }
  return slot;
}

// The row in the slot, or -1 for a free one.
int32_t RowInSlot(uint32_t nValue) { return static_cast<int32_t>(nValue & kRowMask) - 1; }

// Makes both indexes nSize slots and puts every row back in.
bool ResizeIndexes(CustomMediaList* pList, uint32_t nSize) {
  uint32_t* names = new (std::nothrow) uint32_t[nSize]();
  uint32_t* identifiers = new (std::nothrow) uint32_t[nSize]();
  if (!names || !identifiers) {
    delete[] names;
    delete[] identifiers;
    return false;
  }
  delete[] pList->pNameIndex;
  delete[] pList->pIdentifierIndex;
  pList->pNameIndex = names;
  pList->pIdentifierIndex = identifiers;
  pList->nIndexSize = nSize;
  for (int32_t row = 0; row < pList->nCount; ++row) {
    const CustomMedia& media = pList->pMedia[row];
    const uint64_t nameHash = HashText(media.szName);
    const uint64_t identifierHash = HashText(media.szIdentifier);
    names[FindSlot(*pList, names, true, media.szName, nameHash)] = SlotValue(row, nameHash);
    identifiers[FindSlot(*pList, identifiers, false, media.szIdentifier, identifierHash)] =
        SlotValue(row, identifierHash);
  }
  return true;
}

// Room for nCapacity rows. Rows are not initialised: untouched ones cost no memory.
bool ResizeRows(CustomMediaList* pList, int32_t nCapacity) {
  CustomMedia* grown = new (std::nothrow) CustomMedia[nCapacity];
  if (!grown) return false;
  if (pList->nCount) std::memcpy(grown, pList->pMedia, sizeof(CustomMedia) * pList->nCount);
  delete[] pList->pMedia;
  pList->pMedia = grown;
  pList->nCapacity = nCapacity;
  return true;
}

// A new text block of nSize bytes becomes the one texts are taken from.
bool AddTextBlock(CustomMediaList* pList, size_t nSize) {
  void* memory = ::operator new(sizeof(CustomMediaList::TextBlock) + nSize, std::nothrow);
  if (!memory) return false;
  auto* block = static_cast<CustomMediaList::TextBlock*>(memory);
  block->pNext = pList->pTextBlocks;
  pList->pTextBlocks = block;
  pList->pTextFree = reinterpret_cast<char*>(block + 1);
  pList->nTextFree = nSize;
  return true;
}

char* CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
  return to + text.size() + 1;
}

}  // namespace

CustomMediaList g_CustomMediaList;

CustomMediaList::~CustomMediaList() { Clear(); }

void CustomMediaList::Clear() {
  delete[] pMedia;
  pMedia = nullptr;
  nCount = 0;
  nSelected = -1;
  nCapacity = 0;
  while (pTextBlocks) {
    TextBlock* next = pTextBlocks->pNext;
    ::operator delete(pTextBlocks);
    pTextBlocks = next;
  }
  pTextFree = nullptr;
  nTextFree = 0;
  delete[] pNameIndex;
  delete[] pIdentifierIndex;
  pNameIndex = nullptr;
  pIdentifierIndex = nullptr;
  nIndexSize = 0;
}

bool ReserveCustomMedia(CustomMediaList* pList, int32_t nRows, size_t nTextBytes) {
  if (nRows <= 0) return true;
  const int64_t rows = static_cast<int64_t>(pList->nCount) + nRows;
  if (rows > kMaxRows) return false;
  if (rows > pList->nCapacity && !ResizeRows(pList, static_cast<int32_t>(rows))) return false;
  const uint32_t indexSize = IndexSizeFor(static_cast<uint64_t>(rows));
  if (indexSize > pList->nIndexSize && !ResizeIndexes(pList, indexSize)) return false;
  if (nTextBytes > pList->nTextFree && !AddTextBlock(pList, nTextBytes)) return false;
  return true;
}

int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  // Lengths are taken no further than one past the limit: that is enough to refuse.
  const std::string_view name(pszName, strnlen(pszName, kCustomNameMax + 1));
  const std::string_view identifier(pszIdentifier, strnlen(pszIdentifier, kCustomNameMax + 1));
  if (name.size() > kCustomNameMax || identifier.size() > kCustomNameMax) return -1;

  // Room first, so that the slots found below stay where they are.
  if (pList->nCount == kMaxRows) return -1;
  if (IndexSizeFor(static_cast<uint64_t>(pList->nCount) + 1) > pList->nIndexSize &&
      !ResizeIndexes(pList, pList->nIndexSize ? pList->nIndexSize * 2 : kFirstIndexSize))
    return -1;

  // The first row with a given name, and the first with a given identifier, wins.
  const uint64_t nameHash = HashText(name);
  const uint32_t nameSlot = FindSlot(*pList, pList->pNameIndex, true, name, nameHash);
  if (pList->pNameIndex[nameSlot] != 0) return pList->nCount;
  const uint64_t identifierHash = HashText(identifier);
  const uint32_t identifierSlot =
      FindSlot(*pList, pList->pIdentifierIndex, false, identifier, identifierHash);
  if (pList->pIdentifierIndex[identifierSlot] != 0) return pList->nCount;

  if (pList->nCount == pList->nCapacity &&
      !ResizeRows(pList, pList->nCapacity ? pList->nCapacity * 2 : 16))
    return -1;
  const size_t textSize = name.size() + identifier.size() + 2;
  if (textSize > pList->nTextFree && !AddTextBlock(pList, kTextBlockSize)) return -1;
  static_assert(kRowTextMax <= kTextBlockSize);

  CustomMedia& row = pList->pMedia[pList->nCount];
  row.szName = pList->pTextFree;
  row.szIdentifier = CopyText(pList->pTextFree, name);
  CopyText(pList->pTextFree + name.size() + 1, identifier);
  pList->pTextFree += textSize;
  pList->nTextFree -= textSize;
  pList->pNameIndex[nameSlot] = SlotValue(pList->nCount, nameHash);
  pList->pIdentifierIndex[identifierSlot] = SlotValue(pList->nCount, identifierHash);
  return ++pList->nCount;
}

int32_t FindCustomMediaByName(const CustomMediaList* pList, std::string_view name) {
  if (pList->nIndexSize == 0) return -1;
  const uint32_t slot = FindSlot(*pList, pList->pNameIndex, true, name, HashText(name));
  return RowInSlot(pList->pNameIndex[slot]);
}

int32_t FindCustomMediaByIdentifier(const CustomMediaList* pList, std::string_view identifier) {
  if (pList->nIndexSize == 0) return -1;
  const uint32_t slot =
      FindSlot(*pList, pList->pIdentifierIndex, false, identifier, HashText(identifier));
  return RowInSlot(pList->pIdentifierIndex[slot]);
}
