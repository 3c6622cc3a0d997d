// Placeholder bodies until this part is built.
#include "shell/library/texture_loader.h"

TextureLoader::TextureLoader() : accepted(0), pixels(nullptr), width(0), height(0), previewStep(0), previewFollow(0), overlayVisible(0), colorKeyEnabled(0), colorKey{0, 0, 0} {}
TextureLoader::~TextureLoader() {}
// Leaves accepted untouched; ShowSelectedPicture tests that field, not the 1 returned here.
int TextureLoader::ClassifyPicture(const char*, PictureInfo*) { return 1; }
// LoadFromBrowsedFolder passes this 0 on, so ShowSelectedPicture keeps PreviewShown at 0.
int TextureLoader::LoadPicture(const char*, PictureInfo*) { return 0; }
void TextureLoader::StorePixels(const PictureInfo*, const uint8_t*) {}
void TextureLoader::SetColorKey(uint8_t, uint8_t, uint8_t, uint8_t) {}
// Writes the terminator, so out is readable as a string.
void ExtensionOf(const char*, char out[16]) { out[0] = 0; }
