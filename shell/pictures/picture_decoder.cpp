/*
 * Runs the codec's hook, then empties the buffer, so repeating does nothing.
 */
#include "shell/pictures/picture_decoder.h"

void ReleaseDecodedBuffer(DecodedBuffer* buffer) {
  if (buffer->release) buffer->release(buffer);
  *buffer = DecodedBuffer{};
}
