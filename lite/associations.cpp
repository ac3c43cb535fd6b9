/*
 * Writes or removes one file association, depending on whether the setup box is checked.
 */
#include "lite/associations.h"

namespace lite {

LONG ApplyAssociation(bool checked, const associations::FileType& type) {
  if (!checked) {
    associations::RemoveOwn(type);
    return 0;
  }
  associations::Write(type);
  return 1;
}

}  // namespace lite
