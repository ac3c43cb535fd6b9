// The compiled resources as a C++ source that registers them when the program starts, and
// the make-style dependency file that makes an edit of any file used rebuild them.
#pragma once
#include <string>

#include "script.h"

namespace rc {

std::string GeneratedSource(const Script& script);
std::string DependencyFile(const std::string& output, const Script& script);

}  // namespace rc
