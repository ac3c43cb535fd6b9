// Case folding as the device compares file, device and registry names.
#pragma once
#include <string>
#include <string_view>

namespace ce::text {
// Folds ASCII, Latin-1, Greek, Cyrillic and full-width Latin capitals to small letters;
// every other character stays as it is.
char16_t FoldChar(char16_t c);
std::u16string FoldCase(std::u16string_view text);
}  // namespace ce::text
