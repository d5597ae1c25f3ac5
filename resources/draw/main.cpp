// Draws Korvane's artwork and writes it to a directory: the PNG sheets, the about picture's dots, and a
// C++ file that holds the bytes of every one of them for the build to compile in.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "application_icon.h"
#include "png_writer.h"
#include "sheets.h"

namespace {

// Limits memory as well as file size: at 1024 an icon has 1,048,576 pixels, and their opacities
// alone take 8 MiB as doubles.
constexpr int MaxIconSize = 1024;

// The name is both the file's name in the output directory and the key that the generated
// FindEmbeddedResource compares.
struct Artwork {
  std::string name;
  std::vector<uint8_t> bytes;
};

// A failed open leaves the stream in a failed state that writing does not clear, so the one test
// at the end also reports a missing directory. Binary mode keeps line-end bytes unchanged on every
// platform.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::string EmbeddedSource(const std::vector<Artwork>& artworks) {
  std::string source =
      "// Made by resources/draw: the artwork's bytes, compiled into the program.\n"
      "#include \"resources/embedded_resources.h\"\n\n#include <cstring>\n\nnamespace korvane {\n\nnamespace "
      "{\n\n";
  // Arrays are named by position, Bytes0, Bytes1 and so on, and the table below relies on the same
  // numbering. An artwork needs at least one byte, because C++ has no empty arrays.
  for (size_t i = 0; i < artworks.size(); ++i) {
    source += "const uint8_t Bytes" + std::to_string(i) + "[] = {";
    for (size_t b = 0; b < artworks[i].bytes.size(); ++b) {
      if (b % 24 == 0)
        source += "\n   ";
      source += " " + std::to_string(artworks[i].bytes[b]) + ",";
    }
    source += "\n};\n";
  }
  source += "\nconst EmbeddedResource Resources[] = {\n";
  for (size_t i = 0; i < artworks.size(); ++i) {
    // The name is placed between quotes as it stands, so it must not contain a quote or a
    // backslash.
    source += "    {\"" + artworks[i].name + "\", Bytes" + std::to_string(i) + ", sizeof(Bytes" +
              std::to_string(i) + ")},\n";
  }
  source +=
      "};\n\n}  // namespace\n\nconst EmbeddedResource* FindEmbeddedResource(const char* name) {\n"
      "  for (const EmbeddedResource& resource : Resources) {\n"
      "    if (std::strcmp(resource.name, name) == 0) return &resource;\n  }\n  return nullptr;\n}\n\n"
      "}  // namespace korvane\n";
  return source;
}

// Writes korvane-SIZE.png into directory for each size given.
int DrawIcons(const std::string& directory, const std::vector<int>& sizes) {
  for (int size : sizes) {
    std::vector<uint8_t> png;
    const std::string path = directory + "/korvane-" + std::to_string(size) + ".png";
    // The file is touched only once encoding has succeeded. The first failure ends the run, and
    // icons already written stay.
    if (!artwork::EncodeIconPng(artwork::DrawApplicationIcon(size), png) || !WriteFile(path, png)) {
      std::fprintf(stderr, "korvane_draw_resources: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--icons") {
    std::vector<int> sizes;
    // Text that is not a number counts as 0 and is raised to 1, while 4096 is lowered to 1024.
    // With no sizes given, nothing is written and the run succeeds.
    for (int i = 3; i < argc; ++i)
      sizes.push_back(std::clamp(std::atoi(argv[i]), 1, MaxIconSize));
    return DrawIcons(argv[2], sizes);
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: korvane_draw_resources OUTPUT_DIRECTORY\n"
                 "       korvane_draw_resources --icons OUTPUT_DIRECTORY SIZE...\n");
    return 1;
  }
  const std::string directory = argv[1];
  // Everything is drawn in memory before the first file is written, and the same bytes then serve
  // the files and the generated source.
  const std::vector<Artwork> artworks = {
      {"glyph_atlas.png", artwork::EncodePng(artwork::DrawGlyphAtlas())},
      {"icon_strip.png", artwork::EncodePng(artwork::DrawIconStrip())},
      {"button_strip.png", artwork::EncodePng(artwork::DrawButtonStrip())},
      {"swatch_strip.png", artwork::EncodePng(artwork::DrawSwatchStrip())},
      {"window_icon.png", artwork::EncodePng(artwork::DrawWindowIcon())},
      {"about_dots.bin", artwork::DrawAboutDots()},
  };
  for (const Artwork& artwork : artworks) {
    if (!WriteFile(directory + "/" + artwork.name, artwork.bytes)) {
      std::fprintf(stderr, "korvane_draw_resources: cannot write %s/%s\n", directory.c_str(),
                   artwork.name.c_str());
      return 1;
    }
  }
  const std::string source = EmbeddedSource(artworks);
  if (!WriteFile(directory + "/embedded_resources.cpp", std::vector<uint8_t>(source.begin(), source.end()))) {
    std::fprintf(stderr, "korvane_draw_resources: cannot write %s/embedded_resources.cpp\n",
                 directory.c_str());
    return 1;
  }
  return 0;
}
