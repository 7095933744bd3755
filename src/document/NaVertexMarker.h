#pragma once

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;

// A draw object that marks one control point of a figure: the view's vertex markers derive from
// it and add their drawing. It knows its figure and the control point's index and reports the
// point's present position (the twelfth operation after the draw-object table).
//
// Whoever asked a figure for markers (`appendVertexDrawObjects`) deletes them. The view's vertex
// markers derive from this class, so that figures can hand them to the figure base's operations.
class NaVertexMarker : public NaOpenGLFrame_DrawObject {
public:
    NaVertexMarker(int mode, Na3DViewFigureBase* figure, int index)
        : m_figure(figure), m_index(index) {
        m_mode = mode;
    }

    virtual Na3DPoint getPosition() = 0;

    Na3DViewFigureBase* getFigure() const { return m_figure; }
    int getVertexIndex() const { return m_index; }

protected:
    Na3DViewFigureBase* m_figure;
    int m_index;
};
