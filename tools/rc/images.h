// The pictures a script names, as the DIBs that bitmap and icon resources hold. A file is
// an artwork description (.art), a .bmp or an .ico; each is checked as the loader will.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rc {

using Bytes = std::vector<uint8_t>;

// Every file read is added to `files`; false with a reason in `error`.
bool LoadBitmapFile(const std::string& path, Bytes* dib, std::vector<std::string>* files, std::string* error);
bool LoadIconFile(const std::string& path, std::vector<Bytes>* images, std::vector<std::string>* files,
                  std::string* error);

}  // namespace rc
