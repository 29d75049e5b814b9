// An independent model of the custom media list for tests and fuzz targets: ordered maps of names
// and of identifiers beside the rows, the first row with a name or an identifier winning, a text
// over 32 characters refused. It shares nothing with the list's hashing and probing. Header-only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CustomMediaReference {
 public:
  using Rows = std::vector<std::pair<std::string, std::string>>;

  // What AddCustomMedia answers for the row: the new count, the unchanged count for a repeat,
  // -1 for a text over 32 characters.
  int Add(const std::string& name, const std::string& identifier) {
    if (name.size() > 32 || identifier.size() > 32) return -1;
    if (byName_.count(name) || byIdentifier_.count(identifier)) return Count();
    byName_.emplace(name, Count());
    byIdentifier_.emplace(identifier, Count());
    rows_.emplace_back(name, identifier);
    return Count();
  }

  int32_t Count() const { return static_cast<int32_t>(rows_.size()); }
  const Rows& AllRows() const { return rows_; }
  int32_t FindName(const std::string& name) const { return Find(byName_, name); }
  int32_t FindIdentifier(const std::string& identifier) const {
    return Find(byIdentifier_, identifier);
  }

 private:
  static int32_t Find(const std::map<std::string, int32_t>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? -1 : it->second;
  }

  Rows rows_;
  std::map<std::string, int32_t> byName_;
  std::map<std::string, int32_t> byIdentifier_;
};
