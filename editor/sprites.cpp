/*
 * Fills the sprite sheets from resources embedded in the program: PNG pictures are decoded, the
 * about dots copied raw. Loading stops at the first failure, and sheets filled before it keep
 * their new contents.
 */
#include "editor/sprites.h"

#include "editor/png_image.h"
#include "resources/embedded_resources.h"

namespace korvane {

namespace {

bool LoadPicture(const char* name, int width, int height, Surface& surface, std::string& failure) {
  const EmbeddedResource* resource = FindEmbeddedResource(name);
  Surface decoded;
  // The size must match exactly, because sprites are cut out at fixed pixel positions.
  if (resource == nullptr || !DecodePng(resource->bytes, resource->size, decoded) || decoded.width != width ||
      decoded.height != height) {
    failure = std::string("the picture ") + name + " cannot be read";
    return false;
  }
  surface = std::move(decoded);
  return true;
}

}  // namespace

bool LoadSpriteSheets(SpriteSheets& sheets, std::string& failure) {
  // The sizes follow the layouts in the header: 308 × 48 is eleven 28-pixel icons in two rows of
  // 24.
  if (!LoadPicture("glyph_atlas.png", 324, 33, sheets.glyphAtlas, failure) ||
      !LoadPicture("icon_strip.png", 308, 48, sheets.iconStrip, failure) ||
      !LoadPicture("button_strip.png", 176, 60, sheets.buttonStrip, failure) ||
      !LoadPicture("swatch_strip.png", 24, 20, sheets.swatchStrip, failure) ||
      !LoadPicture("window_icon.png", 16, 16, sheets.windowIcon, failure)) {
    return false;
  }
  const EmbeddedResource* dots = FindEmbeddedResource("about_dots.bin");
  if (dots == nullptr) {
    failure = "the about picture cannot be read";
    return false;
  }
  sheets.aboutDots.assign(dots->bytes, dots->bytes + dots->size);
  return true;
}

}  // namespace korvane
