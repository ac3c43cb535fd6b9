#include "messages/system_classes.h"

#include <mutex>

namespace ce::messages {

void RegisterSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
  });
}

}  // namespace ce::messages
