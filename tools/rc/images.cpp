/*
 * Turns the picture files a resource script names into the DIB bytes of bitmap and icon resources.
 * Artwork descriptions are drawn through the art library, while .bmp and .ico files are read whole
 * and cut apart by their headers. Each DIB then goes through DecodeDib, so a picture it rejects
 * fails here with the file's path. Every file read, including those an artwork pulls in, is
 * appended to the caller's file list.
 */
#include "images.h"

#include <fstream>
#include <iterator>

#include "artwork.h"
#include "encode.h"
#include "resources/dib.h"

namespace rc {
namespace {

// Little-endian reads with no bounds checks; each caller tests the file size before reading.
uint32_t Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t Get32(const Bytes& b, size_t at) { return Get16(b, at) | (Get16(b, at + 2) << 16); }

bool ReadFile(const std::string& path, Bytes* bytes, std::vector<std::string>* files, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": cannot read the file";
    return false;
  }
  // The path is recorded only once the file opens.
  files->push_back(path);
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool Checked(const Bytes& dib, bool icon, const std::string& path, std::string* error,
             ce::resources::DibImage* image = nullptr) {
  // Without an image to fill, decoding writes into a local scratch value.
  ce::resources::DibImage decoded;
  if (ce::resources::DecodeDib(dib.data(), dib.size(), icon, image ? image : &decoded)) return true;
  *error = path + ": damaged or unsupported " + (icon ? "icon image" : "bitmap") +
           " (1, 4, 8 or 24 bits, uncompressed)";
  return false;
}

bool LoadArt(const std::string& path, art::Artwork* artwork, std::vector<std::string>* files, std::string* error) {
  if (!art::LoadArtwork(path, artwork, error)) return false;
  files->insert(files->end(), artwork->files.begin(), artwork->files.end());
  return true;
}

}  // namespace

bool LoadBitmapFile(const std::string& path, Bytes* dib, std::vector<std::string>* files, std::string* error) {
  if (path.ends_with(".art")) {
    art::Artwork artwork;
    if (!LoadArt(path, &artwork, files, error)) return false;
    // Exactly one image is required; an artwork with none also fails.
    if (artwork.images.size() != 1) {
      *error = path + ": a bitmap is drawn as one image";
      return false;
    }
    if (!art::EncodeBitmap(artwork.images[0], artwork.depth, dib, error)) {
      *error = path + ": " + *error;
      return false;
    }
    return Checked(*dib, false, path, error);
  }
  Bytes file;
  if (!ReadFile(path, &file, files, error)) return false;
  // A .bmp file is the DIB behind a 14-byte file header whose offset points just past the palette.
  ce::resources::DibImage image;
  // Anything shorter than the 14-byte header, or lacking the "BM" signature, is rejected before
  // the header is cut off.
  if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') {
    *error = path + ": not a .bmp file";
    return false;
  }
  dib->assign(file.begin() + 14, file.end());
  if (!Checked(*dib, false, path, error, &image)) return false;
  // The header's offset at byte 10 must equal 14 plus where DecodeDib found the pixels; a DIB
  // whose pixels start 1064 bytes in needs 1078 there.
  if (Get32(file, 10) != 14 + image.bitsOffset) {
    *error = path + ": pixel rows do not follow the palette";
    return false;
  }
  return true;
}

bool LoadIconFile(const std::string& path, std::vector<Bytes>* images, std::vector<std::string>* files,
                  std::string* error) {
  images->clear();
  if (path.ends_with(".art")) {
    art::Artwork artwork;
    if (!LoadArt(path, &artwork, files, error)) return false;
    for (const art::Canvas& canvas : artwork.images) images->push_back(art::EncodeIconImage(canvas));
  } else {
    Bytes file;
    if (!ReadFile(path, &file, files, error)) return false;
    // The count is read only when the 6-byte header is present; reserved 0 and type 1 must match,
    // and the 16-byte entries must all fit in the file.
    const size_t count = file.size() >= 6 ? Get16(file, 4) : 0;
    if (file.size() < 6 || Get16(file, 0) != 0 || Get16(file, 2) != 1 || count == 0 || 6 + 16 * count > file.size()) {
      *error = path + ": not an .ico file";
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      // Bytes 8 and 12 of each 16-byte entry hold the image's size and offset, and uint64_t keeps
      // their sum from wrapping; the second entry (i = 1) has its size at 30 and its offset at 34.
      const uint64_t size = Get32(file, 6 + 16 * i + 8), offset = Get32(file, 6 + 16 * i + 12);
      if (offset + size > file.size()) {
        *error = path + ": icon image " + std::to_string(i + 1) + " lies past the end of the file";
        return false;
      }
      images->emplace_back(file.begin() + static_cast<ptrdiff_t>(offset),
                           file.begin() + static_cast<ptrdiff_t>(offset + size));
    }
  }
  // Images from either source are checked as icon images, and the first bad one fails the whole
  // file.
  for (const Bytes& image : *images)
    if (!Checked(image, true, path, error)) return false;
  return true;
}

}  // namespace rc
