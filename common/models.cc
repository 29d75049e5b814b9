// Model table lookups and path building.
#include "models.h"

#include <cstring>

bool HasModelToken(const char* pszProgramName) {
  for (const ModelEntry& model : kModelTable)
    if (std::strstr(pszProgramName, model.pszToken)) return true;
  return false;
}

// With a name holding both "170" and "190", the settings order returns "kx190ps" and the label
// order returns "kx170": the trial order decides, not the table.
const char* FindModelId(const char* pszProgramName, std::span<const char* const> trialOrder) {
  for (const char* pszToken : trialOrder) {
    if (!std::strstr(pszProgramName, pszToken)) continue;
    for (const ModelEntry& model : kModelTable)
      if (std::strcmp(model.pszToken, pszToken) == 0) return model.pszModelId;
  }
  return nullptr;
}

std::string ModelPath(const char* pszTemplate, const char* pszModelId) {
  std::string path;
  for (const char* p = pszTemplate; *p; ++p) {
    // A "%" not followed by "s", including one at the end of the template, is copied as text; on
    // "%s" this step and the loop's own increment together skip both characters.
    if (p[0] == '%' && p[1] == 's') {
      path += pszModelId;
      ++p;
    } else {
      path += *p;
    }
  }
  return path;
}
