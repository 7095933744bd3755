#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaOpenGLTexture;

// The placement of a texture on figures: the frame the texture is laid out in, the extent of
// the figures in that frame, and the texture coordinates of each corner by projection method.
// Pure code; the placement tool drives it.

// The settings of one placement. The reference point is in the document's user coordinates.
struct NaTexturePlacementSettings {
    int channel = 0;
    int method = 0;  // 0 parallel, 1 cylinder, 2 sphere, 3 box
    std::wstring direction = L"Ｚ軸正から";
    float rotation = 0;  // degrees
    float referenceX = 0, referenceY = 0, referenceZ = 0;
    float horizontalCount = 1, horizontalStart = 0, verticalCount = 1, verticalStart = 0;
};

// The texture frame: x' along the texture's horizontal, y' its vertical, z' towards the viewer.
struct NaTextureFrame {
    Na3DTMatrix toFrame;    // T = Rz(-θ) · D · W
    Na3DTMatrix fromFrame;  // T⁻¹
};
// `worldToUcs` and `ucsToWorld` are the document's user coordinate matrices; `worldToView` and
// `viewToWorld` the main view's camera, used for any direction not among the six axis texts.
NaTextureFrame naTextureFrame(const std::wstring& direction, double rotationDegrees,
                              const Na3DTMatrix& worldToUcs, const Na3DTMatrix& ucsToWorld,
                              const Na3DTMatrix& worldToView, const Na3DTMatrix& viewToWorld);

// An extent in frame coordinates.
struct NaTextureBox {
    double max[3];
    double min[3];
    NaTextureBox();
    void add(const Na3DPoint& framePoint);
};

// The coordinates of one polygon's corners (frame coordinates) by method, within the box.
// `normal` (frame coordinates) chooses the face of a box mapping; `triangleFigure` selects the
// side limit of the cylinder (0 for triangle figures, ε for meshes and subdivision faces).
// `u` and `v` hold the corners' present values on entry (kept where a corner has no direction).
struct NaTextureMapping {
    int method = 0;
    NaTextureBox box;
    double hs = 0, vs = 0, hc = 1, vc = 1;
    // The length ε the cylinder and the sphere judge points near their axis and side by:
    // NaEpsilon as it stands for targets of the box's size (naLengthTolerance), so that a small
    // part drawn in metres is mapped as the same part drawn in millimetres.
    double epsilon = NaEpsilon;
};
void naMapPolygon(const NaTextureMapping& mapping, const Na3DPoint* corners, int n,
                  const Na3DPoint& normal, bool triangleFigure, float* u, float* v);
// The face of the box (1..6) a normal selects; ties go to the later axis.
int naBoxFace(const Na3DPoint& normal);

// The figures a placement works on, as the tool recorded them at its start.
struct NaTextureTargets {
    std::vector<Na3DViewFigureBase*> figures;
    // Per figure: empty for a wholly selected figure, else one flag per triangle or face.
    std::vector<std::vector<bool>> parts;
};

// The extent of the targets in the frame.
NaTextureBox naTargetsBox(const NaTextureTargets& targets, const NaTextureFrame& frame);

// Writes the placement into every target for the settings' channel: false when nothing was
// written (no texture, or an extent the method cannot use). `indicatorBox` receives the box the
// coordinates were computed in (widened and centred on the reference point).
bool naApplyTexturePlacement(CTalvixDoc& document, const NaTextureTargets& targets,
                             const NaTexturePlacementSettings& settings, NaOpenGLTexture* texture,
                             const NaTextureFrame& frame, NaTextureBox* indicatorBox = nullptr);
