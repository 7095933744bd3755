#pragma once

// What the basic figure kinds share: the application settings they read while drawing, the
// arrowhead of directed lines, the view-update bracket around document changes, the transforms
// of translate and rotate, and the crossings of a straight segment with the cut tool's surface.

#include <cstdint>
#include <vector>

#include "figures/NaModelTolerance.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"

// naTranslation and naRotationAbout, which the basic kinds and the copy tools use.
#include "figures/NaTransformMovedFigure.h"

class CTalvixDoc;
class NaCommandBase;
class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class NaOpenGLFrame;

// ---- settings (the defaults when no application runs) ----
int naPointSizeSetting();    // "Point" "Size", 1..20
bool naPointRectSetting();   // "Point" "Rect"
int naArcDivAngleSetting();  // "ArcMaxDivAngle", 1..180 degrees
int naMainTextureKind();     // the texture kind the main view shows, 0..6

// The diffuse colour of a material, white for a figure without one.
uint32_t naDiffuseOf(const Na3DViewMaterial* material);

// Four barbs from `tip` leaning back by about 30 degrees against `direction` (any length), each
// of length `length`. Nothing for a direction of no length. Issues GL_LINES only.
void naDrawArrowhead(const Na3DPoint& tip, const Na3DPoint& direction, double length);

// Makes `figure` a member of `group` with a fresh member record; a bone group then computes the
// figure's bone data.
void naAddToGroupWithBoneData(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure);

// The record of a cut that replaces the figure at `index` (in `group`) by `pieces`, each set
// up already: the pieces join the group (with bone data) and the end of the document in order,
// then the cut figure is erased. `newIndices` receives each piece's index as it stands once the
// cut figure is gone.
NaCommandBase* naReplaceByPieces(CTalvixDoc* doc, int index, Na3DViewFigureGroup* group,
                                 const std::vector<Na3DViewFigureBase*>& pieces,
                                 std::vector<int>& newIndices);

// Locks every view's scene for the lifetime of the object (when the document has views).
class NaDocumentUpdate {
public:
    explicit NaDocumentUpdate(CTalvixDoc* document);
    ~NaDocumentUpdate();
    NaDocumentUpdate(const NaDocumentUpdate&) = delete;
    NaDocumentUpdate& operator=(const NaDocumentUpdate&) = delete;

private:
    CTalvixDoc* m_document;
};

// The points where the cut surface crosses the segment S->E, strictly inside it, in the order
// from S to E. Consecutive path segments p, q span the triangles (p0, p1, q0) and (p1, q0, q1);
// a crossing counts when it lies in one of them and not behind S. Empty when nothing crosses or
// the points cannot be ordered.
std::vector<Na3DPoint> naCutCrossings(const Na3DSegment& segment,
                                      const std::vector<Na3DSegment>& cutPath);

// The move of the move-control-points tool by its rule: every point k moves by the sum of the
// rule's contributions of the listed control points (their positions read before any move).
// The displacements and indices are replaced by the moves actually made, which is what
// restoreControlPoints needs to take them back.
void naMoveByRule(const std::vector<Na3DPoint*>& points, std::vector<Na3DPoint>& displacements,
                  std::vector<int>& indices, class NaPointTransfer& rule);

// Whether two points differ in some coordinate by at least the points' 1e-7 as it stands for a
// figure of the given size (naLengthTolerance): a piece a part drawn in metres has is kept as
// the one the same part drawn in millimetres has.
inline bool naDiffers(const Na3DPoint& a, const Na3DPoint& b, double size) {
    return !naSameWithin(a, b, naLengthTolerance(1e-7, size));
}
