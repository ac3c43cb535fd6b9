// The calls of this layer that the stream drivers it loads may make.
#pragma once
#include <span>

namespace ce::cards {
// A driver is built without the layer and takes these calls from the program that loads
// it; keeping their addresses here links every one of them into any program that has the
// device manager, even where the program makes no such call itself.
std::span<const void* const> DriverImports();
}  // namespace ce::cards
