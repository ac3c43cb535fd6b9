// What the layer's main() says about the program for --help and --version. A program names
// itself in its CMakeLists.txt with ce_program_identity(), which defines kProgramIdentity.
#pragma once

namespace ce {

struct ProgramIdentity {
  const char* name;       // the command: "melodeck"
  const char* version;    // "2.00"
  const char* summary;    // one line: what the program is
  const char* arguments;  // the usage line after the name: "[FILE]"
  const char* details;    // what the command line means, one or more lines
};

extern const ProgramIdentity kProgramIdentity;

}  // namespace ce
