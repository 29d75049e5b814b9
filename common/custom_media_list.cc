// The custom media list: label formats the capability file names, with their identifiers.
#include <cstring>
#include <new>

#include "cvfiletool.h"

CustomMediaList g_CustomMediaList;

CustomMediaList::~CustomMediaList() { delete[] pMedia; }

void CustomMediaList::Clear() {
  delete[] pMedia;
  pMedia = nullptr;
  nCount = 0;
  nSelected = -1;
  nCapacity = 0;
  names.clear();
  identifiers.clear();
}

int AddCustomMedia(CustomMediaList* pList, const char* pszName, const char* pszIdentifier) {
  const size_t nameLength = strnlen(pszName, kCustomNameMax + 1);
  const size_t idLength = strnlen(pszIdentifier, kCustomNameMax + 1);
  if (nameLength > kCustomNameMax || idLength > kCustomNameMax) return -1;

  // The first row with a given name, and the first with a given identifier, wins.
  std::string name(pszName, nameLength);
  std::string identifier(pszIdentifier, idLength);
  if (pList->names.count(name) || pList->identifiers.count(identifier)) return pList->nCount;

  if (pList->nCount == pList->nCapacity) {
    const int32_t capacity = pList->nCapacity ? pList->nCapacity * 2 : 16;
    CustomMedia* grown = new (std::nothrow) CustomMedia[capacity];
    if (!grown) return -1;
    if (pList->nCount) std::memcpy(grown, pList->pMedia, sizeof(CustomMedia) * pList->nCount);
    delete[] pList->pMedia;
    pList->pMedia = grown;
    pList->nCapacity = capacity;
  }
  try {
    pList->names.insert(name);
    pList->identifiers.insert(identifier);
  } catch (const std::bad_alloc&) {
    pList->names.erase(name);
    return -1;
  }
  CustomMedia& row = pList->pMedia[pList->nCount];
  std::memcpy(row.szName, name.c_str(), nameLength + 1);
  std::memcpy(row.szIdentifier, identifier.c_str(), idLength + 1);
  return ++pList->nCount;
}
