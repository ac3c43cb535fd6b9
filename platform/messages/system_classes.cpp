#include "messages/system_classes.h"

#include <mutex>

namespace ce::messages {

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    ce::controls::RegisterDialogClass();
    ce::controls::RegisterTabControlClass();
    ce::controls::RegisterTrackbarClass();
    ce::controls::RegisterCommandBarClass();
    ce::controls::RegisterListViewClass();
    ce::controls::RegisterTreeViewClass();
    ce::controls::RegisterButtonClass();
    ce::controls::RegisterStaticClass();
    ce::controls::RegisterEditClass();
    ce::controls::RegisterListBoxClass();
    ce::controls::RegisterComboBoxClass();
  });
}

}  // namespace ce::messages
