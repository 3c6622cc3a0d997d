// Placeholder bodies until this part is built.
#include "shell/library/texture_loader.h"

int TextureLoader::DecodePicture(const char*, PictureInfo*) { return 0; }
