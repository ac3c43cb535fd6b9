#include "messages/system_classes.h"

#include <mutex>
#include <vector>

namespace ce::messages {
namespace {

// Function-local, so a registrar in another library finds it made whatever the order in
// which the static objects of the program start.
std::vector<void (*)()>& AddedClasses() {
  static std::vector<void (*)()> added;
  return added;
}

}  // namespace

void AddSystemClasses(void (*registerClasses)()) {
  AddedClasses().push_back(registerClasses);
}

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    ce::controls::RegisterDialogClass();
    ce::controls::RegisterButtonClass();
    ce::controls::RegisterStaticClass();
    ce::controls::RegisterEditClass();
    ce::controls::RegisterListBoxClass();
    ce::controls::RegisterComboBoxClass();
    for (auto registerClasses : AddedClasses()) registerClasses();
  });
}

}  // namespace ce::messages
