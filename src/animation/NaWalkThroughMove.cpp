/*
 * Computes the camera of a walk-through drag and stores a recorded walk in the document.
 * naWalkThroughMove starts from the box saved at the press and shifts it, sets new angles, or does
 * both, depending on the mode. Distances scale with the size of the box, so a drag covers a
 * similar share of a small and a large scene. naAddRecordedCameraPath is separate and changes the
 * document's figures.
 */
#include "animation/NaWalkThroughMove.h"

#include <cmath>
#include <cstdio>

#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"

namespace {

constexpr double kToRadians = NaPi / 180.0;

void moveBox(double box[6], const Na3DPoint& p, bool keepHeight) {
    // Both ends of an axis move by the same amount, so the box keeps its size and the view its
    // zoom.
    box[0] += p.x;
    box[1] += p.x;
    box[2] += p.y;
    box[3] += p.y;
    if (keepHeight) return;
    box[4] += p.z;
    box[5] += p.z;
}

Na3DPoint rotated(const Na3DTMatrix& m, const Na3DPoint& v) {
    Na3DPoint out;
    m.transformPoint(out, v);
    return out;
}

}  // namespace

double naWalkThroughWrapAngle(double a) {
    // 190 becomes 10 - 180 = -170, and -190 becomes -10 + 180 = 170; -180 and 180 themselves stay.
    if (a < -180) return std::fmod(a, 180.0) + 180;
    if (a > 180) return std::fmod(a, 180.0) - 180;
    return a;
}

void naWalkThroughMove(const CTalvixDoc& doc, const NaWalkDrag& drag, double box[6],
                       bool& setsAngles, double angles[3]) {
    for (int k = 0; k < 6; ++k) box[k] = drag.box[k];
    setsAngles = false;
    const double hx = (drag.box[0] - drag.box[1]) / 2, hy = (drag.box[2] - drag.box[3]) / 2,
                 hz = (drag.box[4] - drag.box[5]) / 2;
    // Half the diagonal of the box, the length unit of the moves below.
    const double U = std::sqrt(hx * hx + hy * hy + hz * hz);
    const Na3DPoint& d = drag.direction;
    const Na3DPoint& u = drag.up;
    const Na3DPoint r = crossProduct(d, u);
    switch (drag.mode) {
        case 0: {
            // At speed 1, a drag over half the client height moves the box by exactly U along the
            // viewing direction.
            const double step = drag.speed * U * drag.fy * 2;
            moveBox(box, d * step, drag.moveOnXYPlane);
            break;
        }
        case 1: {
            const double a = U * drag.fx * 1.5 * drag.speed;
            const double b = U * drag.fy * 1.5 * drag.speed;
            Na3DPoint p = u * b + r * a;
            if (drag.moveOnXYPlane) {
                Na3DPoint origin, x, y, z;
                doc.GetCurrentUCSFrame(origin, x, y, z);
                // Takes out the part of the move along the user system's Z axis. The projection
                // relies on z having unit length.
                p -= z * dotProduct(p, z);
            }
            moveBox(box, p, false);
            break;
        }
        case 2: {
            Na3DTMatrix aroundUp, aroundRight, toEye, back;
            setRotateAxisMatrix(aroundUp, -120.0 * drag.fx * kToRadians, u);
            setRotateAxisMatrix(aroundRight, 120.0 * drag.fy * kToRadians, r);
            setTranslateMatrix(toEye, drag.nearEye.x, drag.nearEye.y, drag.nearEye.z);
            setTranslateMatrix(back, -drag.nearEye.x, -drag.nearEye.y, -drag.nearEye.z);
            const Na3DTMatrix turn = aroundUp * aroundRight;
            // Read from right to left: the eye goes to the origin, the turn is applied, and the
            // eye goes back. The box centre thus circles the eye, which itself stays in place.
            const Na3DTMatrix R = toEye * turn * back;
            const Na3DPoint centre((box[0] + box[1]) / 2, (box[2] + box[3]) / 2,
                                   (box[4] + box[5]) / 2);
            const Na3DPoint moved = rotated(R, centre);
            moveBox(box, moved - centre, false);
            // The rotation of directions has no translation: turn.transformPoint is linear here.
            Na3DPoint newUp = rotated(turn, u), newBack = rotated(turn, -d);
            doc.VectorWorldToUCS(newUp);
            doc.VectorWorldToUCS(newBack);
            double ax = 0, ay = 0, az = 0;
            // When no angles can be found, setsAngles stays false and only the shifted box is
            // returned.
            if (getRotateAnglesFromAxes(ax, ay, az, naDirection(newBack, 0.0), naDirection(newUp, 0.0))) {
                angles[0] = ax / kToRadians;
                angles[1] = ay / kToRadians;
                angles[2] = az / kToRadians;
                setsAngles = true;
            }
            break;
        }
        case 3:
            // A drag over the full client width tilts by 90 degrees; the box stays as it was at
            // the press.
            angles[0] = drag.angles[0] - 90 * drag.fx;
            angles[1] = drag.angles[1];
            angles[2] = drag.angles[2];
            setsAngles = true;
            break;
        default:
            break;
    }
}

void naAddRecordedCameraPath(CTalvixDoc& doc, const std::vector<Na3DPoint>& eyes,
                             const std::vector<Na3DPoint>& targets,
                             const std::vector<Na3DPoint>& ups) {
    if (eyes.empty()) return;
    // The new name takes the count of camera paths plus one: with two in the document it ends in
    // 3.
    int paths = 0;
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->getType() == kFigCameraPath) ++paths;
    auto* composite = new NaCommandComposite(L"カメラ経路の作成");
    auto* add = new NaAddCommand(&doc);
    composite->add(add);
    auto* figure = new Na3DViewCameraPath(NaCameraPathFigure(eyes, targets, ups));
    wchar_t number[16];
    std::swprintf(number, 16, L"%d", paths + 1);
    figure->setName(std::wstring(L"カメラ経路") + number);
    // The figure must be in the list first, because the add command refers to it by its index
    // there.
    doc.m_figures.push_back(figure);
    add->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    doc.AddCommand(composite);
    doc.m_modified = true;
    doc.m_sceneChanged = true;
}
