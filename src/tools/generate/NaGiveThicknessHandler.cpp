/*
 * Raises a second layer from the chosen meshes and subdivision surfaces and moves it until the
 * tool ends. build() runs at once and keeps its undoable commands in m_pending, with the raised
 * vertices, their directions and weights in lists parallel to m_figures. Typed values, Apply, Zero
 * and drags end in moveByVector() or moveAlongNormals(), which shift the vertices in place by the
 * difference from m_current. A changed division count undoes the build and makes a new one at zero
 * height, so it has to be settled before a move. The destructor decides whether m_pending is filed
 * or undone.
 */
#include "tools/generate/NaGiveThicknessHandler.h"

#include <algorithm>
#include <cmath>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/NaConstants.h"
#include "mesh/NaTPolyMesh.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "tools/generate/ui/NaGiveThicknessDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// One static for each tool, so a value written through the returned reference outlives the handler
// and does not reach the other tool. Both start as false.
bool& rememberedAlongNormal(bool push) {
    static bool thickness = false, pushPart = false;
    return push ? pushPart : thickness;
}

}  // namespace

NaGiveThicknessHandler::NaGiveThicknessHandler(Na3DViewManager* manager,
                                               const std::vector<Na3DViewFigureBase*>& figures,
                                               bool pushPart)
    : m_manager(manager), m_push(pushPart), m_figures(figures) {
    m_dialog =
        new NaGiveThicknessDlg(m_push ? QStringLiteral("部分押し出し") : QStringLiteral("厚み付け"),
                               rememberedAlongNormal(m_push));
    // The callbacks capture this, so the destructor has to clear them before the handler is gone.
    m_dialog->ok = [this] { onOk(); };
    m_dialog->apply = [this] { onApply(); };
    m_dialog->zero = [this] { onZero(); };
    m_dialog->modeChanged = [this] { onModeChanged(); };
    m_dialog->close = [this] { m_manager->endTool(); };
    NaToolWindow::showAtCorner(m_dialog, m_manager);
    build();
}

NaGiveThicknessHandler::~NaGiveThicknessHandler() {
    CTalvixDoc* doc = m_manager->document();
    // A build left without a height is taken back like a cancelled one, so that it files no step.
    if (m_dialog->commits() && !m_dragging && raisesLayer()) {
        // With a document the command is handed over and must not be deleted here; without one
        // nobody takes it, so it is deleted while the changed geometry stays.
        if (doc)
            doc->AddCommand(m_pending);
        else
            delete m_pending;
        for (Na3DViewFigureBase* f : m_figures) {
            if (auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
                if (mesh->getSolid()) mesh->getSolid()->recalcBoundingBox();
                // The thickness tool drops the part selection of the mesh once its layer is filed;
                // the push keeps it.
                if (!m_push) mesh->setPartSelection({});
            }
            f->rebindToBone();
        }
    } else {
        // Reached on Cancel, during an unfinished drag, or with no raised layer. The undo has to
        // run before the delete, as the command holds what is needed to restore the figures.
        m_manager->beginUpdate();
        if (m_pending) m_pending->undo();
        delete m_pending;
        if (doc) doc->m_sceneChanged = true;
        m_manager->endUpdate();
    }
    m_pending = nullptr;
    if (m_dragging) m_manager->releaseMouseCapture();
    // deleteLater() leaves the dialog alive until the event loop runs again, so a callback left
    // set could still call into the destroyed handler.
    m_dialog->ok = nullptr;
    m_dialog->apply = nullptr;
    m_dialog->zero = nullptr;
    m_dialog->modeChanged = nullptr;
    m_dialog->close = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (doc) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

// One test serves both modes: moveAlongNormals() keeps its distance in m_current[0] and zeroes the
// other two, while moveByVector() fills all three.
bool NaGiveThicknessHandler::raisesLayer() const {
    const bool anyVertex = std::any_of(m_vertices.begin(), m_vertices.end(),
                                       [](const std::vector<int>& v) { return !v.empty(); });
    return anyVertex && (m_current[0] != 0 || m_current[1] != 0 || m_current[2] != 0);
}

void NaGiveThicknessHandler::getPrompt(std::wstring& text) {
    text = m_push ? L"左ドラッグ：指定部分の押し出し量を指定します。"
                  : L"左ドラッグ：上面の移動量を指定します。";
}

QCursor NaGiveThicknessHandler::getCursor() {
    return QCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

// Runs from the constructor and again from applyDivisionCount(), which must undo the former build
// first. The figures are changed here and now; the composite only collects the commands that can
// take the changes back.
void NaGiveThicknessHandler::build() {
    CTalvixDoc* doc = m_manager->document();
    m_manager->beginUpdate();
    m_buildDivisions = m_divisions;
    auto* composite = new NaCommandComposite(m_push ? L"部分押し出し" : L"厚み付け");
    m_vertices.clear();
    m_directions.clear();
    m_weights.clear();
    // The limits start inverted, so the first box replaces them, and max[0] < min[0] afterwards
    // means that no box was taken.
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    Na3DPoint sum;
    int counted = 0;
    for (Na3DViewFigureBase* f : m_figures) {
        if (doc) {
            double b[6];
            f->getBoundingBoxUnder(b[0], b[1], b[2], b[3], b[4], b[5],
                                   doc->GetCurrentUCSInverseMatrix());
            // The box arrives with its maxima in b[0..2] and its minima in b[3..5], in user
            // coordinates. It is taken before this figure gets its new layer.
            for (int k = 0; k < 3; ++k) {
                max[k] = std::max(max[k], b[k]);
                min[k] = std::min(min[k], b[k + 3]);
            }
        }
        std::vector<int> idx;
        std::vector<Na3DPoint> dirs;
        std::vector<double> weights;
        if (auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(f)) {
            if (m_push) {
                composite->add(
                    mesh->pushPart(idx, dirs, weights, static_cast<unsigned>(m_buildDivisions)));
            } else {
                // giveThickness() of a mesh reports unsigned indices, so they are copied into the
                // int list that the other builders fill directly.
                std::vector<unsigned> u;
                composite->add(mesh->giveThickness(u, dirs, weights, m_buildDivisions));
                idx.assign(u.begin(), u.end());
            }
            // The indices refer to the mesh as it is after the build, so the points can be read
            // only now.
            if (NaTPolyMesh* s = mesh->getSolid())
                for (int i : idx)
                    if (auto* p = s->getPoint(i)) {
                        sum += *p;
                        ++counted;
                    }
        } else if (auto* sub = dynamic_cast<Na3DViewSDivSurf*>(f)) {
            composite->add(m_push ? sub->pushPart(idx, dirs, weights, m_buildDivisions)
                                  : sub->giveThickness(idx, dirs, weights, m_buildDivisions));
            if (NaSDivSurfFigure* c = sub->controlMesh())
                for (int i : idx) {
                    sum += *c->getVertexPosition(i);
                    ++counted;
                }
        }
        if (Na3DViewFigureGroup* g = f->getGroup()) {
            // The vertices changed: the membership is renewed with new bone data.
            g->removeFigure(f);
            g->addFigure(f, nullptr);
            g->rebuildBoneData(f);
        }
        // One entry is pushed for every figure, even an empty one for a figure of another type,
        // because moveVertices() uses the same index for m_figures and the three lists.
        m_vertices.push_back(std::move(idx));
        m_directions.push_back(std::move(dirs));
        m_weights.push_back(std::move(weights));
    }
    // The push's centre is the mean of the moved vertices; with none (or for the thickness) the
    // centre of the figures' box, so that the drag always has a finite reference.
    if (m_push && counted > 0) {
        m_centre = sum * (1.0 / counted);
    } else {
        m_centre = max[0] >= min[0] ? Na3DPoint((max[0] + min[0]) / 2, (max[1] + min[1]) / 2,
                                                (max[2] + min[2]) / 2)
                                    : Na3DPoint();
        if (doc) doc->PointUCSToWorld(m_centre);
    }
    m_dragReference = m_centre;
    // A new layer lies on its surface, so the displacement restarts at zero. m_lastTarget and
    // m_step are left alone, which lets onApply() set them before a rebuild.
    for (double& c : m_current) c = 0;
    m_pending = composite;
    if (doc) doc->m_sceneChanged = true;
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

// Meaningful as a displacement in vector mode only; along the normals m_current[0] is a distance,
// not an x component.
Na3DPoint NaGiveThicknessHandler::getDisplacementWorld() const {
    Na3DPoint v(m_current[0], m_current[1], m_current[2]);
    if (const CTalvixDoc* doc = m_manager->document()) doc->VectorUCSToWorld(v);
    return v;
}

void NaGiveThicknessHandler::moveVertices(const Na3DPoint& vector, double distance,
                                          bool alongNormal) {
    for (size_t i = 0; i < m_figures.size(); ++i) {
        auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(m_figures[i]);
        auto* sub = dynamic_cast<Na3DViewSDivSurf*>(m_figures[i]);
        for (size_t j = 0; j < m_vertices[i].size(); ++j) {
            const Na3DPoint delta =
                (alongNormal ? m_directions[i][j] * distance : vector) * m_weights[i][j];
            Na3DPoint* p = nullptr;
            if (mesh && mesh->getSolid()) p = mesh->getSolid()->getPoint(m_vertices[i][j]);
            if (sub && sub->controlMesh())
                p = sub->controlMesh()->getVertexPosition(m_vertices[i][j]);
            if (p) *p += delta;
        }
        m_figures[i]->invalidateDerivedData();
    }
}

// p is the total displacement, not an increment. With the layer at (1,0,0) and p = (4,0,0) the
// vertices shift by (3,0,0), so repeating the call with the same p moves nothing.
void NaGiveThicknessHandler::moveByVector(const Na3DPoint& p, bool keepStep) {
    m_manager->beginUpdate();
    moveVertices(p - getDisplacementWorld(), 0, false);
    Na3DPoint ucs = p;
    if (const CTalvixDoc* doc = m_manager->document()) doc->VectorWorldToUCS(ucs);
    m_current[0] = ucs.x;
    m_current[1] = ucs.y;
    m_current[2] = ucs.z;
    endMove(keepStep);
}

// d is the total distance as well: from 2 to 5 the vertices go 3 further. This holds only while
// m_current[0] is a distance, so a layer moved by a vector must be back at zero first.
void NaGiveThicknessHandler::moveAlongNormals(double d, bool keepStep) {
    m_manager->beginUpdate();
    moveVertices(Na3DPoint(), d - m_current[0], true);
    m_current[0] = d;
    m_current[1] = m_current[2] = 0;
    endMove(keepStep);
}

void NaGiveThicknessHandler::endMove(bool keepStep) {
    m_dialog->showValues(m_current);
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->endUpdate();
    m_manager->redrawViews(0);
    // Target and step both take the reached value, so after a drag to 5 the next Apply without
    // typing goes to 10.
    if (!keepStep)
        for (int k = 0; k < 3; ++k) m_lastTarget[k] = m_step[k] = m_current[k];
}

// A rebuild puts the layer back to zero height and replaces the vertex lists. Callers therefore
// move the layer, or read its displacement, after this call.
void NaGiveThicknessHandler::applyDivisionCount() {
    if (m_divisions < 1) m_divisions = 1;
    if (m_divisions == m_buildDivisions) return;
    m_manager->beginUpdate();
    if (m_pending) m_pending->undo();
    delete m_pending;
    m_pending = nullptr;
    m_manager->endUpdate();
    build();
}

bool NaGiveThicknessHandler::readDialog(double xyz[3]) {
    std::wstring message;
    if (!m_dialog->readFields(xyz, m_divisions, message)) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, m_dialog);
        return false;
    }
    return true;
}

// Only brings the layer to its final place; the destructor files the step after the tool has
// ended.
void NaGiveThicknessHandler::onOk() {
    double xyz[3];
    if (!readDialog(xyz)) return;
    applyDivisionCount();
    // The edits show the present values; a value typed over them counts however small the
    // difference (a thickness of a part drawn in metres is a few thousandths).
    if (m_dialog->alongNormal()) {
        if (m_dialog->typed(0)) moveAlongNormals(xyz[0], false);
    } else {
        bool differs = false;
        for (int k = 0; k < 3; ++k) differs = differs || m_dialog->typed(k);
        if (differs) {
            Na3DPoint v(xyz[0], xyz[1], xyz[2]);
            if (const CTalvixDoc* doc = m_manager->document()) doc->VectorUCSToWorld(v);
            moveByVector(v, false);
        }
    }
    // build() made the bone data with the layer at zero height, so it is renewed for the final
    // positions.
    for (Na3DViewFigureBase* f : m_figures)
        if (Na3DViewFigureGroup* g = f->getGroup()) g->rebuildBoneData(f);
    m_manager->endTool();
}

// Repeated use steps onward: 2 typed gives 2, and further presses with nothing typed give 4, then
// 6. A typed value or a new division count starts again from the values in the fields.
void NaGiveThicknessHandler::onApply() {
    double xyz[3];
    if (!readDialog(xyz)) return;
    bool fresh = m_divisions != m_buildDivisions;
    for (int k = 0; k < 3; ++k) fresh = fresh || m_dialog->typed(k);
    double target[3];
    for (int k = 0; k < 3; ++k) {
        if (fresh) {
            target[k] = m_lastTarget[k] = m_step[k] = xyz[k];
        } else {
            // The step is added to the last target, not to m_current, which a rebuild would have
            // zeroed.
            m_lastTarget[k] += m_step[k];
            target[k] = m_lastTarget[k];
        }
    }
    applyDivisionCount();
    if (m_dialog->alongNormal()) {
        moveAlongNormals(target[0], true);
    } else {
        Na3DPoint v(target[0], target[1], target[2]);
        if (const CTalvixDoc* doc = m_manager->document()) doc->VectorUCSToWorld(v);
        moveByVector(v, true);
    }
}

void NaGiveThicknessHandler::onZero() {
    const double zero[3] = {0, 0, 0};
    // The fields are zeroed before they are read, so the read serves only to fetch the division
    // count.
    m_dialog->showValues(zero);
    double ignored[3];
    std::wstring message;
    m_dialog->readFields(ignored, m_divisions, message);
    applyDivisionCount();
    if (m_dialog->alongNormal())
        moveAlongNormals(0, false);
    else
        moveByVector(Na3DPoint(), false);
}

// The dialog already reports the new mode here, so each branch takes back a move made in the other
// one. A distance of 3 along the normals has to be undone along them; read as a vector it would be
// (3,0,0).
void NaGiveThicknessHandler::onModeChanged() {
    double ignored[3];
    std::wstring message;
    m_dialog->readFields(ignored, m_divisions, message);
    applyDivisionCount();
    // The mode left behind returns to zero before the new one starts there.
    if (m_dialog->alongNormal()) {
        moveByVector(Na3DPoint(), false);
        m_current[0] = m_current[1] = m_current[2] = 0;
    } else {
        moveAlongNormals(0, false);
    }
}

void NaGiveThicknessHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (m_dragging) return;
    double ignored[3];
    std::wstring message;
    // The result is ignored and no message is shown: a press on the view starts the drag whatever
    // the fields hold.
    m_dialog->readFields(ignored, m_divisions, message);
    m_press = point;
    m_dragging = true;
    view->updateCursor();
    m_manager->captureMouse(view);
    applyDivisionCount();
    // Read after a possible rebuild, so that the drag starts from zero if the layer was made anew.
    // Both start values are stored, and onMouseMove() uses the one for the current mode.
    m_dragStartDistance = m_current[0];
    m_dragStartVector = getDisplacementWorld();
}

void NaGiveThicknessHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging) return;
    if (m_dialog->alongNormal()) {
        double w = 1, h = 1;
        view->frame->getViewSize(w, h);
        // The lower limit of 1 prevents a division by zero in a view without extent, and the
        // double type keeps the pixel ratio from being cut to an integer.
        const double cw = std::max(1, view->clientWidth()), ch = std::max(1, view->clientHeight());
        // Right and up raise the layer. In a 1000 by 800 pixel client area showing 10 by 8 units,
        // 50 pixels right and 20 up give 0.5 + 0.2 = 0.7, added to the distance at the press.
        const double d = (point.x() - m_press.x()) / cw * w - (point.y() - m_press.y()) / ch * h +
                         m_dragStartDistance;
        moveAlongNormals(d, false);
    } else {
        Na3DPoint d;
        view->getMoveByMouse(d, point.x() - m_press.x(), point.y() - m_press.y(), m_dragReference);
        moveByVector(d + m_dragStartVector, false);
    }
}

void NaGiveThicknessHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (!m_dragging) return;
    // The next vector drag is measured at the place the layer has reached. Along the normals there
    // is no single vector, so the reference stays.
    if (!m_dialog->alongNormal()) m_dragReference = m_centre + getDisplacementWorld();
    // The flag falls before the capture is released, so a capture change reported meanwhile
    // returns at the check above.
    m_dragging = false;
    m_manager->releaseMouseCapture();
    m_manager->redrawViews(0);
}

void NaGiveThicknessHandler::onCaptureChanged(Na3DView* view) {
    onLButtonUp(QPoint(0, 0), view);
}

void NaGiveThicknessHandler::onAnimationTimeChanging() {
    m_dialog->accept();
}
