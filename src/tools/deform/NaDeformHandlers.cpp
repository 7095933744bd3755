/*
 * Connects each of the seven tools to its map in NaGlobalDeform. The constructor hands the base
 * class the tool's row of the info table, the frame setter asks the base class to build a frame
 * from the figures, and deformPoint passes that frame and the current parameters to the map, which
 * changes the point in place. The frame must therefore be built before points are deformed.
 */
#include "tools/deform/NaDeformHandlers.h"

using K = NaDeformKind;
namespace D = NaGlobalDeform;

NaTwistHandler::NaTwistHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Twist), animated) {}
bool NaTwistHandler::setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                  const Na3DPoint& direction) {
    return buildAxisFrame(figures, direction);
}
void NaTwistHandler::deformPoint(Na3DPoint& p) {
    D::twist(m_frame, m_parameters, p);
}

NaBendHandler::NaBendHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Bend), animated) {}
bool NaBendHandler::setFrame(const std::vector<Na3DViewFigureBase*>& figures,
                             const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    return buildFrame(figures, centreAxis, reference);
}
void NaBendHandler::deformPoint(Na3DPoint& p) {
    D::bend(m_frame, m_parameters, p);
}

NaTaperHandler::NaTaperHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Taper), animated) {}
bool NaTaperHandler::setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                  const Na3DPoint& direction) {
    return buildAxisFrame(figures, direction);
}
void NaTaperHandler::deformPoint(Na3DPoint& p) {
    D::taper(m_frame, m_parameters, p);
}

NaWringHandler::NaWringHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Wring), animated) {}
bool NaWringHandler::setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                  const Na3DPoint& direction) {
    return buildAxisFrame(figures, direction);
}
// With amount 0.5, range 1 and the straight profile on a length of 10, the cross-section scales by
// 0.75 at height 2.5 and by 0.5 at height 5.
void NaWringHandler::deformPoint(Na3DPoint& p) {
    D::wring(m_frame, m_parameters, p);
}

NaShearHandler::NaShearHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Shear), animated) {}
// Shear's table row names the rotated frame, which D::shear relies on: it subtracts minX itself
// and scales by heightY, which the centred frame leaves unset.
bool NaShearHandler::setFrame(const std::vector<Na3DViewFigureBase*>& figures,
                              const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    return buildFrame(figures, centreAxis, reference);
}
void NaShearHandler::deformPoint(Na3DPoint& p) {
    D::shear(m_frame, m_parameters, p);
}

NaCrushHandler::NaCrushHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Crush), animated) {}
bool NaCrushHandler::setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures,
                                  const Na3DPoint& direction) {
    return buildAxisFrame(figures, direction);
}
void NaCrushHandler::deformPoint(Na3DPoint& p) {
    D::crush(m_frame, m_parameters, p);
}

NaPinchHandler::NaPinchHandler(Na3DViewManager* manager, bool animated)
    : NaGlobalCPointMoveHandler(manager, naDeformToolInfo(K::Pinch), animated) {}
bool NaPinchHandler::setFrame(const std::vector<Na3DViewFigureBase*>& figures,
                              const Na3DPoint& centreAxis, const Na3DPoint& reference) {
    return buildFrame(figures, centreAxis, reference);
}
void NaPinchHandler::deformPoint(Na3DPoint& p) {
    D::pinch(m_frame, m_parameters, p);
}
