#pragma once

#include <map>
#include <string>

// The figures an export could not write, counted by figure type.
using NaExportLeftOut = std::map<int, int>;

// The note after an export to `format` ("DXF", "3DS") that left figures out: the sentence, then a
// line for each kind with its count; empty when nothing was.
std::wstring naExportLeftOutMessage(const std::wstring& format, const NaExportLeftOut& leftOut);
