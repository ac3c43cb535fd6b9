#include "driver_message.h"

#include <cstdarg>

#include <ce/platform.h>

namespace tonecard {

void ShowDriverMessage(LPCWSTR format, ...) {
  // Room for the most wvsprintfW writes, so no format can overrun it.
  WCHAR text[1024];
  va_list args;
  va_start(args, format);
  wvsprintfW(text, format, args);
  va_end(args);
  MessageBoxW(nullptr, text, u"TGX-30 ｴﾗｰﾒｯｾｰｼﾞ", MB_OK);
}

}  // namespace tonecard
