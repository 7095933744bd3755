#pragma once

#include <charconv>

// A decimal real of the exchange files, read as std::from_chars reads it (general format, a "."
// for the decimal point, whatever the process's locale; "inf" and "nan" included), except that
// a number beyond the range of doubles is taken instead of refused: one too small to hold reads
// as 0 (with its sign), as the C library and other readers of these files read it, and one too
// large as HUGE_VAL (with its sign), which callers refuse as no finite number. `ec` is then
// std::errc(), and `ptr` is past the number as from_chars gives it.
std::from_chars_result naDecimalReal(const char* first, const char* last, double& value);
