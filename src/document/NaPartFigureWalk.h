#pragma once

#include <functional>

#include "foundation/Na3DTMatrix.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DViewFigureBlock;

// What `visit` is given: a figure of a part, and the placement that takes the coordinates of that
// part to the world. It returns false to end the walk.
using NaPartFigureVisit =
    std::function<bool(Na3DViewFigureBase& figure, const Na3DTMatrix& placement)>;

// Visits every figure that `part` shows when placed by `placement`, in list order and depth first:
// a part reference among its figures is not visited itself but stands for the figures of its own
// part, placed by `placement` times the reference's matrix, and so on down. A reference without a
// part, and one back to a part the walk is inside already (a part that holds itself, directly or
// through others), shows nothing. With `shownOnly`, hidden figures (hidden references with all
// they place) are passed over, as the views pass them over. The walk keeps its own stack: a chain
// of thousands of parts in parts costs no call depth. False when `visit` ended the walk.
bool naForEachPartFigure(const Na3DViewFigureBlock& part, const Na3DTMatrix& placement,
                         bool shownOnly, const NaPartFigureVisit& visit);

// What `visit` is given for a figure the document shows: the figure, the placement of the part it
// belongs to (null for a figure of the document's own list) and the figure of the document's
// list it comes from (itself, or the part reference that shows it).
using NaShownFigureVisit = std::function<bool(
    Na3DViewFigureBase& figure, const Na3DTMatrix* placement, Na3DViewFigureBase& listed)>;

// Visits what the document shows, in list order: each shown figure, except that a shown part
// reference stands for the shown figures of its part where it places them. False when `visit`
// ended the walk.
bool naForEachShownFigure(const CTalvixDoc& document, const NaShownFigureVisit& visit);
