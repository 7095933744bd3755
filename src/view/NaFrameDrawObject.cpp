/*
 * Keeps a box as eight world corners and draws its twelve edges as lines. setBox turns the six box
 * numbers into corners through the document's user frame; drawing, picking and the bounding box
 * read just those corners, so a later change of that frame shows once setBox runs again.
 */
#include "view/NaFrameDrawObject.h"

#include <GL/gl.h>

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "view/Na3DViewHost.h"
#include "view/NaOpenGLFrame.h"

NaFrameDrawObject::NaFrameDrawObject(const double box[6], int mode, Na3DViewMaterial* material,
                                     Na3DViewHost* viewManager)
    : m_viewManager(viewManager), m_material(material) {
    m_mode = mode;
    setBox(box);
}

void NaFrameDrawObject::setBox(const double box[6]) {
    std::copy(box, box + 6, m_box);
    // These world axes stay in use when there is no view manager or document.
    Na3DPoint o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    if (CTalvixDoc* doc = m_viewManager ? m_viewManager->getDocument() : nullptr)
        doc->GetCurrentUCSFrame(o, x, y, z);
    // Bits 0, 1 and 2 of k choose the max side in x, y and z: k = 5 takes box[0], box[4] and
    // box[2].
    for (int k = 0; k < 8; ++k) {
        const double u = (k & 1) ? box[0] : box[3];
        const double v = (k & 2) ? box[1] : box[4];
        const double w = (k & 4) ? box[2] : box[5];
        const Na3DPoint c = o + x * u + y * v + z * w;
        m_cornerX[k] = c.x;
        m_cornerY[k] = c.y;
        m_cornerZ[k] = c.z;
    }
}

// The user frame may be turned against the world axes, so corner 0 need not hold the world
// minimum.
void NaFrameDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                       double* minY, double* minZ) {
    *maxX = *std::max_element(m_cornerX, m_cornerX + 8);
    *maxY = *std::max_element(m_cornerY, m_cornerY + 8);
    *maxZ = *std::max_element(m_cornerZ, m_cornerZ + 8);
    *minX = *std::min_element(m_cornerX, m_cornerX + 8);
    *minY = *std::min_element(m_cornerY, m_cornerY + 8);
    *minZ = *std::min_element(m_cornerZ, m_cornerZ + 8);
}

void NaFrameDrawObject::drawElementForPick(int, bool, NaOpenGLFrame* frame) {
    int cost = 1;
    drawElement(&cost, 0, true, true, false, frame);
}

void NaFrameDrawObject::drawElement(int*, int, bool, bool, bool secondPass, NaOpenGLFrame* frame) {
    if (secondPass) return;
    // Moves the depth range slightly nearer, so that the lines win over faces in the same planes.
    frame->setDepthOffset(1);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glLineWidth(2 * width);
    frame->setColor(m_material ? m_material->m_diffuseColor : 0x00FFFFFF);
    auto v = [&](int k) { glVertex3d(m_cornerX[k], m_cornerY[k], m_cornerZ[k]); };
    glBegin(GL_LINE_LOOP);
    v(0), v(1), v(3), v(2);
    glEnd();
    glBegin(GL_LINE_LOOP);
    v(4), v(5), v(7), v(6);
    glEnd();
    // Joins each min z corner k to its max z partner k + 4.
    glBegin(GL_LINES);
    v(0), v(4), v(1), v(5), v(3), v(7), v(2), v(6);
    glEnd();
    glEnable(GL_LIGHTING);
    frame->restoreDepthRange();
    glLineWidth(width);
}
