// The custom media list: label formats the capability file names, with their identifiers.
//
// Its costs are kept flat for very long lists (a capability file may hold a hundred thousand
// formats, and the settings tool reads it on every run): the texts of many rows share one block,
// and each of the two indexes is one array of row numbers, probed linearly from a hash of the
// text, kept at most half full.
#include <algorithm>
#include <cstring>
#include <new>

#include "cvfiletool.h"

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;

}  // namespace

// A block of texts: rows' names and identifiers, each followed by its NUL.
struct CustomMediaList::TextBlock {
  TextBlock* pNext;  // the block filled before this one
  char text[kTextBlockSize];
};

namespace {

constexpr size_t kRowTextMax = 2 * (kCustomNameMax + 1);
constexpr uint32_t kFirstIndexSize = 64;

// A 64-bit hash of a short text, read eight bytes at a time (texts here hold at most 32).
uint64_t HashText(std::string_view text) {
  uint64_t hash = 0x9E3779B97F4A7C15ULL ^ text.size();
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    uint64_t word = 0;
    const size_t take = left < 8 ? left : 8;
    std::memcpy(&word, p, take);
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
    hash ^= hash >> 31;
    p += take;
    left -= take;
  }
  hash *= 0x94D049BB133111EBULL;
  return hash ^ (hash >> 29);
}

std::string_view RowText(const CustomMedia& row, bool byName) {
  return byName ? std::string_view(row.szName) : std::string_view(row.szIdentifier);
}

// The slot that holds the row with this text, or the free slot where it would go.
uint32_t FindSlot(const CustomMediaList& list, const uint32_t* index, bool byName,
                  std::string_view text) {
  const uint32_t mask = list.nIndexSize - 1;
  uint32_t slot = static_cast<uint32_t>(HashText(text)) & mask;
  while (index[slot] != 0 && RowText(list.pMedia[index[slot] - 1], byName) != text)
    slot = (slot + 1) & mask;
  return slot;
}

// Doubles both indexes (or makes the first ones) and puts every row back in.
bool GrowIndexes(CustomMediaList* pList) {
  const uint32_t size = pList->nIndexSize ? pList->nIndexSize * 2 : kFirstIndexSize;
  uint32_t* names = new (std::nothrow) uint32_t[size]();
  uint32_t* identifiers = new (std::nothrow) uint32_t[size]();
  if (!names || !identifiers) {
    delete[] names;
    delete[] identifiers;
    return false;
  }
  delete[] pList->pNameIndex;
  delete[] pList->pIdentifierIndex;
  pList->pNameIndex = names;
  pList->pIdentifierIndex = identifiers;
  pList->nIndexSize = size;
  for (int32_t row = 0; row < pList->nCount; ++row) {
    const CustomMedia& media = pList->pMedia[row];
    names[FindSlot(*pList, names, true, media.szName)] = static_cast<uint32_t>(row) + 1;
    identifiers[FindSlot(*pList, identifiers, false, media.szIdentifier)] =
        static_cast<uint32_t>(row) + 1;
  }
  return true;
}

bool GrowRows(CustomMediaList* pList) {
  const int32_t capacity = pList->nCapacity ? pList->nCapacity * 2 : 16;
  CustomMedia* grown = new (std::nothrow) CustomMedia[capacity];
  if (!grown) return false;
  if (pList->nCount) std::memcpy(grown, pList->pMedia, sizeof(CustomMedia) * pList->nCount);
  delete[] pList->pMedia;
  pList->pMedia = grown;
  pList->nCapacity = capacity;
  return true;
}

// Room for one row's texts: in the newest block, or in a new one.
char* TakeText(CustomMediaList* pList, size_t size) {
  if (pList->nTextFree < size) {
    auto* block = new (std::nothrow) CustomMediaList::TextBlock;
    if (!block) return nullptr;
    block->pNext = pList->pTextBlocks;
    pList->pTextBlocks = block;
    pList->nTextFree = kTextBlockSize;
  }
  char* text = pList->pTextBlocks->text + (kTextBlockSize - pList->nTextFree);
  pList->nTextFree -= size;
  return text;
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
    delete pTextBlocks;
    pTextBlocks = next;
  }
  nTextFree = 0;
  delete[] pNameIndex;
  delete[] pIdentifierIndex;
  pNameIndex = nullptr;
  pIdentifierIndex = nullptr;
  nIndexSize = 0;
}

int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  // Lengths are taken no further than one past the limit: that is enough to refuse.
  return AddCustomMediaText(pList, std::string_view(pszName, strnlen(pszName, kCustomNameMax + 1)),
                            std::string_view(pszIdentifier, strnlen(pszIdentifier, kCustomNameMax + 1)));
}

int AddCustomMediaText(CustomMediaList* pList, std::string_view name, std::string_view identifier) {
  if (name.size() > kCustomNameMax || identifier.size() > kCustomNameMax) return -1;
  // A NUL inside a text would end the C string that the rest of the tool reads.
  name = name.substr(0, std::min(name.size(), name.find('\0')));
  identifier = identifier.substr(0, std::min(identifier.size(), identifier.find('\0')));

  // The first row with a given name, and the first with a given identifier, wins.
  if (FindCustomMediaByName(pList, name) >= 0 || FindCustomMediaByIdentifier(pList, identifier) >= 0)
    return pList->nCount;

  if (2 * (static_cast<uint64_t>(pList->nCount) + 1) > pList->nIndexSize && !GrowIndexes(pList))
    return -1;
  if (pList->nCount == pList->nCapacity && !GrowRows(pList)) return -1;
  char* text = TakeText(pList, kRowTextMax);
  if (!text) return -1;
  // Only the bytes used are kept; the rest of the taken room goes back to the block.
  pList->nTextFree += kRowTextMax - (name.size() + identifier.size() + 2);

  CustomMedia& row = pList->pMedia[pList->nCount];
  row.szName = text;
  row.szIdentifier = CopyText(text, name);
  CopyText(const_cast<char*>(row.szIdentifier), identifier);
  const uint32_t number = static_cast<uint32_t>(pList->nCount) + 1;
  pList->pNameIndex[FindSlot(*pList, pList->pNameIndex, true, name)] = number;
  pList->pIdentifierIndex[FindSlot(*pList, pList->pIdentifierIndex, false, identifier)] = number;
  return ++pList->nCount;
}

int32_t FindCustomMediaByName(const CustomMediaList* pList, std::string_view name) {
  if (pList->nIndexSize == 0) return -1;
  const uint32_t slot = FindSlot(*pList, pList->pNameIndex, true, name);
  return static_cast<int32_t>(pList->pNameIndex[slot]) - 1;
}

int32_t FindCustomMediaByIdentifier(const CustomMediaList* pList, std::string_view identifier) {
  if (pList->nIndexSize == 0) return -1;
  const uint32_t slot = FindSlot(*pList, pList->pIdentifierIndex, false, identifier);
  return static_cast<int32_t>(pList->pIdentifierIndex[slot]) - 1;
}
