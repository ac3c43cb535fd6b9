// Dialog templates laid out in memory as the dialog calls read them (see ce/resources.h).
#pragma once
#include <cstdint>
#include <vector>

#include "ce/resources.h"

namespace rc {

// The font fields are written when the style has DS_SETFONT.
std::vector<uint8_t> BuildDialogTemplate(const ce::DialogTemplate& dialog);

}  // namespace rc
