#pragma once

#include <vector>

#include "tools/deform/NaGlobalCPointMoveHandler.h"

class Na3DViewFigureBase;

// The seven global deformation tools. Each differs from the others only in its map of one point
// and its frame; the view manager makes the handler and calls its frame builder once, with world
// directions.

// Twist (mode 34): the cross-section turns about the axis by an angle growing with the height.
class NaTwistHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaTwistHandler(Na3DViewManager* manager, bool animated = false);
    bool setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& direction);
    void deformPoint(Na3DPoint& p) override;
};

// Bend (mode 35): the range wraps onto circular arcs about a line parallel to the centre axis.
class NaBendHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaBendHandler(Na3DViewManager* manager, bool animated = false);
    bool setFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& centreAxis,
                  const Na3DPoint& reference);
    void deformPoint(Na3DPoint& p) override;
};

// Taper (mode 36): the cross-section narrows towards the end of the range.
class NaTaperHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaTaperHandler(Na3DViewManager* manager, bool animated = false);
    bool setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& direction);
    void deformPoint(Na3DPoint& p) override;
};

// Wring (mode 37): a waist narrows from both ends towards the middle.
class NaWringHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaWringHandler(Na3DViewManager* manager, bool animated = false);
    bool setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& direction);
    void deformPoint(Na3DPoint& p) override;
};

// Shear (mode 38): points move across the reference direction, more the further along it.
class NaShearHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaShearHandler(Na3DViewManager* manager, bool animated = false);
    bool setFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& centreAxis,
                  const Na3DPoint& reference);
    void deformPoint(Na3DPoint& p) override;
};

// Crush (mode 39): the range shortens (or stretches) along the axis.
class NaCrushHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaCrushHandler(Na3DViewManager* manager, bool animated = false);
    bool setAxisFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& direction);
    void deformPoint(Na3DPoint& p) override;
};

// Pinch (mode 40): points are drawn towards the middle plane, more the further along.
class NaPinchHandler : public NaGlobalCPointMoveHandler {
public:
    explicit NaPinchHandler(Na3DViewManager* manager, bool animated = false);
    bool setFrame(const std::vector<Na3DViewFigureBase*>& figures, const Na3DPoint& centreAxis,
                  const Na3DPoint& reference);
    void deformPoint(Na3DPoint& p) override;
};
