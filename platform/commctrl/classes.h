// The common controls' window classes: one function per control registers its class with
// RegisterClassW. classes.cpp adds them all to the layer's system classes.
#pragma once

namespace ce::controls {
void RegisterTabControlClass();
void RegisterTrackbarClass();
void RegisterCommandBarClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
}  // namespace ce::controls
