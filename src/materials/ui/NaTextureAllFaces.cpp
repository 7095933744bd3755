/*
 * Lays one texture flat over the triangles and triangle meshes of a document, as seen along the Z
 * axis of the current coordinate system. The command handler checks that a rectangle exists, lets
 * the user choose a texture, then has the records replaced and puts the finished step into the
 * history. Rectangle and coordinates both come from the same coordinate system, so it must not
 * change between the two.
 */
#include "materials/ui/NaTextureAllFaces.h"

#include <algorithm>
#include <memory>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTriangleTexCoords.h"
#include "materials/texture/NaTextureCommands.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "mesh/NaTPolyMesh.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr int kTextureListPane = 6;

// Both the rectangle and the assignment cover just these two types; a type added here also needs
// its own branch in naApplyTextureAllFaces.
bool concerned(Na3DViewFigureBase* f) {
    return f->getType() == kFigTriangle || f->getType() == kFigTriangleMesh;
}

// The record of one triangle: its corners projected into the rectangle.
NaTriangleTexCoords* projected(CTalvixDoc& doc, const double rect[4], NaOpenGLTexture* texture,
                               const Na3DTriangle& t) {
    // The caller takes over this record. Both extents of rect must be non-zero because they are
    // divisors, which naTextureAllFacesRectangle ensures by refusing a flat one.
    auto* r = new NaTriangleTexCoords();
    r->texture = texture;
    const Na3DPoint corners[3] = {t.getPoint0(), t.getPoint1(), t.getPoint2()};
    for (int k = 0; k < 3; ++k) {
        Na3DPoint p = corners[k];
        doc.PointWorldToUCS(p);
        // With rect x from 10 to 30, a corner at x = 15 gets u = 5 / 20 = 0.25.
        r->u[k] = static_cast<float>((p.x - rect[0]) / (rect[1] - rect[0]));
        r->v[k] = static_cast<float>((p.y - rect[2]) / (rect[3] - rect[2]));
    }
    return r;
}

}  // namespace

bool naTextureAllFacesRectangle(CTalvixDoc& document, double rect[4]) {
    double maxX = -NaHugeValue, maxY = -NaHugeValue, minX = NaHugeValue, minY = NaHugeValue;
    const Na3DTMatrix& toUcs = document.GetCurrentUCSInverseMatrix();
    for (Na3DViewFigureBase* f : document.m_figures) {
        if (!concerned(f)) continue;
        double b[6];
        // The box comes back as the three maxima followed by the three minima, so b[0] and b[3]
        // belong to x, b[1] and b[4] to y; the z values are not used.
        f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5], toUcs);
        maxX = std::max(maxX, b[0]);
        maxY = std::max(maxY, b[1]);
        minX = std::min(minX, b[3]);
        minY = std::min(minY, b[4]);
    }
    // Flat: a side below NaEpsilon as it stands for a rectangle of this size.
    const double flat = naLengthTolerance(NaEpsilon, std::max({maxX - minX, maxY - minY, 0.0}));
    // One flat direction is enough to refuse. With no figure concerned, the maxima are still below
    // the minima, the differences are negative and the result is false too.
    if (maxX - minX < flat || maxY - minY < flat) return false;
    rect[0] = minX;
    rect[1] = maxX;
    rect[2] = minY;
    rect[3] = maxY;
    return true;
}

NaCommandComposite* naApplyTextureAllFaces(CTalvixDoc& document, NaOpenGLTexture* texture) {
    double rect[4];
    if (!naTextureAllFacesRectangle(document, rect)) return nullptr;
    auto* step = new NaCommandComposite(L"テクスチャ設定（全面に)");
    auto triangles = std::make_unique<NaTChangeTextureCommand>();
    for (Na3DViewFigureBase* f : document.m_figures) {
        if (f->getType() == kFigTriangle) {
            auto* tf = static_cast<Na3DViewTriangle*>(f);
            // The triangle joins the undo command before setMapping replaces its mapping; likewise
            // each mesh command below is built while the mesh still has its former coordinates.
            triangles->addTriangle(tf);
            tf->setMapping(projected(document, rect, texture, tf->triangle()));
        } else if (f->getType() == kFigTriangleMesh) {
            auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
            step->add(new NaTPMChangeTextureCommand(mesh));
            const NaTPolyMesh* solid = mesh->getSolid();
            const int count = solid ? solid->getTriangleCount() : 0;
            // A mesh without a channel 0 list first gets one with an empty slot per triangle, so
            // that the loop below has a slot for each index.
            if (!mesh->getTexList(0))
                mesh->setTexCoords(
                    new Na3DViewTPolyMesh::TexList(static_cast<size_t>(count), nullptr), 0);
            Na3DTriangle t;
            for (int i = 0; i < count; ++i) {
                // The old record is deleted and its slot cleared before the new one is built, so
                // the mesh holds no pointer to freed memory meanwhile. Deleting a null record does
                // nothing.
                delete mesh->getTexCoords(i, 0);
                mesh->setTriangleTexCoords(nullptr, i, 0);
                solid->getTriangle(t, i);
                mesh->setTriangleTexCoords(projected(document, rect, texture, t), i, 0);
            }
        }
    }
    // All single triangles share one command; when there are none, the unique_ptr frees it and the
    // step holds mesh commands alone.
    if (!triangles->empty()) step->add(triangles.release());
    return step;
}

void naOnTextureAllFaces(NaExtensionContext& context) {
    CTalvixDoc& doc = context.document;
    Na3DViewManager* manager = context.manager;
    if (manager) manager->endTransientTool();
    double rect[4];
    // Tested before the dialog opens, so the user is not asked for a texture that could not be
    // applied.
    if (!naTextureAllFacesRectangle(doc, rect)) return;
    // The texture list pane stays out of the way while the choice is made.
    const bool paneShown = manager && manager->isToolPaneVisible(kTextureListPane);
    if (paneShown) manager->showToolPane(kTextureListPane, false);
    int index = -1;
    // A cancelled dialog, a negative index or one past the texture list leaves the document
    // unchanged, and the pane comes back if it was shown.
    if (!naSelectTexture(&doc, index, manager ? manager->window() : nullptr) || index < 0 ||
        static_cast<size_t>(index) >= doc.m_textures.size()) {
        if (paneShown) manager->showToolPane(kTextureListPane, true);
        return;
    }
    if (manager) manager->beginUpdate();
    NaCommandComposite* step =
        naApplyTextureAllFaces(doc, doc.m_textures[static_cast<size_t>(index)]);
    // The changes are already made at this point; the step only enters the history.
    if (step) doc.AddCommand(step);
    doc.m_sceneChanged = true;
    doc.SetTextureListChanged();
    doc.m_modified = true;
    if (manager) {
        manager->setDrawTexture(true);
        manager->endUpdate();
        manager->redrawViews(0);
        if (paneShown) manager->showToolPane(kTextureListPane, true);
    }
}
