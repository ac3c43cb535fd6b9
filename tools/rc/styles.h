// Style names that resource scripts may use for dialogs and controls, with their values.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace rc {

std::optional<uint32_t> StyleValue(const std::string& name);

}  // namespace rc
