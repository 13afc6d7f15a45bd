#pragma once
#include "core/byte_buffer.h"

// Copies the embedded resource (type, id) into `buffer`: true when the buffer now holds the whole
// resource, false when it is absent or empty, with the buffer left empty. Shows nothing; the
// caller decides what a missing resource means.
bool loadResource(unsigned id, const char* type, ByteBuffer& buffer);
