/*
 * Flips the mesh edge under a click. A press builds a pickable line for each inner side of the
 * target meshes, lends them to the manager, picks among them and gives the first valid hit to
 * flipSide, which makes the change and records it as a step. A line's number is its place in the
 * list, which leads a pick back to its mesh and side.
 */
#include "tools/generate/NaEdgeFlipHandler.h"

#include <GL/gl.h>

#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMEdgeFlipCommand.h"
#include "mesh/NaTPolyMesh.h"
#include "tools/generate/ui/NaEdgeFlipDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

NaEdgeFlipHandler_EdgeDrawObject::NaEdgeFlipHandler_EdgeDrawObject(int number,
                                                                   Na3DViewTPolyMesh* mesh,
                                                                   int side)
    : m_mesh(mesh), m_side(side) {
    setMode(number);
}

void NaEdgeFlipHandler_EdgeDrawObject::drawElement(int*, int, bool, bool, bool secondPass,
                                                   NaOpenGLFrame*) {
    NaTPolyMesh* solid = m_mesh->getSolid();
    // m_side is a stored index, so it is checked against the present side count before use.
    if (secondPass || !solid || m_side >= solid->getSideCount()) return;
    Na3DSegment s;
    solid->getSide(s, m_side);
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glVertex3d(s.getPoint0().x, s.getPoint0().y, s.getPoint0().z);
    glVertex3d(s.getPoint1().x, s.getPoint1().y, s.getPoint1().z);
    glEnd();
    glEnable(GL_LIGHTING);
}

NaEdgeFlipHandler::NaEdgeFlipHandler(Na3DViewManager* manager, const std::vector<int>& meshes)
    : m_manager(manager), m_meshes(meshes) {
    m_dialog = new NaEdgeFlipDlg();
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(true);
}

NaEdgeFlipHandler::~NaEdgeFlipHandler() {
    // The callback captures this handler, and the dialog outlives it until deleteLater takes
    // effect.
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(false);
}

void NaEdgeFlipHandler::getPrompt(std::wstring& text) {
    text = L"左ボタンで辺を指定し、三角形メッシュの辺の位置を交差する位置と交換します。";
}

// The flip is carried out by the command itself; on failure the command is not yet in the
// composite, so both are deleted here.
bool NaEdgeFlipHandler::flipSide(Na3DViewTPolyMesh* mesh, int side) {
    CTalvixDoc* doc = m_manager->document();
    auto* composite = new Na3DVTPMCommandComposite(mesh);
    auto* command = new NaTPMEdgeFlipCommand(mesh, doc);
    if (!command->flip(side, m_dialog->keepsTextures())) {
        delete command;
        delete composite;
        return false;
    }
    composite->add(command);
    composite->m_name = L"辺の交換";
    if (doc) {
        doc->AddCommand(composite);
        doc->SetHistoryEnabled(true);
        doc->m_sceneChanged = true;
    } else {
        // Without a document no history takes the step, but the flip stays in the mesh.
        delete composite;
    }
    mesh->invalidateDerivedData();
    return true;
}

void NaEdgeFlipHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;
    m_manager->beginUpdate();
    std::vector<std::unique_ptr<NaEdgeFlipHandler_EdgeDrawObject>> edges;
    for (int index : m_meshes) {
        if (index < 0 || index >= static_cast<int>(doc->m_figures.size())) continue;
        auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(doc->m_figures[static_cast<size_t>(index)]);
        if (!mesh || !mesh->getSolid()) continue;
        NaTPolyMesh* solid = mesh->getSolid();
        // Numbers run on across the meshes: with five inner sides in the first, the second starts
        // at 5.
        for (int s = 0; s < solid->getSideCount(); ++s)
            if (!solid->isSideOpen(s))
                edges.push_back(std::make_unique<NaEdgeFlipHandler_EdgeDrawObject>(
                    static_cast<int>(edges.size()), mesh, s));
    }
    for (auto& e : edges) m_manager->addToolDrawObject(e.get());
    m_manager->endUpdate();
    std::vector<int> hits;
    view->pickToolObjects(hits, point.x(), point.y(), 5, 5, true);
    bool flipped = false;
    m_manager->beginUpdate();
    // Even if the first valid hit cannot be flipped, the later ones are not tried.
    for (int h : hits)
        if (h >= 0 && h < static_cast<int>(edges.size())) {
            flipped = flipSide(edges[static_cast<size_t>(h)]->m_mesh,
                               edges[static_cast<size_t>(h)]->m_side);
            break;
        }
    // The manager was given plain pointers to these lines, so it lets go of them before edges
    // frees them.
    m_manager->clearToolDrawObjects();
    edges.clear();
    m_manager->endUpdate();
    if (flipped) m_manager->redrawViews(0);
}
