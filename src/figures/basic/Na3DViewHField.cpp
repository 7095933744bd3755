/*
 * Implements a height-field figure: a grid of heights with a position, a rotation and a cell size,
 * plus one optional texture mapping per channel. The figure owns its mappings, and copying a
 * figure duplicates them along with the geometry. A transform is broken down into new position,
 * angles, cell size and heights instead of being stored as a matrix. The property record at the
 * end works by exchange, swapping its saved values with those of the figure.
 */
#include "figures/basic/Na3DViewHField.h"

#include <cmath>

#include "document/NaChangeFigureCommand.h"
#include "document/NaDrawingWork.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DVHFieldCPropCommand.h"
#include "figures/basic/Na3DVHFieldDrawObject.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DVVertexDrawObject.h"

Na3DViewHField::~Na3DViewHField() {
    freeTextures();
}

// Slots are reset to null so that the figure can go on being used; `assign` refills them right
// after this call.
void Na3DViewHField::freeTextures() {
    for (NaHFieldTexMapping*& m : m_textures) {
        delete m;
        m = nullptr;
    }
}

bool Na3DViewHField::hasTexture() const {
    for (NaHFieldTexMapping* m : m_textures)
        if (m) return true;
    return false;
}

NaHFieldTexMapping* Na3DViewHField::getCurrentChannelTexture() const {
    return m_textures[naMainTextureKind()];
}

NaOpenGLTexture* Na3DViewHField::getDisplayedTexture(int) {
    NaHFieldTexMapping* m = getCurrentChannelTexture();
    return m ? m->texture : nullptr;
}

// A null texture matches any mapping, so it clears all channels.
void Na3DViewHField::removeTexture(NaOpenGLTexture* texture) {
    for (NaHFieldTexMapping*& m : m_textures)
        if (m && (!texture || m->texture == texture)) {
            delete m;
            m = nullptr;
        }
}

// Bit k stands for channel k: a texture used in channels 0 and 2 gives 1 + 4 = 5. A null texture
// reports the channels that have any mapping.
unsigned Na3DViewHField::getTextureChannelMask(NaOpenGLTexture* texture) {
    unsigned mask = 0;
    for (int k = 0; k < kChannels; ++k)
        if (m_textures[k] && (!texture || m_textures[k]->texture == texture)) mask |= 1u << k;
    return mask;
}

void Na3DViewHField::copyDisplayAttributes(Na3DViewFigureBase* other) {
    if (auto* h = dynamic_cast<Na3DViewHField*>(other)) {
        m_smoothShading = h->m_smoothShading;
        m_boundingBoxOnly = h->m_boundingBoxOnly;
    }
}

std::uint64_t Na3DViewHField::getDrawingWork() {
    if (!m_geometry) return 1;
    uint32_t columns = 0, rows = 0;
    field().getGridSize(columns, rows);
    // A grid of 5 columns and 3 rows has 4 * 2 = 8 cells, drawn as 16 triangles. Without the
    // guards an empty grid would count (-1) * (-1) = 1 cell. Working in double keeps large grids
    // from overflowing.
    const double cells = (columns > 1 ? columns - 1.0 : 0) * (rows > 1 ? rows - 1.0 : 0);
    return naDrawingWork(2 * cells, kNaWorkPerTriangle);
}

void Na3DViewHField::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    out.push_back(field().getPosition());
}

Na3DFigure* Na3DViewHField::cloneGeometry() {
    return m_geometry ? new NaHField(field()) : nullptr;
}

// The draw object is built on the first request and then kept. An existing one is returned with
// the mode and texture flag it already has, unlike in `getDrawObjectWithMode`, which sets both
// again.
NaOpenGLFrame_DrawObject* Na3DViewHField::getDrawObject() {
    if (!m_drawObject) m_drawObject = new Na3DVHFieldDrawObject(this, 0, false);
    return m_drawObject;
}

NaOpenGLFrame_DrawObject* Na3DViewHField::getDrawObjectWithMode(int mode, bool textured) {
    if (!m_drawObject) {
        m_drawObject = new Na3DVHFieldDrawObject(this, mode, textured);
    } else {
        m_drawObject->setMode(mode);
        static_cast<Na3DVHFieldDrawObject*>(m_drawObject)->m_textures = textured;
    }
    return m_drawObject;
}

// Transforms the position and the tips of the three local axes, then reads the new placement from
// the differences. A uniform scale by 2 turns cells of 1 by 1 into 2 by 2 and a height of 3 into
// 6. The undo record is made before anything changes.
NaCommandBase* Na3DViewHField::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaChangeFigureCommand(this);
    NaHField& h = field();
    float w = 1, d = 1;
    h.getSize(w, d);
    double ax, ay, az;
    h.getRotation(ax, ay, az);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    auto axis = [&r](double x, double y, double z) {
        Na3DHVector in, out;
        in.set(x, y, z, 1);
        r.transformVector(out, in);
        return Na3DPoint(out.x, out.y, out.z);
    };
    const Na3DPoint p = h.getPosition();
    Na3DPoint mp, mx, my, mz;
    m.transformPoint(mp, p);
    m.transformPoint(mx, p + axis(w, 0, 0));
    m.transformPoint(my, p + axis(0, d, 0));
    m.transformPoint(mz, p + axis(0, 0, 1));
    h.setPosition(mp);
    const Na3DPoint dx = mx - mp, dy = my - mp, dz = mz - mp;
    // The x and z directions are enough to fix the rotation; the transformed y axis serves only
    // for the cell depth.
    getRotateAnglesFromAxes(ax, ay, az, naDirection(dx, 0.0), naDirection(dz, 0.0));
    h.setRotation(ax, ay, az);
    h.setSize(static_cast<float>(dx.length()), static_cast<float>(dy.length()));
    const double f = dz.length();
    // The heights are plain numbers along local z, so a scale in that direction has to be
    // multiplied into them. Moves and turns leave f at 1 within rounding and skip the copying of
    // the grid.
    if (std::fabs(f - 1) > 1e-6) {
        uint32_t columns, rows;
        h.getGridSize(columns, rows);
        float** grid = h.copyHeights();
        for (uint32_t j = 0; j < rows && grid; ++j)
            for (uint32_t i = 0; i < columns; ++i) grid[j][i] = static_cast<float>(grid[j][i] * f);
        if (grid) h.setHeights(grid, columns, rows);
    }
    return command;
}

void Na3DViewHField::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                       const std::vector<int>&, bool) {
    if (!offsets.empty()) field().setPosition(field().getPosition() + offsets[0]);
}

std::vector<Na3DPoint*> Na3DViewHField::controlPoints() {
    return {&field().getPosition()};
}

Na3DViewFigureBase* Na3DViewHField::clone() {
    auto* c = new Na3DViewHField;
    c->assign(this);
    return c;
}

// Another kind of figure, null or the figure itself is ignored; copying from itself would free the
// mappings before they are read. The geometry is cloned before the old one is deleted, which ends
// any pointer got from `controlPoints`.
void Na3DViewHField::assign(Na3DViewFigureBase* other) {
    auto* o = dynamic_cast<Na3DViewHField*>(other);
    if (!o || o == this) return;
    o->copyBaseTo(this);
    copyDisplayAttributes(o);
    Na3DFigure* copy = o->cloneGeometry();
    delete m_geometry;
    m_geometry = copy;
    freeTextures();
    for (int k = 0; k < kChannels; ++k)
        if (o->m_textures[k]) m_textures[k] = new NaHFieldTexMapping(*o->m_textures[k]);
}

// ---- property record ----

Na3DVHFieldCPropCommand::Na3DVHFieldCPropCommand(Na3DViewHField* figure, bool withHeights)
    : m_selected(figure->isSelected()),
      m_smooth(figure->isSmoothShading()),
      m_material(figure->getMaterial()),
      m_shown(figure->m_shown),
      m_figure(figure),
      m_boundingBoxOnly(figure->getBoundingBoxOnly()) {
    NaHField& h = figure->field();
    m_position = h.getPosition();
    h.getRotation(m_angles[0], m_angles[1], m_angles[2]);
    h.getSize(m_cellWidth, m_cellDepth);
    // The grid is copied only on request, as it can be large; `doUndo` exchanges heights only if
    // the record holds some.
    if (withHeights) {
        h.getGridSize(m_columns, m_rows);
        m_heights = h.copyHeights();
    }
}

Na3DVHFieldCPropCommand::~Na3DVHFieldCPropCommand() {
    naDeleteHeights(m_heights, m_rows);
}

// Each value is exchanged with the figure's current one, so running it a second time brings back
// the state before the first.
bool Na3DVHFieldCPropCommand::doUndo() {
    Na3DViewHField* f = m_figure;
    NaHField& h = f->field();
    const bool selected = f->isSelected();
    f->setSelected(m_selected);
    m_selected = selected;
    const bool smooth = f->isSmoothShading();
    f->setSmoothShading(m_smooth);
    m_smooth = smooth;
    m_material = f->setMaterial(m_material);
    std::swap(f->m_shown, m_shown);
    const int outline = f->getBoundingBoxOnly();
    f->setBoundingBoxOnly(m_boundingBoxOnly);
    m_boundingBoxOnly = outline;
    const Na3DPoint position = h.getPosition();
    h.setPosition(m_position);
    m_position = position;
    float w, d;
    h.getSize(w, d);
    h.setSize(m_cellWidth, m_cellDepth);
    m_cellWidth = w;
    m_cellDepth = d;
    double a[3];
    h.getRotation(a[0], a[1], a[2]);
    h.setRotation(m_angles[0], m_angles[1], m_angles[2]);
    for (int k = 0; k < 3; ++k) m_angles[k] = a[k];
    if (m_heights) {
        uint32_t columns, rows;
        h.getGridSize(columns, rows);
        // The current heights must be copied before `setHeights` replaces them. The record's old
        // grid passes to the field and the copy takes its place, together with its dimensions,
        // which the destructor needs to free it.
        float** current = h.copyHeights();
        h.setHeights(m_heights, m_columns, m_rows);
        m_heights = current;
        m_columns = columns;
        m_rows = rows;
    }
    return true;
}
