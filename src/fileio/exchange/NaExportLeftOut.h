#pragma once

#include <map>
#include <string>

// What an export could not write: the figures counted by figure type, and under the key
// kNaLeftOutCollapsedFaces the faces of surfaces left out as collapsed (NaFigureFaces.h).
using NaExportLeftOut = std::map<int, int>;
constexpr int kNaLeftOutCollapsedFaces = -1;

// The note after an export to `format` ("DXF", "3DS") that left something out: the sentence and
// a line for each kind of figure with its count, then a sentence on the collapsed faces; empty
// when nothing was.
std::wstring naExportLeftOutMessage(const std::wstring& format, const NaExportLeftOut& leftOut);
