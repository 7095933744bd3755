#pragma once

#include <QByteArray>
#include <vector>

#include "fileio/exchange/NaEmfWriter.h"
#include "fileio/hiddenline/NaHiddenLineRemoval.h"

class NaDxfWriter;

// The two file forms of a hidden-line drawing of a view of width by height pixels.

// DXF: one ENTITIES section of LINE entities on layer 0, one a visible run, in window pixels
// with the origin at the view's bottom-left corner and y upwards (y = height - window y), z the
// literal 0, reals with ten significant digits; then ENDSEC and EOF. With no run the file holds
// the section's start and end and EOF only.
void naWriteHiddenLineDxf(NaDxfWriter& dxf, const std::vector<NaHiddenLineStroke>& runs,
                          int height);

// The metafile's polylines from the visible pieces, in logical units of 0.01 mm (20 a window
// pixel, origin top-left, y downwards): the pieces become a planar graph (ends closer than
// NaEpsilon one vertex, pieces of no length and repeated pieces dropped), every face of it one
// closed polyline (so every line is drawn along both its sides), faces in a shuffled order of a
// fixed seed, points lying on the way from the last kept point to the next dropped, and each
// coordinate rounded to the nearest integer.
std::vector<std::vector<NaEmfWriter::Point>> naHiddenLinePolylines(
    const std::vector<NaHiddenLineStroke>& pieces);

// The whole enhanced metafile: picture frame (0, 0, 20 width, 20 height) in 0.01 mm and the
// polylines above.
QByteArray naHiddenLineMetafile(const std::vector<NaHiddenLineStroke>& pieces, int width,
                                int height);
