// ce_art: draws an artwork description into a .bmp (its first image), an .ico (all of its
// images) or a .png (its first image, or the one SIZE pixels wide), to look at or to use
// elsewhere (the desktop's icons are drawn this way). A SIZE that no image has is drawn from
// the widest image whose width divides it, each pixel a square block, so pixel art stays sharp.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "artwork.h"
#include "encode.h"
#include "png_file.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: ce_art DESCRIPTION.art OUTPUT.bmp|OUTPUT.ico|OUTPUT.png [SIZE]\n");
    return 2;
  }
  const std::string output = argv[2];
  art::Artwork artwork;
  std::string error;
  if (!art::LoadArtwork(argv[1], &artwork, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (output.ends_with(".png")) {
    const int size = argc == 4 ? std::atoi(argv[3]) : artwork.images.front().Width();
    const art::Canvas* source = nullptr;
    for (const art::Canvas& canvas : artwork.images) {
      if (size > 0 && size % canvas.Width() == 0 && (!source || canvas.Width() > source->Width())) source = &canvas;
    }
    if (!source) {
      std::fprintf(stderr, "%s: no image is %d pixels wide or a whole part of it\n", argv[1], size);
      return 1;
    }
    if (art::WritePngFile(art::ScaledUp(*source, size / source->Width()), output)) return 0;
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 1;
  }
  art::Bytes file;
  if (output.ends_with(".ico")) {
    std::vector<art::Bytes> images;
    for (const art::Canvas& canvas : artwork.images) images.push_back(art::EncodeIconImage(canvas));
    file = art::IcoFile(images);
  } else if (output.ends_with(".bmp")) {
    art::Bytes dib;
    if (!art::EncodeBitmap(artwork.images.front(), artwork.depth, &dib, &error)) {
      std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
      return 1;
    }
    file = art::BmpFile(dib);
  } else {
    std::fprintf(stderr, "the output must end in .bmp, .ico or .png\n");
    return 2;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
