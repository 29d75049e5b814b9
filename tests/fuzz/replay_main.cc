// Replays fuzz inputs without libFuzzer: calls the target's LLVMFuzzerTestOneInput once for each
// file named on the command line, and for each file in a folder named there. The ordinary and
// sanitizer builds run the committed corpus this way as a test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool ReadInput(const std::filesystem::path& path, std::vector<uint8_t>* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  content->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    if (std::filesystem::is_directory(argv[i], ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else {
      inputs.emplace_back(argv[i]);
    }
  }
  // A replay of nothing would pass without having checked anything.
  if (inputs.empty()) {
    std::fprintf(stderr, "%s: no input to replay\n", argc > 0 ? argv[0] : "replay");
    return 2;
  }
  std::vector<uint8_t> content;
  for (const std::filesystem::path& input : inputs) {
    if (!ReadInput(input, &content)) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 2;
    }
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), content.size());
    // An empty vector's data() may be null; the fuzzer hands a valid pointer even for size 0.
    const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(content.empty() ? &empty : content.data(), content.size());
  }
  std::printf("replayed %zu input(s)\n", inputs.size());
  return 0;
}
