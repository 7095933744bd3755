#pragma once

#include <GL/gl.h>

#include "foundation/Na3DPoint.h"

// While it lives, the model-view matrix is moved to `origin`, so that a draw object whose
// single-precision vertices are kept about a point near its figure (a model far from the world's
// origin) draws them where they are; nothing is moved for the world's origin itself. The matrix
// is put back when it ends. Made outside glBegin / glEnd, with the model-view matrix current (as
// the frame calls the draw objects).
class NaDrawOrigin {
public:
    explicit NaDrawOrigin(const Na3DPoint& origin)
        : m_moved(origin.x != 0 || origin.y != 0 || origin.z != 0) {
        if (!m_moved) return;
        glPushMatrix();
        glTranslated(origin.x, origin.y, origin.z);
    }
    ~NaDrawOrigin() {
        if (m_moved) glPopMatrix();
    }
    NaDrawOrigin(const NaDrawOrigin&) = delete;
    NaDrawOrigin& operator=(const NaDrawOrigin&) = delete;

private:
    bool m_moved;
};
