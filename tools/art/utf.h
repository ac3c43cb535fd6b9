// UTF-8 text of the descriptions and scripts as code points or UTF-16 (through iconv).
#pragma once
#include <string>

namespace art {

// False for text that is not valid UTF-8.
bool DecodeUtf8(const std::string& text, std::u32string* result);
bool Utf8ToUtf16(const std::string& text, std::u16string* result);

}  // namespace art
