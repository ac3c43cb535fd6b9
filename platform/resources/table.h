// The running program's resource table as the other parts of this service read it.
#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include "ce/resources.h"

namespace ce::resources {

// The data of resource `name` of `type` in `module`; on failure the last error says why.
std::optional<std::span<const BYTE>> FindData(HMODULE module, LPCWSTR name, LPCWSTR type);
// The lowest number of the running program's resources of `type`; none when it has none.
std::optional<WORD> LowestNumber(LPCWSTR type);

}  // namespace ce::resources
