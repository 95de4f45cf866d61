// The console without a terminal: answers and keys from a byte stream, each screen
// written as plain text to an output stream.
#pragma once

#include <cstdio>
#include <memory>

#include "platform/console.h"

namespace estuvane {

// Reads answers (lines ending in LF or CR LF) and keys (one byte each, CR LF one key)
// from the file descriptor input; writes each screen to output before every wait and at
// the end, and keeps the first failure of those writes (outputError).
std::unique_ptr<Console> makeStreamConsole(int inputDescriptor, std::FILE* output);

}  // namespace estuvane
