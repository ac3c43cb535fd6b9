// Names of events and mutexes within this process: creating an object under a name that is
// taken hands out the existing object.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "kernel/waitable.h"

namespace ce::kernel {

struct NamedObject {
  std::shared_ptr<Waitable> object;  // null when `make` failed
  bool existed = false;
};

// The object of that name, or a new one from `make` (called under the names lock).
NamedObject FindOrMakeNamed(const std::u16string& name, const std::function<std::shared_ptr<Waitable>()>& make);

}  // namespace ce::kernel
