// Small helpers for the settings library and settings tool tests: argument vectors, scratch
// files, and capturing what an operation prints to a stream. Header-only, so any test binary
// can use it without a build change.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "cvfiletool.h"
#include "sandbox.h"

// Catalogue item indices, in table order, as the tests name them.
constexpr int kCopies = 0;
constexpr int kLanguage = 1;
constexpr int kCutLabel = 2;
constexpr int kCutAtEnd = 3;
constexpr int kTrimtape = 4;
constexpr int kCompress = 5;
constexpr int kBrightness = 6;
constexpr int kContrast = 7;
constexpr int kHalftone = 8;
constexpr int kMirror = 9;
constexpr int kQuality = 10;
constexpr int kResolution = 11;
constexpr int kFeed = 12;
constexpr int kMediaSize = 13;
constexpr int kCollate = 14;

// An item of the one catalogue, for arranging and checking its state.
inline SettingItem& Item(int index) { return g_RcInfo.pItems[index]; }

// A mutable argument vector (char**) that lives as long as the object, for operations that take
// argc/argv as the tool's entry does.
class ArgVector {
 public:
  ArgVector(std::initializer_list<std::string> args) : strings_(args) { Build(); }
  explicit ArgVector(std::vector<std::string> args) : strings_(std::move(args)) { Build(); }
  ArgVector(const ArgVector&) = delete;
  ArgVector& operator=(const ArgVector&) = delete;

  int argc() const { return static_cast<int>(strings_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  void Build() {
    pointers_.reserve(strings_.size() + 1);
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// A fresh scratch folder for one test suite under the given base (CV_TEST_SCRATCH).
inline std::string FreshScratchFolder(const std::string& base, const std::string& name) {
  std::string folder = base + "/" + name;
  RemoveTree(folder);
  MakeFolders(folder);
  return folder;
}

// Runs `write` with a memory stream and returns everything it wrote there.
template <typename Fn>
std::string CaptureStream(Fn write) {
  char* data = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&data, &size);
  if (!stream) std::abort();
  write(stream);
  std::fclose(stream);
  std::string text(data, size);
  std::free(data);
  return text;
}

// Every piece ReadLine gives of `content`, read with a buffer of `size` bytes.
inline std::vector<std::string> ReadLinePieces(const std::string& content,
                                               int size = kLineBufferSize) {
  std::vector<std::string> pieces;
  FILE* fp = fmemopen(const_cast<char*>(content.data()), content.size(), "r");
  if (!fp) std::abort();
  std::vector<char> buffer(static_cast<size_t>(size));
  while (char* got = ReadLine(buffer.data(), size, fp)) {
    EXPECT_EQ(got, buffer.data());
    pieces.emplace_back(got);
  }
  std::fclose(fp);
  return pieces;
}
