// The custom media list: label formats the capability file names, with their identifiers.
//
// Its costs are kept flat for very long lists (a capability file may hold a hundred thousand
// formats, and the settings tool reads it on every run): the texts of many rows share one block,
// and each of the two indexes is one array of row numbers, probed linearly from a hash of the
// text. A run that reserves first touches each byte it needs once and no more, and a long file's
// rows are checked for repeats all at once, with indexes sized once for them.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "cvfiletool.h"

// A block of texts, rows' names and identifiers each followed by its NUL; the texts follow this
// header in the same allocation.
struct CustomMediaList::TextBlock {
  TextBlock* pNext;  // the block filled before this one
  size_t nBytes;     // the whole allocation, header included
};

namespace {

constexpr size_t kTextBlockSize = 64 * 1024;  // a block made when no reservation has room
constexpr size_t kRowTextMax = 2 * (kCustomNameMax + 1);  // the most one row's texts take
constexpr uint32_t kFirstIndexSize = 64;

// Unaligned loads of 8 and 4 bytes.
uint64_t LoadWord(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
uint64_t LoadHalfWord(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The two halves of a 128-bit product folded into one: every bit of either input reaches the
// middle bits of the result.
uint64_t Fold(uint64_t a, uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// A 64-bit hash of a text (here, mostly of at most 32 characters). Names and identifiers in a long
// list differ in a character or two, so every byte must reach the low bits that pick the slot and
// the top bits that make the tag. A short text is taken whole in two loads that may overlap (its
// first and last 8 or 4 bytes) rather than byte by byte: hashing was a tenth of a long list's cost
// when each word was gathered with a copy of variable length.
uint64_t HashText(std::string_view text) {
  constexpr uint64_t kSeed = 0xA0761D6478BD642FULL;
  constexpr uint64_t kMixA = 0xE7037ED1A0B428DBULL;
  constexpr uint64_t kMixB = 0x8EBC6AF09C88C6E3ULL;
  const char* p = text.data();
  size_t left = text.size();
  uint64_t hash = kSeed ^ text.size();
  for (; left > 16; p += 16, left -= 16) hash = Fold(LoadWord(p) ^ kMixA, LoadWord(p + 8) ^ hash);
  uint64_t first = 0;
  uint64_t last = 0;
  if (left >= 8) {
    first = LoadWord(p);
    last = LoadWord(p + left - 8);
  } else if (left >= 4) {
    first = LoadHalfWord(p);
    last = LoadHalfWord(p + left - 4);
  } else if (left > 0) {
    const auto byte = [p](size_t at) {
      return static_cast<uint64_t>(static_cast<unsigned char>(p[at]));
    };
    first = byte(0) << 16 | byte(left / 2) << 8 | byte(left - 1);
  }
  return Fold(kMixB ^ text.size(), Fold(first ^ kMixA, last ^ hash));
}

// Storage for the rows, the texts and the indexes. A long list is several megabytes of fresh
// memory, and in a short run fresh memory is the dearest thing there is: every 4 KiB page touched
// for the first time is a fault (on a virtual machine, some 12 us each, which for 100,000 labels
// came to half the run). So an array of 256 KiB or more is mapped on its own, aligned to and
// rounded up to 2 MiB, and the kernel is asked for huge pages there: one fault then fills 2 MiB.
// Where huge pages are not to be had the mapping works as plain pages. Smaller arrays come from
// the heap, zeroed only when asked (a mapping is zero already, at no cost).
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kMappedMin = size_t{256} << 10;

size_t MappedSize(size_t nBytes) { return (nBytes + kHugePageSize - 1) & ~(kHugePageSize - 1); }

void* AllocateStorage(size_t nBytes, bool bZeroed) {
  if (nBytes < kMappedMin) {
    void* memory = ::operator new(nBytes, std::nothrow);
    if (memory && bZeroed) std::memset(memory, 0, nBytes);
    return memory;
  }
  if (nBytes > SIZE_MAX / 2) return nullptr;
  // Map one huge page more than needed, then give back what lies outside the aligned part.
  const size_t size = MappedSize(nBytes);
  void* mapped = mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  munmap(reinterpret_cast<void*>(aligned + size), start + kHugePageSize - aligned);
  void* memory = reinterpret_cast<void*>(aligned);
  madvise(memory, size, MADV_HUGEPAGE);  // only a hint: plain pages serve as well
  return memory;
}

// Frees what AllocateStorage gave, unless it is part of the list's arena (freed with the list).
void FreeStorage(const CustomMediaList& list, void* pMemory, size_t nBytes) {
  if (!pMemory) return;
  const uintptr_t at = reinterpret_cast<uintptr_t>(pMemory);
  const uintptr_t arena = reinterpret_cast<uintptr_t>(list.pArena);
  if (list.pArena && at >= arena && at - arena < list.nArenaBytes) return;
  if (nBytes < kMappedMin)
    ::operator delete(pMemory);
  else
    munmap(pMemory, MappedSize(nBytes));
}

// Whether an index of nSize slots keeps nRows rows at most half full. Adding a row is a search
// that fails, and with linear probing such a search grows with the square of 1 / (1 - fill): at
// four fifths full it took some nine probes a row, at half full two or three.
bool IndexHasRoom(uint64_t nRows, uint64_t nSize) { return 2 * nRows <= nSize; }

// The smallest index size (a power of two) that keeps nRows rows at most half full.
uint32_t IndexSizeFor(uint64_t nRows) {
  uint32_t size = kFirstIndexSize;
  while (!IndexHasRoom(nRows, size)) size *= 2;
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

// Makes both indexes nSize slots (one allocation, the identifiers' after the names') and puts
// every checked row back in.
bool ResizeIndexes(CustomMediaList* pList, uint32_t nSize) {
  auto* slots = static_cast<uint32_t*>(AllocateStorage(2 * sizeof(uint32_t) * nSize, true));
  if (!slots) return false;
  FreeStorage(*pList, pList->pNameIndex, 2 * sizeof(uint32_t) * pList->nIndexSize);
  uint32_t* names = slots;
  uint32_t* identifiers = slots + nSize;
  pList->pNameIndex = names;
  pList->pIdentifierIndex = identifiers;
  pList->nIndexSize = nSize;
  for (int32_t row = 0; row < pList->nChecked; ++row) {
    const CustomMedia& media = pList->pMedia[row];
    const uint64_t nameHash = HashText(media.szName);
    const uint64_t identifierHash = HashText(media.szIdentifier);
    names[FindSlot(*pList, names, true, media.szName, nameHash)] = SlotValue(row, nameHash);
    identifiers[FindSlot(*pList, identifiers, false, media.szIdentifier, identifierHash)] =
        SlotValue(row, identifierHash);
  }
  return true;
}

// Room for nCapacity rows. Untouched rows cost no memory.
bool ResizeRows(CustomMediaList* pList, int32_t nCapacity) {
  auto* grown = static_cast<CustomMedia*>(AllocateStorage(sizeof(CustomMedia) * nCapacity, false));
  if (!grown) return false;
  if (pList->nCount) std::memcpy(grown, pList->pMedia, sizeof(CustomMedia) * pList->nCount);
  FreeStorage(*pList, pList->pMedia, sizeof(CustomMedia) * pList->nCapacity);
  pList->pMedia = grown;
  pList->nCapacity = nCapacity;
  return true;
}

// A new text block of nSize bytes becomes the one texts are taken from.
bool AddTextBlock(CustomMediaList* pList, size_t nSize) {
  const size_t bytes = sizeof(CustomMediaList::TextBlock) + nSize;
  void* memory = AllocateStorage(bytes, false);
  if (!memory) return false;
  auto* block = static_cast<CustomMediaList::TextBlock*>(memory);
  block->pNext = pList->pTextBlocks;
  block->nBytes = bytes;
  pList->pTextBlocks = block;
  pList->pTextFree = reinterpret_cast<char*>(block + 1);
  pList->nTextFree = nSize;
  return true;
}

// A long list's reservation in one mapping (see AllocateStorage): the rows, then the texts, so
// that the huge pages they fill are as few as can be. False when the reservation is too small to
// be worth a mapping of its own, or there is no memory for it; the parts then come one by one.
bool MakeArena(CustomMediaList* pList, int32_t nRows, size_t nTextBytes) {
  const size_t rowBytes = sizeof(CustomMedia) * static_cast<size_t>(nRows);
  static_assert(sizeof(CustomMedia) % alignof(CustomMediaList::TextBlock) == 0);
  if (nTextBytes > SIZE_MAX / 4) return false;
  const size_t textBytes = sizeof(CustomMediaList::TextBlock) + nTextBytes;
  const size_t total = rowBytes + textBytes;
  if (total < kMappedMin) return false;
  auto* arena = static_cast<char*>(AllocateStorage(total, false));
  if (!arena) return false;
  pList->pArena = arena;
  pList->nArenaBytes = total;
  pList->pMedia = reinterpret_cast<CustomMedia*>(arena);
  pList->nCapacity = nRows;
  auto* block = reinterpret_cast<CustomMediaList::TextBlock*>(arena + rowBytes);
  block->pNext = nullptr;
  block->nBytes = textBytes;
  pList->pTextBlocks = block;
  pList->pTextFree = reinterpret_cast<char*>(block + 1);
  pList->nTextFree = nTextBytes;
  return true;
}

char* CopyText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  to[text.size()] = '\0';
  return to + text.size() + 1;
}

// The text as a view; false when it is longer than a row may hold (its length is taken no further
// than one past the limit: that is enough to refuse).
bool RowText(const char* pszText, std::string_view* pText) {
  *pText = std::string_view(pszText, strnlen(pszText, kCustomNameMax + 1));
  return pText->size() <= kCustomNameMax;
}

// Stores a row after the last one, unchecked; false when no memory can be had.
bool StoreRow(CustomMediaList* pList, std::string_view name, std::string_view identifier) {
  if (pList->nCount == pList->nCapacity &&
      !ResizeRows(pList, pList->nCapacity ? pList->nCapacity * 2 : 16))
    return false;
  const size_t textSize = name.size() + identifier.size() + 2;
  if (textSize > pList->nTextFree && !AddTextBlock(pList, kTextBlockSize)) return false;
  static_assert(kRowTextMax <= kTextBlockSize);

  CustomMedia& row = pList->pMedia[pList->nCount];
  row.szName = pList->pTextFree;
  row.szIdentifier = CopyText(pList->pTextFree, name);
  CopyText(pList->pTextFree + name.size() + 1, identifier);
  pList->pTextFree += textSize;
  pList->nTextFree -= textSize;
  ++pList->nCount;
  return true;
}

// The room one more row needs in the indexes; false when the list is full or no memory can be had.
bool RoomForOneMore(CustomMediaList* pList) {
  if (pList->nCount == kMaxRows) return false;
  return IndexHasRoom(static_cast<uint64_t>(pList->nCount) + 1, pList->nIndexSize) ||
         ResizeIndexes(pList, pList->nIndexSize ? pList->nIndexSize * 2 : kFirstIndexSize);
}

}  // namespace

CustomMediaList g_CustomMediaList;

CustomMediaList::~CustomMediaList() { Clear(); }

void CustomMediaList::Clear() {
  FreeStorage(*this, pMedia, sizeof(CustomMedia) * nCapacity);
  pMedia = nullptr;
  nCount = 0;
  nChecked = 0;
  nSelected = -1;
  nCapacity = 0;
  while (pTextBlocks) {
    TextBlock* next = pTextBlocks->pNext;
    FreeStorage(*this, pTextBlocks, pTextBlocks->nBytes);
    pTextBlocks = next;
  }
  pTextFree = nullptr;
  nTextFree = 0;
  FreeStorage(*this, pNameIndex, 2 * sizeof(uint32_t) * nIndexSize);
  pNameIndex = nullptr;
  pIdentifierIndex = nullptr;
  nIndexSize = 0;
  if (pArena) munmap(pArena, MappedSize(nArenaBytes));
  pArena = nullptr;
  nArenaBytes = 0;
}

bool ReserveCustomMedia(CustomMediaList* pList, int32_t nRows, size_t nTextBytes) {
  if (nRows <= 0) return true;
  const int64_t rows = static_cast<int64_t>(pList->nCount) + nRows;
  if (rows > kMaxRows) return false;
  if (!pList->pArena && !pList->pMedia && !pList->pTextBlocks &&
      MakeArena(pList, static_cast<int32_t>(rows), nTextBytes))
    return true;
  if (rows > pList->nCapacity && !ResizeRows(pList, static_cast<int32_t>(rows))) return false;
  if (nTextBytes > pList->nTextFree && !AddTextBlock(pList, nTextBytes)) return false;
  return true;
}

int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  std::string_view name;
  std::string_view identifier;
  if (!RowText(pszName, &name) || !RowText(pszIdentifier, &identifier)) return -1;
  CheckCustomMedia(pList);  // rows appended before this one come first

  // Room first, so that the slots found below stay where they are.
  if (!RoomForOneMore(pList)) return -1;

  // The first row with a given name, and the first with a given identifier, wins.
  const uint64_t nameHash = HashText(name);
  const uint32_t nameSlot = FindSlot(*pList, pList->pNameIndex, true, name, nameHash);
  if (pList->pNameIndex[nameSlot] != 0) return pList->nCount;
  const uint64_t identifierHash = HashText(identifier);
  const uint32_t identifierSlot =
      FindSlot(*pList, pList->pIdentifierIndex, false, identifier, identifierHash);
  if (pList->pIdentifierIndex[identifierSlot] != 0) return pList->nCount;

  if (!StoreRow(pList, name, identifier)) return -1;
  pList->pNameIndex[nameSlot] = SlotValue(pList->nCount - 1, nameHash);
  pList->pIdentifierIndex[identifierSlot] = SlotValue(pList->nCount - 1, identifierHash);
  pList->nChecked = pList->nCount;
  return pList->nCount;
}

bool AppendCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  std::string_view name;
  std::string_view identifier;
  if (!RowText(pszName, &name) || !RowText(pszIdentifier, &identifier)) return false;
  if (pList->nCount == kMaxRows) {
    CheckCustomMedia(pList);  // repeats dropped may leave room
    if (pList->nCount == kMaxRows) return false;
  }
  return StoreRow(pList, name, identifier);
}

void CheckCustomMedia(CustomMediaList* pList) {
  const int32_t first = pList->nChecked;
  const int32_t end = pList->nCount;
  if (first == end) return;
  // The indexes are sized once for every row. Without the memory for them no row is added, as
  // AddCustomMedia adds none then.
  const uint32_t size = IndexSizeFor(static_cast<uint64_t>(end));
  if (size > pList->nIndexSize && !ResizeIndexes(pList, size)) {
    pList->nCount = first;
    return;
  }
  // Each row's hashes are made kAhead rows before it is checked, and its slots asked for then:
  // the fetches from memory overlap instead of coming one after the other.
  constexpr int32_t kAhead = 8;
  struct Hashed {
    std::string_view name;
    std::string_view identifier;
    uint64_t nameHash;
    uint64_t identifierHash;
  } ahead[kAhead];
  const uint32_t mask = pList->nIndexSize - 1;
  const auto hashRow = [pList, mask](int32_t row, Hashed* pHashed) {
    const CustomMedia& media = pList->pMedia[row];
    pHashed->name = media.szName;
    pHashed->identifier = media.szIdentifier;
    pHashed->nameHash = HashText(pHashed->name);
    pHashed->identifierHash = HashText(pHashed->identifier);
    __builtin_prefetch(&pList->pNameIndex[pHashed->nameHash & mask]);
    __builtin_prefetch(&pList->pIdentifierIndex[pHashed->identifierHash & mask]);
  };
  for (int32_t row = first; row < end && row < first + kAhead; ++row)
    hashRow(row, &ahead[row % kAhead]);

  // In order, the first row with a given name, and the first with a given identifier, stays;
  // the rows that stay move down over the ones dropped.
  int32_t kept = first;
  for (int32_t row = first; row < end; ++row) {
    const Hashed hashed = ahead[row % kAhead];
    const CustomMedia media = pList->pMedia[row];
    if (row + kAhead < end) hashRow(row + kAhead, &ahead[row % kAhead]);
    const uint32_t nameSlot =
        FindSlot(*pList, pList->pNameIndex, true, hashed.name, hashed.nameHash);
    if (pList->pNameIndex[nameSlot] != 0) continue;
    const uint32_t identifierSlot =
        FindSlot(*pList, pList->pIdentifierIndex, false, hashed.identifier, hashed.identifierHash);
    if (pList->pIdentifierIndex[identifierSlot] != 0) continue;
    pList->pMedia[kept] = media;
    pList->pNameIndex[nameSlot] = SlotValue(kept, hashed.nameHash);
    pList->pIdentifierIndex[identifierSlot] = SlotValue(kept, hashed.identifierHash);
    ++kept;
  }
  pList->nCount = kept;
  pList->nChecked = kept;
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
