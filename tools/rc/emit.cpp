/*
 * Produces ce_rc's two text outputs: a C++ source with each resource as a byte array plus a table
 * registered at start-up, and a make rule naming every file read.
 */
#include "emit.h"

namespace rc {
namespace {

// Spaces and other specials escaped as make reads them.
std::string MakeEscaped(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

// files.front() is the script itself, which Compiler::Run records before any file it names.
std::string GeneratedSource(const Script& script) {
  std::string out =
      "// Made by ce_rc from " + script.files.front() +
      "; edit the script and its files, not this.\n#include <iterator>\n\n#include \"ce/resources.h\"\n\nnamespace {\n\n";
  for (size_t i = 0; i < script.resources.size(); ++i) {
    // Arrays are named by position, r0, r1 and so on, which the table below refers to; 24 bytes go
    // on each line.
    out += "alignas(4) const BYTE r" + std::to_string(i) + "[] = {";
    const auto& data = script.resources[i].data;
    for (size_t b = 0; b < data.size(); ++b) {
      out += (b % 24 == 0 ? "\n  " : "") + std::to_string(data[b]) + ",";
    }
    out += "\n};\n";
  }
  out += "\nconst ce::ResourceEntry kEntries[] = {\n";
  for (size_t i = 0; i < script.resources.size(); ++i) {
    const Resource& r = script.resources[i];
    out += "  {" + std::to_string(r.type) + ", " + std::to_string(r.id) + ", r" + std::to_string(i) + ", sizeof r" +
           std::to_string(i) + "},\n";
  }
  // The registration runs as the initializer of a namespace-scope constant, so it happens when the
  // program starts without any call from main.
  out += "};\n\n[[maybe_unused]] const bool kRegistered = ce::RegisterResources(kEntries, std::size(kEntries));\n\n";
  out += "}  // namespace\n";
  return out;
}

std::string DependencyFile(const std::string& output, const Script& script) {
  std::string out = MakeEscaped(output) + ":";
  // One prerequisite per line, joined by backslash-newline continuations.
  for (const std::string& file : script.files) out += " \\\n  " + MakeEscaped(file);
  return out + "\n";
}

}  // namespace rc
