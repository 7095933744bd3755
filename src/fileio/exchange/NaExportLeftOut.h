#pragma once

#include <map>
#include <string>

// What an export could not write: the figures counted by figure type, under the key
// kNaLeftOutCollapsedFaces the faces of surfaces left out as collapsed (NaFigureFaces.h), and
// under kNaLeftOutLengthlessPolylines the polylines that hold no segment (drawings of other
// programs give such a polyline for one whose points all coincide), which have no point to write.
using NaExportLeftOut = std::map<int, int>;
constexpr int kNaLeftOutCollapsedFaces = -1;
constexpr int kNaLeftOutLengthlessPolylines = -2;

// The note after an export to `format` ("DXF", "3DS") that left something out: the sentence and
// a line for each kind of figure with its count, then a sentence each on the collapsed faces and
// the polylines without length; empty when nothing was.
std::wstring naExportLeftOutMessage(const std::wstring& format, const NaExportLeftOut& leftOut);
