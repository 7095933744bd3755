#pragma once

#include <cstddef>
#include <cstdio>

#include "foundation/NaLegacyText.h"

// Reads one line of an 8-bit text file written in the legacy code page (CP932, the Japanese
// code page, unless changed) into `buffer` as a zero-terminated wide string.
//
// A line ends at LF, at CR (with an LF right after it taken as part of the line end; any other
// byte is left in the stream) or at the end of the file. At most capacity - 1 bytes of the line
// are taken; the rest comes with the next call (a double-byte character is never split there).
// Bytes that are no valid character of the code page become U+FFFD.
//
// Returns the number of bytes taken from the stream for the line, its line end included; 0 when
// nothing could be read (end of file), or for a capacity below 2.
size_t readTextLineW(wchar_t* buffer, size_t capacity, FILE* stream);
