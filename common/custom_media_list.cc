// The custom media list: label formats the capability file names, with their identifiers.
//
// Its costs are kept flat for very long lists (a capability file may hold a hundred thousand
// formats, and the settings tool reads it on every run): the texts of many rows share one block,
// and each of the two indexes is one array of row numbers, probed linearly from a seeded hash of
// the text. A run that reserves first touches each byte it needs once and no more, and a long
// file's rows are checked for repeats all at once, with indexes sized once for them.
#include "custom_media_list.h"

#include <sys/mman.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#include "custom_media_list_testing.h"

namespace {

// A block of texts, rows' names and identifiers each followed by its NUL; the texts follow this
// header in the same allocation.
struct TextBlock {
  TextBlock* pNext;  // the block filled before this one
  size_t nBytes;     // the whole allocation, header included
};

// The two secret words of the hash, taken once per process.
struct HashKey {
  uint64_t a;
  uint64_t b;
};

}  // namespace

// Everything behind the rows.
struct CustomMediaList::Storage {
  HashKey key;
  int32_t nStored = 0;               // rows in pMedia: the nCount taken in, then the pending ones
  int32_t nCapacity = 0;             // rows pMedia has room for
  TextBlock* pTextBlocks = nullptr;  // newest first; each holds many rows' texts
  char* pTextFree = nullptr;         // first free byte of the newest block
  size_t nTextFree = 0;              // bytes left there
  uint32_t* pNameIndex = nullptr;    // nIndexSize slots: row + 1 and a hash tag, 0 when free
  uint32_t* pIdentifierIndex = nullptr;  // the nIndexSize slots after the names' (one allocation)
  uint32_t nIndexSize = 0;               // 0, or a power of two at least twice nCount
  char* pArena = nullptr;  // one mapping holding a long list's reserved rows and texts
  size_t nArenaBytes = 0;
};

namespace {

using Storage = CustomMediaList::Storage;

constexpr size_t kTextBlockSize = size_t{64} * 1024;  // a block made when no reservation has room
constexpr size_t kRowTextMax = size_t{2} * (kCustomNameMax + 1);  // the most one row's texts take
constexpr uint32_t kFirstIndexSize = 64;

// Injected failures (tests only): allocations left before they start (negative: none), and how
// many fail then (negative: all).
int g_AllocationsBeforeFailure = -1;
int g_FailingAllocations = 0;

bool AllocationAllowed() {
  if (g_AllocationsBeforeFailure < 0) return true;
  if (g_AllocationsBeforeFailure > 0) {
    --g_AllocationsBeforeFailure;
    return true;
  }
  if (g_FailingAllocations == 0) {
    g_AllocationsBeforeFailure = -1;
    return true;
  }
  if (g_FailingAllocations > 0) --g_FailingAllocations;
  return false;
}

// ---- The hash ----

uint64_t MixBits(uint64_t x) {  // a bijection that spreads every input bit over the word
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// The key is secret to the process: from the kernel's random source when it has one ready (never
// waiting for it), else from the clock, the process id and an address of this run, which differ
// from run to run and which no capability file, written in advance, can know.
HashKey MakeHashKey() {
  HashKey key{};
  if (getrandom(&key, sizeof key, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof key)) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const uint64_t stack = reinterpret_cast<uintptr_t>(&now);
    key.a = MixBits(static_cast<uint64_t>(now.tv_nsec) ^
                    (static_cast<uint64_t>(wall.tv_sec) << 20) ^ stack);
    key.b =
        MixBits(key.a ^ static_cast<uint64_t>(getpid()) ^
                (static_cast<uint64_t>(now.tv_sec) << 32) ^ static_cast<uint64_t>(wall.tv_nsec));
  }
  return key;
}

const HashKey& ProcessHashKey() {
  static const HashKey key = MakeHashKey();
  return key;
}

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
// first and last 8 or 4 bytes) rather than byte by byte. Both factors of every product carry a
// secret word, so that no text can zero a product, and with it the hash, whatever the key.
uint64_t HashText(std::string_view text, const HashKey& key) {
  constexpr uint64_t kMix = 0x8EBC6AF09C88C6E3ULL;
  const char* p = text.data();
  size_t left = text.size();
  uint64_t hash = key.b ^ text.size();
  for (; left > 16; p += 16, left -= 16) hash = Fold(LoadWord(p) ^ key.a, LoadWord(p + 8) ^ hash);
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
  return Fold(kMix ^ text.size(), Fold(first ^ key.a, last ^ hash));
}

// ---- Storage ----

// An array of 256 KiB or more is mapped on its own, aligned to and rounded up to 2 MiB, and the
// kernel is asked for huge pages there, so that a long list's fresh memory comes in few page
// faults; where huge pages are not to be had the mapping works as plain pages. Smaller arrays
// come from the heap, zeroed only when asked (a mapping is zero already, at no cost).
constexpr size_t kHugePageSize = size_t{2} << 20;
constexpr size_t kMappedMin = size_t{256} << 10;

size_t MappedSize(size_t nBytes) { return (nBytes + kHugePageSize - 1) & ~(kHugePageSize - 1); }

void* AllocateStorage(size_t nBytes, bool bZeroed) {
  if (!AllocationAllowed()) return nullptr;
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
  char* const start = static_cast<char*>(mapped);
  const size_t misalignment = reinterpret_cast<uintptr_t>(start) & (kHugePageSize - 1);
  char* const aligned = misalignment ? start + (kHugePageSize - misalignment) : start;
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  munmap(aligned + size, static_cast<size_t>(start + size + kHugePageSize - (aligned + size)));
  madvise(aligned, size, MADV_HUGEPAGE);  // only a hint: plain pages serve as well
  return aligned;
}

// Frees what AllocateStorage gave, unless it is part of the arena (freed with the list).
void FreeStorage(const Storage& storage, void* pMemory, size_t nBytes) {
  if (!pMemory) return;
  const auto* at = static_cast<const char*>(pMemory);
  if (storage.pArena && std::less_equal<const char*>()(storage.pArena, at) &&
      std::less<const char*>()(at, storage.pArena + storage.nArenaBytes))
    return;
  if (nBytes < kMappedMin)
    ::operator delete(pMemory);
  else
    munmap(pMemory, MappedSize(nBytes));
}

// Whether an index of nSize slots keeps nRows rows at most half full: adding a row is a search
// that fails, and with linear probing such a search grows with the square of 1 / (1 - fill).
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

// The row in the slot, or -1 for a free one.
int32_t RowInSlot(uint32_t nValue) { return static_cast<int32_t>(nValue & kRowMask) - 1; }

// The slot that holds the row with this text, or the free slot where it would go.
uint32_t FindSlot(const CustomMedia* pRows, const uint32_t* pIndex, uint32_t nIndexSize,
                  bool bByName, std::string_view text, uint64_t hash) {
  const uint32_t mask = nIndexSize - 1;
  const uint32_t tag = static_cast<uint32_t>(hash >> 56) << kRowBits;
  uint32_t slot = static_cast<uint32_t>(hash) & mask;
  for (; pIndex[slot] != 0; slot = (slot + 1) & mask) {
    if ((pIndex[slot] & ~kRowMask) != tag) continue;
    const CustomMedia& row = pRows[RowInSlot(pIndex[slot])];
    const char* stored = bByName ? row.szName : row.szIdentifier;
    if (strnlen(stored, text.size() + 1) == text.size() &&
        std::memcmp(stored, text.data(), text.size()) == 0)
      return slot;
  }
  return slot;
}

// Makes both indexes nSize slots (one allocation, the identifiers' after the names') and puts
// every row taken in back in.
bool ResizeIndexes(const CustomMediaList& list, Storage* pStorage, uint32_t nSize) {
  const size_t bytes = 2 * sizeof(uint32_t) * size_t{nSize};
  auto* slots = static_cast<uint32_t*>(AllocateStorage(bytes, true));
  if (!slots) return false;
  FreeStorage(*pStorage, pStorage->pNameIndex, 2 * sizeof(uint32_t) * size_t{pStorage->nIndexSize});
  uint32_t* names = slots;
  uint32_t* identifiers = slots + nSize;
  pStorage->pNameIndex = names;
  pStorage->pIdentifierIndex = identifiers;
  pStorage->nIndexSize = nSize;
  for (int32_t row = 0; row < list.nCount; ++row) {
    const CustomMedia& media = list.pMedia[row];
    const uint64_t nameHash = HashText(media.szName, pStorage->key);
    const uint64_t identifierHash = HashText(media.szIdentifier, pStorage->key);
    names[FindSlot(list.pMedia, names, nSize, true, media.szName, nameHash)] =
        SlotValue(row, nameHash);
    identifiers[FindSlot(list.pMedia, identifiers, nSize, false, media.szIdentifier,
                         identifierHash)] = SlotValue(row, identifierHash);
  }
  return true;
}

// Room for nCapacity rows. Untouched rows cost no memory.
bool ResizeRows(CustomMediaList* pList, Storage* pStorage, int32_t nCapacity) {
  auto* grown = static_cast<CustomMedia*>(
      AllocateStorage(sizeof(CustomMedia) * static_cast<size_t>(nCapacity), false));
  if (!grown) return false;
  if (pStorage->nStored)
    std::memcpy(grown, pList->pMedia, sizeof(CustomMedia) * static_cast<size_t>(pStorage->nStored));
  FreeStorage(*pStorage, pList->pMedia,
              sizeof(CustomMedia) * static_cast<size_t>(pStorage->nCapacity));
  pList->pMedia = grown;
  pStorage->nCapacity = nCapacity;
  return true;
}

// A new text block of nSize bytes becomes the one texts are taken from.
bool AddTextBlock(Storage* pStorage, size_t nSize) {
  const size_t bytes = sizeof(TextBlock) + nSize;
  void* memory = AllocateStorage(bytes, false);
  if (!memory) return false;
  auto* block = static_cast<TextBlock*>(memory);
  block->pNext = pStorage->pTextBlocks;
  block->nBytes = bytes;
  pStorage->pTextBlocks = block;
  pStorage->pTextFree = reinterpret_cast<char*>(block + 1);
  pStorage->nTextFree = nSize;
  return true;
}

// A long list's reservation in one mapping (see AllocateStorage): the rows, then the texts, so
// that the huge pages they fill are as few as can be. False when the reservation is too small to
// be worth a mapping of its own, or there is no memory for it; the parts then come one by one.
bool MakeArena(CustomMediaList* pList, Storage* pStorage, int32_t nRows, size_t nTextBytes) {
  const size_t rowBytes = sizeof(CustomMedia) * static_cast<size_t>(nRows);
  static_assert(sizeof(CustomMedia) % alignof(TextBlock) == 0);
  if (nTextBytes > SIZE_MAX / 4) return false;
  const size_t textBytes = sizeof(TextBlock) + nTextBytes;
  const size_t total = rowBytes + textBytes;
  if (total < kMappedMin) return false;
  auto* arena = static_cast<char*>(AllocateStorage(total, false));
  if (!arena) return false;
  pStorage->pArena = arena;
  pStorage->nArenaBytes = total;
  pList->pMedia = reinterpret_cast<CustomMedia*>(arena);
  pStorage->nCapacity = nRows;
  auto* block = reinterpret_cast<TextBlock*>(arena + rowBytes);
  block->pNext = nullptr;
  block->nBytes = textBytes;
  pStorage->pTextBlocks = block;
  pStorage->pTextFree = reinterpret_cast<char*>(block + 1);
  pStorage->nTextFree = nTextBytes;
  return true;
}

// Makes the list's storage on its first use; null when no memory can be had.
[[gnu::noinline]] Storage* MakeStorage(CustomMediaList* pList) {
  if (AllocationAllowed()) {
    pList->pStorage = new (std::nothrow) Storage;
    if (pList->pStorage) pList->pStorage->key = ProcessHashKey();
  }
  return pList->pStorage;
}

// The list's storage, made on first use; null when no memory can be had.
inline Storage* StorageOf(CustomMediaList* pList) {
  return pList->pStorage ? pList->pStorage : MakeStorage(pList);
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

// Stores a row after the last one stored, pending; false when no memory can be had.
[[gnu::always_inline]] inline bool StoreRow(CustomMediaList* pList, Storage* pStorage,
                                            std::string_view name, std::string_view identifier) {
  if (pStorage->nStored == pStorage->nCapacity &&
      !ResizeRows(pList, pStorage, pStorage->nCapacity ? pStorage->nCapacity * 2 : 16))
    return false;
  const size_t textSize = name.size() + identifier.size() + 2;
  if (textSize > pStorage->nTextFree && !AddTextBlock(pStorage, kTextBlockSize)) return false;
  static_assert(kRowTextMax <= kTextBlockSize);

  CustomMedia& row = pList->pMedia[pStorage->nStored];
  row.szName = pStorage->pTextFree;
  row.szIdentifier = CopyText(pStorage->pTextFree, name);
  CopyText(pStorage->pTextFree + name.size() + 1, identifier);
  pStorage->pTextFree += textSize;
  pStorage->nTextFree -= textSize;
  ++pStorage->nStored;
  return true;
}

}  // namespace

CustomMediaList g_CustomMediaList;

CustomMediaList::~CustomMediaList() { Clear(); }

void CustomMediaList::Clear() {
  nCount = 0;
  nSelected = -1;
  if (!pStorage) {
    pMedia = nullptr;
    return;
  }
  Storage& storage = *pStorage;
  FreeStorage(storage, pMedia, sizeof(CustomMedia) * static_cast<size_t>(storage.nCapacity));
  pMedia = nullptr;
  while (storage.pTextBlocks) {
    TextBlock* next = storage.pTextBlocks->pNext;
    FreeStorage(storage, storage.pTextBlocks, storage.pTextBlocks->nBytes);
    storage.pTextBlocks = next;
  }
  FreeStorage(storage, storage.pNameIndex, 2 * sizeof(uint32_t) * size_t{storage.nIndexSize});
  if (storage.pArena) munmap(storage.pArena, MappedSize(storage.nArenaBytes));
  delete pStorage;
  pStorage = nullptr;
}

bool ReserveCustomMedia(CustomMediaList* pList, int32_t nRows, size_t nTextBytes) {
  if (nRows <= 0) return true;
  Storage* storage = StorageOf(pList);
  if (!storage) return false;
  const int64_t rows = int64_t{storage->nStored} + nRows;
  if (rows > kMaxRows) return false;
  if (!storage->pArena && !pList->pMedia && !storage->pTextBlocks &&
      MakeArena(pList, storage, static_cast<int32_t>(rows), nTextBytes))
    return true;
  if (rows > storage->nCapacity && !ResizeRows(pList, storage, static_cast<int32_t>(rows)))
    return false;
  if (nTextBytes > storage->nTextFree && !AddTextBlock(storage, nTextBytes)) return false;
  return true;
}

int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  std::string_view name;
  std::string_view identifier;
  if (!RowText(pszName, &name) || !RowText(pszIdentifier, &identifier)) return -1;
  if (!CheckCustomMedia(pList)) return -1;  // rows appended before this one come first
  Storage* storage = StorageOf(pList);
  if (!storage || pList->nCount == kMaxRows) return -1;

  // Room first, so that the slots found below stay where they are.
  if (!IndexHasRoom(uint64_t(pList->nCount) + 1, storage->nIndexSize) &&
      !ResizeIndexes(*pList, storage,
                     storage->nIndexSize ? storage->nIndexSize * 2 : kFirstIndexSize))
    return -1;

  // The first row with a given name, and the first with a given identifier, wins.
  const uint64_t nameHash = HashText(name, storage->key);
  const uint32_t nameSlot =
      FindSlot(pList->pMedia, storage->pNameIndex, storage->nIndexSize, true, name, nameHash);
  if (storage->pNameIndex[nameSlot] != 0) return pList->nCount;
  const uint64_t identifierHash = HashText(identifier, storage->key);
  const uint32_t identifierSlot = FindSlot(pList->pMedia, storage->pIdentifierIndex,
                                           storage->nIndexSize, false, identifier, identifierHash);
  if (storage->pIdentifierIndex[identifierSlot] != 0) return pList->nCount;

  if (!StoreRow(pList, storage, name, identifier)) return -1;
  storage->pNameIndex[nameSlot] = SlotValue(pList->nCount, nameHash);
  storage->pIdentifierIndex[identifierSlot] = SlotValue(pList->nCount, identifierHash);
  return ++pList->nCount;
}

int AppendCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  std::string_view name;
  std::string_view identifier;
  if (!RowText(pszName, &name) || !RowText(pszIdentifier, &identifier)) return 0;
  Storage* storage = StorageOf(pList);
  if (!storage) return -1;
  if (storage->nStored == kMaxRows) {
    // Repeats dropped may leave room.
    if (!CheckCustomMedia(pList) || storage->nStored == kMaxRows) return -1;
  }
  return StoreRow(pList, storage, name, identifier) ? 1 : -1;
}

bool CheckCustomMedia(CustomMediaList* pList) {
  Storage* storage = pList->pStorage;
  if (!storage) return true;
  const int32_t first = pList->nCount;
  const int32_t end = storage->nStored;
  if (first == end) return true;
  // The indexes are sized once for every row; without the memory for them the rows stay pending.
  const uint32_t size = IndexSizeFor(static_cast<uint64_t>(end));
  if (size > storage->nIndexSize && !ResizeIndexes(*pList, storage, size)) return false;
  // Each row's hashes are made kAhead rows before it is checked, and its slots asked for then:
  // the fetches from memory overlap instead of coming one after the other.
  constexpr int32_t kAhead = 8;
  struct Hashed {
    std::string_view name;
    std::string_view identifier;
    uint64_t nameHash;
    uint64_t identifierHash;
  } ahead[kAhead];
  CustomMedia* const rows = pList->pMedia;
  uint32_t* const names = storage->pNameIndex;
  uint32_t* const identifiers = storage->pIdentifierIndex;
  const uint32_t indexSize = storage->nIndexSize;
  const uint32_t mask = indexSize - 1;
  const HashKey key = storage->key;
  const auto hashRow = [&](int32_t row, Hashed* pHashed) {
    const CustomMedia& media = rows[row];
    pHashed->name = media.szName;
    pHashed->identifier = media.szIdentifier;
    pHashed->nameHash = HashText(pHashed->name, key);
    pHashed->identifierHash = HashText(pHashed->identifier, key);
    __builtin_prefetch(&names[pHashed->nameHash & mask]);
    __builtin_prefetch(&identifiers[pHashed->identifierHash & mask]);
  };
  for (int32_t row = first; row < end && row < first + kAhead; ++row)
    hashRow(row, &ahead[row % kAhead]);

  // In order, the first row with a given name, and the first with a given identifier, stays;
  // the rows that stay move down over the ones dropped.
  int32_t kept = first;
  for (int32_t row = first; row < end; ++row) {
    const Hashed hashed = ahead[row % kAhead];
    const CustomMedia media = rows[row];
    if (row + kAhead < end) hashRow(row + kAhead, &ahead[row % kAhead]);
    const uint32_t nameSlot = FindSlot(rows, names, indexSize, true, hashed.name, hashed.nameHash);
    if (names[nameSlot] != 0) continue;
    const uint32_t identifierSlot =
        FindSlot(rows, identifiers, indexSize, false, hashed.identifier, hashed.identifierHash);
    if (identifiers[identifierSlot] != 0) continue;
    rows[kept] = media;
    names[nameSlot] = SlotValue(kept, hashed.nameHash);
    identifiers[identifierSlot] = SlotValue(kept, hashed.identifierHash);
    ++kept;
  }
  pList->nCount = kept;
  storage->nStored = kept;
  return true;
}

int32_t FindCustomMediaByName(const CustomMediaList* pList, std::string_view name) {
  const Storage* storage = pList->pStorage;
  if (!storage || storage->nIndexSize == 0) return -1;
  const uint32_t slot = FindSlot(pList->pMedia, storage->pNameIndex, storage->nIndexSize, true,
                                 name, HashText(name, storage->key));
  return RowInSlot(storage->pNameIndex[slot]);
}

int32_t FindCustomMediaByIdentifier(const CustomMediaList* pList, std::string_view identifier) {
  const Storage* storage = pList->pStorage;
  if (!storage || storage->nIndexSize == 0) return -1;
  const uint32_t slot = FindSlot(pList->pMedia, storage->pIdentifierIndex, storage->nIndexSize,
                                 false, identifier, HashText(identifier, storage->key));
  return RowInSlot(storage->pIdentifierIndex[slot]);
}

void FailCustomMediaAllocations(int nSucceeding, int nFailing) {
  g_AllocationsBeforeFailure = nSucceeding;
  g_FailingAllocations = nFailing;
}
