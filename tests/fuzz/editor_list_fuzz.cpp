// Feeds arbitrary bytes to the editor's list reader; whatever it accepts must write back
// and read again as the same entries. An empty list is written as the byte-order mark
// alone, which is below the reader's smallest file and so is refused; so is a list that
// grew past the largest file by the CR LF its last line gains.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "editor/list_file.h"

namespace fs = std::filesystem;

namespace {

fs::path root;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/editor-list-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  root = pattern;
  setenv("CE_ROOT", root.c_str(), 1);
  setenv("CE_STATE", root.c_str(), 1);
  atexit([] { fs::remove_all(root); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(root / "in.dkq", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  const auto entries = editor::ReadListFile(u"\\in.dkq");
  if (!entries) return 0;
  Check(entries->size() <= editor::kMaxListLines);
  Check(editor::WriteListFile(u"\\out.dkq", *entries));
  const auto again = editor::ReadListFile(u"\\out.dkq");
  Check(again ? *again == *entries : entries->empty() || fs::file_size(root / "out.dkq") > editor::kMaxListBytes);
  return 0;
}
