// ce_rc: compiles a program's resource script into a C++ source holding its bitmaps,
// icons and dialog templates, and optionally a dependency file listing every file used.
#include <cstdio>
#include <fstream>
#include <string>

#include "emit.h"
#include "script.h"

namespace {

// Writes beside the target and renames, so an interrupted build leaves no half file.
bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << text;
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: ce_rc SCRIPT OUTPUT.cpp [DEPENDENCIES.d]\n");
    return 2;
  }
  rc::Script script;
  std::string error;
  if (!rc::CompileScript(argv[1], &script, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (script.resources.empty()) {
    std::fprintf(stderr, "%s: the script holds no resources\n", argv[1]);
    return 1;
  }
  if (!WriteFile(argv[2], rc::GeneratedSource(script)) ||
      (argc == 4 && !WriteFile(argv[3], rc::DependencyFile(argv[2], script)))) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
