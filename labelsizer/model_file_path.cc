// Paths of the model files that the label tool edits.
#include <cerrno>
#include <cstring>
#include <string>

#include "label_tool.h"
#include "models.h"

bool BuildModelFilePath(PaperToolArgs* pArgs, const char* pszTemplate) {
  const std::string path = ModelPath(pszTemplate, pArgs->szModel);
  // The terminator needs a byte too: a 1023-character path fits the 1024-byte buffer, while a
  // 1024-character one fails and szPath keeps its old contents.
  if (path.size() >= sizeof pArgs->szPath) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(pArgs->szPath, path.c_str(), path.size() + 1);
  return true;
}

int RewriteModelFile(PaperToolArgs* pArgs, const char* pszTemplate, const RewriteRule& rule) {
  // errno is already ENAMETOOLONG here, so callers handle this like a failed rewrite.
  if (!BuildModelFilePath(pArgs, pszTemplate)) return kLabelFileFailed;
  return RewriteFile(pArgs->szPath, rule);
}
