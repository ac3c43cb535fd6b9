// The options the layer's main() answers itself, before the program starts.
#pragma once

namespace ce::startup {
// --help or --version as the whole command line: prints the usage or the version to
// standard output and answers 0. Any other command line answers -1 and goes to the program.
int AnswerOptions(int argc, const char* const* argv);
}  // namespace ce::startup
