// Adds the common controls to the system classes that the window services register before
// the first window is made. Nothing else calls into this file, so the library's link options
// name ce_commctrl_anchor to keep it in every program.
#include "commctrl/classes.h"

#include "messages/system_classes.h"

namespace ce::controls {
namespace {

void RegisterCommonControlClasses() {
  RegisterTabControlClass();
  RegisterTrackbarClass();
  RegisterCommandBarClass();
  RegisterListViewClass();
  RegisterTreeViewClass();
}

const struct Registrar {
  Registrar() { messages::AddSystemClasses(RegisterCommonControlClasses); }
} registrar;

}  // namespace
}  // namespace ce::controls

extern "C" void ce_commctrl_anchor() {}
