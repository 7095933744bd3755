#include "figures/parts/Na3DVBlockRefDrawObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaBlockRef.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "figures/parts/NaNestedPartWalk.h"
#include "view/NaOpenGLFrame.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// A reference's placement as OpenGL takes a matrix, column by column.
void placementColumns(const Na3DTMatrix& m, double* gl) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) gl[c * 4 + r] = m.get(r, c);
}

// Pushes the model-view matrix and multiplies it by the reference's placement for the lifetime
// of the scope (OpenGL takes the matrix column by column).
class PlacedScope {
public:
    explicit PlacedScope(Na3DViewBlockRef* figure) {
        glPushMatrix();
        if (!figure->m_geometry) return;
        double gl[16];
        placementColumns(figure->blockRef()->getMatrix(), gl);
        glMultMatrixd(gl);
    }
    ~PlacedScope() { glPopMatrix(); }
    PlacedScope(const PlacedScope&) = delete;
    PlacedScope& operator=(const PlacedScope&) = delete;
};

// The placement may scale: normals are renormalised while the part's figures are drawn.
class NormalizeScope {
public:
    NormalizeScope() : m_was(glIsEnabled(GL_NORMALIZE)) { glEnable(GL_NORMALIZE); }
    ~NormalizeScope() {
        if (!m_was) glDisable(GL_NORMALIZE);
    }
    NormalizeScope(const NormalizeScope&) = delete;
    NormalizeScope& operator=(const NormalizeScope&) = delete;

private:
    GLboolean m_was;
};

// The part's box has its maxima below its minima while the part has no figure.
bool hasBox(const Na3DViewFigureBlock* part) {
    return part && part->m_boxMax[0] >= part->m_boxMin[0] &&
           part->m_boxMax[1] >= part->m_boxMin[1] && part->m_boxMax[2] >= part->m_boxMin[2];
}

void boxEdges(const Na3DViewFigureBlock* part) {
    const double* mx = part->m_boxMax;
    const double* mn = part->m_boxMin;
    for (double z : {mn[2], mx[2]}) {
        glBegin(GL_LINE_LOOP);
        glVertex3d(mn[0], mn[1], z);
        glVertex3d(mx[0], mn[1], z);
        glVertex3d(mx[0], mx[1], z);
        glVertex3d(mn[0], mx[1], z);
        glEnd();
    }
    glBegin(GL_LINES);
    for (double x : {mn[0], mx[0]})
        for (double y : {mn[1], mx[1]}) {
            glVertex3d(x, y, mn[2]);
            glVertex3d(x, y, mx[2]);
        }
    glEnd();
}

// The part's box and its three axes in part coordinates, lines only.
void partBoxAndAxes(const Na3DViewFigureBlock* part, uint32_t colour, NaOpenGLFrame* frame) {
    if (!hasBox(part)) return;
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setDepthOffset(1);
    frame->setColor(colour);
    boxEdges(part);
    const CTalvixApp* app = CTalvixApp::instance();
    static const NaAppSettings defaults;
    const uint32_t* axis = app ? app->settings().app.lightAxisColor : defaults.app.lightAxisColor;
    const double ends[3] = {part->m_boxMax[0], part->m_boxMax[1], part->m_boxMax[2]};
    for (int k = 0; k < 3; ++k) {
        frame->setColor(axis[k]);
        double end[3] = {0, 0, 0};
        end[k] = ends[k];
        glBegin(GL_LINES);
        glVertex3d(0, 0, 0);
        glVertex3d(end[0], end[1], end[2]);
        glEnd();
    }
    frame->restoreDepthRange();
    if (lighting) glEnable(GL_LIGHTING);
    if (texturing) glEnable(GL_TEXTURE_2D);
}

// The figures that a reference inside a part stands for, parts inside parts included, each
// handed to `leaf` with the model-view matrix that places it loaded. The matrices are multiplied
// here and loaded rather than pushed: OpenGL's model-view stack holds only 32 of them, and parts
// nest deeper than that (the walk itself keeps its own list of levels). `placed` is told of every
// reference met (its placement loaded) and says whether its part's figures are walked; a part met
// again inside itself is not. Hidden figures are passed over; the model-view matrix is as it was
// afterwards.
template <class Leaf, class Placed>
void walkNestedReference(Na3DViewBlockRef* reference, Leaf&& leaf, Placed&& placed) {
    struct Level {
        Na3DViewFigureBlock* part;
        size_t next;
        double matrix[16];
        std::unique_ptr<NaPartVisitGuard> visit;
    };
    double base[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, base);
    std::vector<Level> levels;
    // The level whose matrix is loaded, counted from 1; 0 for none.
    size_t loaded = 0;
    auto enter = [&](Na3DViewBlockRef* r, const double* outer) {
        double own[16], m[16];
        placementColumns(r->blockRef()->getMatrix(), own);
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row) {
                double v = 0;
                for (int k = 0; k < 4; ++k) v += outer[k * 4 + row] * own[c * 4 + k];
                m[c * 4 + row] = v;
            }
        glLoadMatrixd(m);
        loaded = 0;
        Na3DViewFigureBlock* part = r->getBlock();
        if (!part || !placed(r)) return;
        auto visit = std::make_unique<NaPartVisitGuard>(part);
        if (!visit->entered()) return;
        levels.push_back({part, 0, {}, std::move(visit)});
        std::copy(m, m + 16, levels.back().matrix);
    };
    if (reference->m_geometry) enter(reference, base);
    naWalkNestedLevels(levels, [&](Level& level, Na3DViewFigureBase* f) {
        if (!f->isShown()) return;
        if (f->getType() == kFigPartReference) {
            auto* inner = static_cast<Na3DViewBlockRef*>(f);
            if (!inner->m_geometry) return;
            double outer[16];
            std::copy(level.matrix, level.matrix + 16, outer);
            enter(inner, outer);
            return;
        }
        if (loaded != levels.size()) {
            glLoadMatrixd(level.matrix);
            loaded = levels.size();
        }
        leaf(f);
    });
    glLoadMatrixd(base);
}

}  // namespace

Na3DVBlockRefDrawObject::Na3DVBlockRefDrawObject(Na3DViewBlockRef* figure, int mode)
    : m_figure(figure) {
    m_mode = mode;
}

bool Na3DVBlockRefDrawObject::isSelected() {
    return m_figure->isSelected();
}

int Na3DVBlockRefDrawObject::getElementCount() {
    if (m_figure->getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly) return 1;
    const Na3DViewFigureBlock* part = m_figure->getBlock();
    return part ? static_cast<int>(part->m_figures.size()) : 0;
}

void Na3DVBlockRefDrawObject::drawPartFigure(int index, bool wireframe, bool secondPass,
                                             NaOpenGLFrame* frame) {
    if (m_figure->getDisplayMode() != Na3DViewBlockRef::kDrawFigures) return;
    Na3DViewFigureBlock* part = m_figure->getBlock();
    if (!part || index < 0 || index >= static_cast<int>(part->m_figures.size())) return;
    const NaPartVisitGuard visit(part);
    if (!visit.entered()) return;
    Na3DViewFigureBase* f = part->m_figures[index];
    if (!f->isShown()) return;
    // A figure of a part is drawn whole, never as selected; a reference inside the part draws
    // its own part's figures, or its box and axes in the outline colour when it shows only
    // those.
    auto drawWhole = [&](Na3DViewFigureBase* figure) {
        NaOpenGLFrame_DrawObject* object = figure->getDrawObject();
        if (!object) return;
        std::vector<int> all(object->getElementCount());
        for (int k = 0; k < static_cast<int>(all.size()); ++k) all[k] = k;
        object->drawElementList(all, wireframe, false, secondPass, frame);
    };
    if (f->getType() != kFigPartReference) {
        drawWhole(f);
        return;
    }
    walkNestedReference(static_cast<Na3DViewBlockRef*>(f), drawWhole, [&](Na3DViewBlockRef* inner) {
        if (inner->getDisplayMode() == Na3DViewBlockRef::kDrawFigures) return true;
        if (!secondPass) partBoxAndAxes(inner->getBlock(), frame->m_figureFrameColor, frame);
        return false;
    });
}

void Na3DVBlockRefDrawObject::drawElement(int*, int index, bool wireframe, bool selected,
                                          bool secondPass, NaOpenGLFrame* frame) {
    PlacedScope placed(m_figure);
    NormalizeScope normalize;
    drawPartFigure(index, wireframe, secondPass, frame);
    if (!secondPass && index == 0 &&
        (selected || m_figure->getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly))
        partBoxAndAxes(m_figure->getBlock(), selected ? frame->m_selectionColor : kWhite, frame);
}

void Na3DVBlockRefDrawObject::drawElementList(const std::vector<int>&, bool wireframe,
                                              bool selected, bool secondPass,
                                              NaOpenGLFrame* frame) {
    PlacedScope placed(m_figure);
    NormalizeScope normalize;
    const Na3DViewFigureBlock* part = m_figure->getBlock();
    const int count = part ? static_cast<int>(part->m_figures.size()) : 0;
    for (int i = 0; i < count; ++i) drawPartFigure(i, wireframe, secondPass, frame);
    if (!secondPass && (selected || m_figure->getDisplayMode() == Na3DViewBlockRef::kDrawBoxOnly))
        partBoxAndAxes(m_figure->getBlock(),
                       selected ? frame->m_selectionColor : frame->m_figureFrameColor, frame);
}

void Na3DVBlockRefDrawObject::drawElementForPick(int index, bool, NaOpenGLFrame* frame) {
    const Na3DViewFigureBlock* part = m_figure->getBlock();
    if (index != 0 || !hasBox(part)) return;
    PlacedScope placed(m_figure);
    const GLboolean lighting = glIsEnabled(GL_LIGHTING), texturing = glIsEnabled(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    frame->setDepthOffset(1);
    frame->setColor(frame->m_selectionColor);
    boxEdges(part);
    frame->restoreDepthRange();
    if (lighting) glEnable(GL_LIGHTING);
    if (texturing) glEnable(GL_TEXTURE_2D);
}

void Na3DVBlockRefDrawObject::drawElementBothPasses(int index, bool wireframe,
                                                    NaOpenGLFrame* frame) {
    PlacedScope placed(m_figure);
    Na3DViewFigureBlock* part = m_figure->getBlock();
    if (!part) return;
    if (m_figure->getDisplayMode() == Na3DViewBlockRef::kDrawFigures && index >= 0 &&
        index < static_cast<int>(part->m_figures.size())) {
        const NaPartVisitGuard visit(part);
        Na3DViewFigureBase* f = part->m_figures[index];
        auto bothPasses = [&](Na3DViewFigureBase* figure) {
            if (NaOpenGLFrame_DrawObject* object = figure->getDrawObject())
                for (int k = 0; k < object->getElementCount(); ++k)
                    object->drawElementBothPasses(k, wireframe, frame);
        };
        if (visit.entered() && f->isShown()) {
            if (f->getType() != kFigPartReference)
                bothPasses(f);
            else
                // A reference inside the part gives its box's edges and, showing its figures,
                // them.
                walkNestedReference(
                    static_cast<Na3DViewBlockRef*>(f), bothPasses, [](Na3DViewBlockRef* inner) {
                        if (hasBox(inner->getBlock())) boxEdges(inner->getBlock());
                        return inner->getDisplayMode() == Na3DViewBlockRef::kDrawFigures;
                    });
        }
    }
    if (index == 0 && hasBox(part)) boxEdges(part);
}

void Na3DVBlockRefDrawObject::getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ,
                                                        double* minX, double* minY, double* minZ,
                                                        const Na3DTMatrix& m) {
    m_figure->getBoundingBoxUnder(*maxX, *maxY, *maxZ, *minX, *minY, *minZ, m);
}

void Na3DVBlockRefDrawObject::getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX,
                                             double* minY, double* minZ) {
    m_figure->getBoundingBox(*maxX, *maxY, *maxZ, *minX, *minY, *minZ);
}

// ---- marker ----

Na3DVBlockRefVDrawObject::Na3DVBlockRefVDrawObject(int mode, Na3DViewBlockRef* figure)
    : Na3DVVertexDrawObject(mode, figure, 0, nullptr), m_reference(figure) {}

Na3DPoint Na3DVBlockRefVDrawObject::getPosition() {
    Na3DPoint p;
    if (m_reference->m_geometry)
        m_reference->blockRef()->getMatrix().transformPoint(p, Na3DPoint());
    return p;
}
