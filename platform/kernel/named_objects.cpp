/*
 * Looks up or creates a named object under one process-wide lock, holding only weak references, so
 * a name is freed once every holder lets its object go.
 */
#include "kernel/named_objects.h"

#include <map>
#include <mutex>

namespace ce::kernel {

NamedObject FindOrMakeNamed(const std::u16string& name, const std::function<std::shared_ptr<Waitable>()>& make) {
  static auto* lock = new std::mutex;
  static auto* names = new std::map<std::u16string, std::weak_ptr<Waitable>>;
  std::lock_guard guard(*lock);
  if (auto found = names->find(name); found != names->end()) {
    if (auto object = found->second.lock()) return {std::move(object), true};
    // The object has died, so the name is reused and reported as new.
    names->erase(found);
  }
  auto object = make();
  // A failed make records nothing, so a later call tries again.
  if (object) names->emplace(name, object);
  return {std::move(object), false};
}

}  // namespace ce::kernel
