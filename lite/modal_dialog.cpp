/*
 * Runs a dialog template from the module's resources modally with no owner, passing the locked
 * template to DialogBoxIndirectParamW.
 */
#include "lite/modal_dialog.h"

#include <ce/resources.h>

namespace lite {

INT_PTR RunModalDialog(HINSTANCE instance, int id, DLGPROC procedure, LPARAM parameter) {
  const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_DIALOG);
  const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  // A template that is not found or does not load answers -1, the value DialogBoxIndirectParamW
  // gives when it fails.
  if (!loaded) return -1;
  return DialogBoxIndirectParamW(instance, static_cast<LPCDLGTEMPLATEW>(LockResource(loaded)), nullptr, procedure,
                                 parameter);
}

}  // namespace lite
