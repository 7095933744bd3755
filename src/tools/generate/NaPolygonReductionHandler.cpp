/*
 * Previews a triangle reduction on the live mesh, then either files it as one undo step or takes
 * it back. The constructor builds the collapse record once and strips the mesh's texture
 * coordinates and sub-materials; from then on setStep() only moves within that record. The dialog
 * and the drag handlers choose the count, and the destructor asks the dialog whether to run
 * commit() or cancel(). Both rewind the geometry to step 0 before the saved state is used.
 */
#include "tools/generate/NaPolygonReductionHandler.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaModelessProgressDlg.h"
#include "document/CTalvixDoc.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "mesh/NaTPolyMesh.h"
#include "mesh/NaTPolyMeshOperations.h"
#include "tools/generate/ui/NaPolygonReductionDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// The progress of the record's build, shown in the modeless progress window.
class ProgressWindow : public NaTPolyMeshReductionProgress {
public:
    explicit ProgressWindow(NaModelessProgressDlg& dialog) : m_dialog(dialog) {}
    void setProgress(double fraction) override { m_dialog.setProgress(fraction); }
    void setDetailText(const std::wstring& text) override {
        m_dialog.setDetailText(QString::fromStdWString(text));
    }

private:
    // Borrowed, so the dialog has to outlive this object.
    NaModelessProgressDlg& m_dialog;
};

}  // namespace

NaPolygonReductionHandler::NaPolygonReductionHandler(Na3DViewManager* manager,
                                                     Na3DViewTPolyMesh* mesh)
    : m_manager(manager), m_mesh(mesh), m_record(std::make_unique<NaTPolyMesh_ReductionRecord>()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int selected = 0;
    {
        NaModelessProgressDlg progress(m_manager);
        progress.setText(QStringLiteral("三角形の削減準備中..."));
        progress.show();
        m_manager->beginUpdate();
        NaTPolyMesh* solid = m_mesh->getSolid();
        const int n = solid ? solid->getTriangleCount() : 0;
        // If the figure is selected as a whole, every triangle may be reduced. Otherwise the part
        // selection decides, and triangles beyond the end of its bits count as unselected.
        std::vector<bool> flags(static_cast<size_t>(n), true);
        if (!m_mesh->isSelected()) {
            const std::vector<bool>& bits = m_mesh->getPartSelection();
            for (int i = 0; i < n; ++i) flags[i] = i < static_cast<int>(bits.size()) && bits[i];
        }
        for (bool f : flags) selected += f ? 1 : 0;
        if (solid) {
            ProgressWindow sink(progress);
            solid->buildReductionRecord(*m_record, flags, &sink);
        }
        // The records that give the mesh back on Cancel and on undo: textures, display
        // properties and sub-materials, all cleared while the tool previews.
        m_composite = new Na3DVTPMCommandComposite(m_mesh);
        // These commands have to be created before the clearing calls below, because cancel()
        // relies on their undo to bring the cleared data back.
        m_composite->add(new NaTPMChangeTextureCommand(m_mesh));
        m_composite->add(new Na3DVTPolyMeshCPropCommand(m_mesh));
        m_composite->add(new NaTPMChangeSubMaterialsCommand(m_mesh));
        m_mesh->clearTexCoords();
        m_mesh->clearSubMaterials();
        m_mesh->setSmoothDrawing(false);
        m_manager->endUpdate();
    }
    m_dialog = new NaPolygonReductionDlg(selected, static_cast<int>(m_record->offsets.size()));
    m_dialog->stepChanged = [this](int k) { setStep(k); };
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    QApplication::restoreOverrideCursor();
    m_manager->redrawViews(0);
}

NaPolygonReductionHandler::~NaPolygonReductionHandler() {
    endDrag();
    // The choice is carried out while the dialog still exists, since commit() reads the count from
    // its edit field and counter.
    if (m_dialog->commits())
        commit();
    else
        cancel();
    m_manager->redrawViews(0);
    m_dialog->stepChanged = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
}

// The step is absolute, not relative to the one shown, so a smaller k rewinds. Drawing is aborted
// first because the triangles change underneath it, and data derived from them is out of date
// afterwards.
void NaPolygonReductionHandler::setStep(int k) {
    NaTPolyMesh* solid = m_mesh->getSolid();
    if (!solid) return;
    m_manager->abortDrawing();
    m_manager->beginUpdate();
    solid->setReductionStep(*m_record, k);
    m_mesh->invalidateDerivedData();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaPolygonReductionHandler::commit() {
    NaReductionCounter& counter = m_dialog->counter();
    // The edit field is read again so that a typed count not yet applied still takes effect; the
    // counter limits it to a reachable value.
    counter.setCount(m_dialog->countEdit->text().toInt());
    const int k = counter.step();
    CTalvixDoc* doc = m_manager->document();
    NaTPolyMesh* solid = m_mesh->getSolid();
    m_manager->abortDrawing();
    m_manager->beginUpdate();
    auto* reduced = new NaTPolyMesh();
    if (solid) {
        solid->setReductionStep(*m_record, k);
        solid->applyReduction(*reduced);
        reduced->lock();
        // The reduced triangles now live in their own mesh, so the old one is rewound. This must
        // precede the NaChangeFigureCommand below, which is created while the figure still has its
        // full geometry.
        solid->setReductionStep(*m_record, 0);
        solid->deleteReductionVertexData();
    }
    m_composite->add(new NaChangeFigureCommand(m_mesh));
    m_mesh->setGeometry(reduced);
    m_mesh->clearNormals();
    // The selection bits are indexed by the old triangles and mean nothing for the new mesh.
    m_mesh->setPartSelection({});
    m_mesh->rebindToBone();
    auto* step = new NaCommandComposite(L"三角形数の削減");
    step->add(m_composite);
    // The composite now belongs to the step, so the handler drops its pointer. Without a document
    // there is no undo list to take the step, and it is deleted.
    m_composite = nullptr;
    if (doc) {
        doc->m_sceneChanged = true;
        doc->AddCommand(step);
        doc->m_modified = true;
    } else {
        delete step;
    }
    m_manager->endUpdate();
}

void NaPolygonReductionHandler::cancel() {
    m_manager->beginUpdate();
    // The geometry returns to its full triangles before the composite puts back the textures,
    // sub-materials and display properties that go with them.
    if (NaTPolyMesh* solid = m_mesh->getSolid()) {
        solid->setReductionStep(*m_record, 0);
        solid->deleteReductionVertexData();
    }
    m_composite->undo();
    delete m_composite;
    m_composite = nullptr;
    m_mesh->invalidateDerivedData();
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->endUpdate();
}

void NaPolygonReductionHandler::getPrompt(std::wstring& text) {
    text = L"スクロールバーで削減後の三角形数を指定します。";
}

QCursor NaPolygonReductionHandler::getCursor() {
    return QCursor(m_dragging ? Qt::ClosedHandCursor : Qt::SizeAllCursor);
}

// Either mouse button can start a drag; a second press during one is ignored, so the starting
// point and count stay fixed.
void NaPolygonReductionHandler::beginDrag(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    m_dragging = true;
    m_press = point;
    m_pressCount = m_dialog->counter().count();
    view->updateCursor();
    m_manager->captureMouse(view);
}

void NaPolygonReductionHandler::endDrag() {
    if (!m_dragging) return;
    // The flag is cleared before the release, so a capture change reported during it finds no drag
    // to end.
    m_dragging = false;
    m_manager->releaseMouseCapture();
}

void NaPolygonReductionHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaPolygonReductionHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    beginDrag(point, view);
}

void NaPolygonReductionHandler::onLButtonUp(const QPoint&, Na3DView*) {
    endDrag();
}

void NaPolygonReductionHandler::onRButtonUp(const QPoint&, Na3DView*) {
    endDrag();
}

void NaPolygonReductionHandler::onCaptureChanged(Na3DView*) {
    endDrag();
}

void NaPolygonReductionHandler::onMouseMove(const QPoint& point, Na3DView*) {
    if (!m_dragging) return;
    const int w = std::max(1, m_manager->width()), h = std::max(1, m_manager->height());
    // Movement is measured as a share of the view size, and a full width or height covers half the
    // range. With a start of 1000, a minimum of 200 and a width of 800, dragging 200 pixels right
    // gives 0.25 * 400, or 100 triangles fewer than at the press. Working from the press avoids
    // accumulating rounding errors.
    const float dx = static_cast<float>(point.x() - m_press.x()) / static_cast<float>(w);
    const float dy = static_cast<float>(m_press.y() - point.y()) / static_cast<float>(h);
    const float t = dy + dx;
    const NaReductionCounter& c = m_dialog->counter();
    m_dialog->setCount(m_pressCount - static_cast<int>(t * ((c.start() - c.minimum()) / 2)));
}

void NaPolygonReductionHandler::onAnimationTimeChanging() {
    // Another time ends the tool; the result is kept.
    m_manager->endTool();
}
