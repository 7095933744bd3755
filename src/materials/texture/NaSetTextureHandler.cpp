/*
 * Runs an interactive tool that lays a texture on chosen figures. start() creates one undo command
 * per figure, with all triangles sharing one, before anything is changed; from then on dialog
 * edits and mouse drags change the dialog's values, and applyTexture() writes these straight into
 * the figures. finish() and removeTextures() file the pending commands with the document as one
 * step, while cancel() and the destructor undo them. The dialog keeps the reference point in user
 * coordinates (UCS), so it is converted whenever it meets world coordinates.
 */
#include "materials/texture/NaSetTextureHandler.h"

#include <QCursor>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "figures/subdiv/NaSDivSurfUndoRecords.h"
#include "materials/texture/NaSetTextureIndicatorDObject.h"
#include "materials/texture/NaTextureCommands.h"
#include "materials/ui/NaSetTextureDlg.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

NaSetTextureHandler::NaSetTextureHandler(Na3DViewManager* manager, bool surfacesOnly)
    : m_manager(manager), m_surfacesOnly(surfacesOnly) {
    m_dialog = new NaSetTextureDlg(this, manager ? manager->window() : nullptr);
    if (surfacesOnly) m_dialog->setSurfacesOnly();
    // The dialog opens on the main view's texture channel if that lies within 0 to 6; otherwise it
    // keeps its own initial channel. This has to precede showValues() to become visible.
    if (Na3DView* main = manager ? manager->getMainView() : nullptr)
        if (main->textureChannel >= 0 && main->textureChannel <= 6)
            m_dialog->values.channel = main->textureChannel;
    m_dialog->showValues();
    m_dialog->show();
    // The outline of the placement in every view; surfaces lay textures out by their own
    // parameters, so a selection of only those shows none.
    m_indicator = std::make_unique<NaSetTextureIndicatorDObject>(0);
    if (!surfacesOnly && manager) manager->addToolDrawObject(m_indicator.get());
}

NaSetTextureHandler::~NaSetTextureHandler() {
    if (m_dialog) {
        // The dialog may be running the slot that ended the tool: it goes once that returns.
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    // The manager was given the raw pointer of m_indicator, so it must let go of it before that
    // member is destroyed. After finish() or cancel() the pending list is already empty and
    // undoPending() changes nothing.
    if (m_manager) m_manager->clearToolDrawObjects();
    undoPending();
    if (m_manager) m_manager->redrawViews(0);
}

// Undoes in the reverse order of creation, then empties the list so that a second call, such as
// the destructor's after cancel(), has no effect.
void NaSetTextureHandler::undoPending() {
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it) {
        (*it)->undo();
        delete *it;
    }
    m_pending.clear();
}

void NaSetTextureHandler::start(const std::vector<Na3DViewFigureBase*>& figures,
                                const std::vector<bool>& whole) {
    // Collects all chosen triangles in one command, whereas each figure of another type gets its
    // own.
    auto* triangles = new NaTChangeTextureCommand();
    for (size_t i = 0; i < figures.size(); ++i) {
        Na3DViewFigureBase* f = figures[i];
        std::vector<bool> parts;
        // A figure without an entry in whole counts as wholly selected.
        const bool wholeFigure = i < whole.size() ? whole[i] : true;
        switch (f->getType()) {
            case kFigTriangle:
                triangles->addTriangle(static_cast<Na3DViewTriangle*>(f));
                break;
            case kFigTriangleMesh:
                m_pending.push_back(
                    new NaTPMChangeTextureCommand(static_cast<Na3DViewTPolyMesh*>(f)));
                break;
            case kFigNurbsSurface:
                m_pending.push_back(
                    new NaChangeNSurfTextureCommand(static_cast<Na3DViewNurbsSurface*>(f)));
                break;
            case kFigSubdivisionSurface:
                m_pending.push_back(
                    new NaSDivSurfChangeTextureCommand(static_cast<Na3DViewSDivSurf*>(f)));
                break;
            case kFigHeightField:
                m_pending.push_back(
                    new NaChangeHFieldTextureCommand(static_cast<Na3DViewHField*>(f)));
                break;
            NA_FIG_CASES_NOT_SURFACE:
                // Continues the outer loop, so a figure of another type gets neither a command nor
                // a place among the targets.
                continue;
        }
        // An empty part list stands for the whole figure; only a part-selected figure gets one
        // flag per part. removeTextures() relies on the same convention.
        if (!wholeFigure) {
            parts.resize(static_cast<size_t>(f->getPartCount()));
            for (int p = 0; p < f->getPartCount(); ++p)
                parts[static_cast<size_t>(p)] = f->isPartSelected(p);
        }
        // Both vectors grow together, because a figure and its part list are matched by index.
        m_targets.figures.push_back(f);
        m_targets.parts.push_back(std::move(parts));
    }
    if (triangles->empty())
        delete triangles;
    else
        m_pending.push_back(triangles);
    // Needs the complete target list, as the point is the centre of the targets' box. It comes
    // back in world coordinates and is converted to the user coordinates the dialog shows.
    Na3DPoint r = getDefaultReferencePoint();
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(r);
    m_dialog->values.referenceX = static_cast<float>(r.x);
    m_dialog->values.referenceY = static_cast<float>(r.y);
    m_dialog->values.referenceZ = static_cast<float>(r.z);
    m_dialog->showValues();
}

// Builds the texture frame from the dialog's direction and rotation. Identity matrices take the
// place of the user coordinate system without a document and of the view without a main view.
NaTextureFrame NaSetTextureHandler::frame() const {
    Na3DTMatrix worldToView, viewToWorld, identity;
    setIdentityMatrix(identity);
    worldToView = identity;
    viewToWorld = identity;
    if (Na3DView* main = m_manager ? m_manager->getMainView() : nullptr) {
        main->getWorldToViewMatrix(worldToView);
        main->frame->getViewToWorldMatrix(viewToWorld);
    }
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    const NaTexturePlacementSettings& s = m_dialog->values;
    return naTextureFrame(s.direction, s.rotation,
                          doc ? doc->GetCurrentUCSInverseMatrix() : identity,
                          doc ? doc->GetCurrentUCSMatrix() : identity, worldToView, viewToWorld);
}

// Besides returning the centre, this moves the indicator to the box of the targets and redraws it.
// Without targets the indicator stays put and the returned point is left as constructed.
Na3DPoint NaSetTextureHandler::getDefaultReferencePoint() {
    if (m_manager) m_manager->beginUpdate();
    const NaTextureFrame f = frame();
    const NaTextureBox box = naTargetsBox(m_targets, f);
    Na3DPoint world;
    if (!m_targets.figures.empty()) {
        // The midpoint is taken in the texture frame and then carried to world coordinates: an
        // extent from 2 to 10 along an axis gives 6 on that axis.
        const Na3DPoint centre((box.min[0] + box.max[0]) / 2, (box.min[1] + box.max[1]) / 2,
                               (box.min[2] + box.max[2]) / 2);
        f.fromFrame.transformPoint(world, centre);
        m_indicator->setPlacement(m_dialog->values.method, box.max[0], box.max[1], box.max[2],
                                  box.min[0], box.min[1], box.min[2], f.fromFrame);
    }
    if (m_manager) {
        if (!m_surfacesOnly) {
            // Clearing first keeps the indicator from being registered twice, since the
            // constructor or an earlier call may already have added it.
            m_manager->clearToolDrawObjects();
            m_manager->addToolDrawObject(m_indicator.get());
        }
        m_manager->endUpdate();
        if (!m_surfacesOnly) m_manager->drawElementsNow({m_indicator.get()}, {0});
    }
    return world;
}

// Writes into the figures without creating a command; the ones made in start() cover every later
// change. It can therefore run on each mouse move and still leave a single undo step.
void NaSetTextureHandler::applyTexture() {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (!doc) return;
    if (m_manager) m_manager->beginUpdate();
    // Set even if the placement below fails, and not reached without a document. finish() reads it
    // to decide whether it still has to apply.
    m_applied = true;
    const NaTextureFrame f = frame();
    NaTextureBox box;
    // The box is used only on success, to make the indicator follow the placement just written.
    if (naApplyTexturePlacement(*doc, m_targets, m_dialog->values, m_texture, f, &box)) {
        m_indicator->setPlacement(m_dialog->values.method, box.max[0], box.max[1], box.max[2],
                                  box.min[0], box.min[1], box.min[2], f.fromFrame);
        if (!m_surfacesOnly && m_manager) {
            m_manager->clearToolDrawObjects();
            m_manager->addToolDrawObject(m_indicator.get());
        }
    }
    if (m_manager) m_manager->endUpdate();
}

void NaSetTextureHandler::applyAndRedraw() {
    if (!m_dialog->readValues()) return;
    applyTexture();
    if (CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) doc->m_sceneChanged = true;
    if (m_manager) m_manager->redrawViews(0);
}

void NaSetTextureHandler::filePending(const std::wstring& name) {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    auto* composite = new NaCommandComposite(name);
    for (NaCommandBase* c : m_pending) composite->add(c);
    // With the list emptied, the destructor's undoPending() finds nothing to undo, so the edits
    // survive the end of the tool.
    m_pending.clear();
    if (doc) {
        doc->AddCommand(composite);
        doc->m_sceneChanged = true;
        doc->m_modified = true;
    } else {
        delete composite;
    }
}

void NaSetTextureHandler::finish() {
    // Covers the case where a texture was chosen but never applied, so that confirming at once
    // still places it.
    if (!m_applied && m_texture) applyTexture();
    filePending(L"テクスチャの設定");
    if (m_manager) {
        m_manager->clearToolDrawObjects();
        m_manager->redrawViews(0);
        // Has to stay the last statement, as no member may be touched afterwards.
        m_manager->endTool();  // deletes this handler
    }
}

void NaSetTextureHandler::cancel() {
    if (m_manager) {
        m_manager->abortDrawing();
        m_manager->beginUpdate();
    }
    // Runs between beginUpdate() and endUpdate(), and before endTool(), so the figures are back in
    // their starting state when the views are redrawn.
    undoPending();
    if (CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) doc->m_sceneChanged = true;
    if (m_manager) {
        m_manager->endUpdate();
        m_manager->clearToolDrawObjects();
        m_manager->redrawViews(0);
        m_manager->endTool();
    }
}

// Clears the dialog's channel on the targets by editing them directly. The commands from start()
// become the undo step, so undoing it also takes back placements applied earlier in this session.
void NaSetTextureHandler::removeTextures() {
    const int channel = m_dialog->values.channel;
    for (size_t i = 0; i < m_targets.figures.size(); ++i) {
        Na3DViewFigureBase* f = m_targets.figures[i];
        const std::vector<bool>& parts = m_targets.parts[i];
        // An empty list selects everything; otherwise an index beyond the list counts as
        // unselected. With three flags, part 3 is left alone.
        auto selected = [&parts](int p) {
            return parts.empty() || (p >= 0 && size_t(p) < parts.size() && parts[size_t(p)]);
        };
        switch (f->getType()) {
            case kFigTriangle:
                // A triangle has one mapping, treated as channel 0, so any other channel leaves it
                // unchanged.
                if (channel == 0) static_cast<Na3DViewTriangle*>(f)->setMapping(nullptr);
                break;
            case kFigTriangleMesh: {
                auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
                Na3DViewTPolyMesh::TexList* list = mesh->getTexList(channel);
                if (!list) break;
                bool any = false;
                for (size_t t = 0; t < list->size(); ++t) {
                    if (selected(static_cast<int>(t))) {
                        delete (*list)[t];
                        (*list)[t] = nullptr;
                    }
                    // Tracks whether an entry remains. If parts 0 and 2 of four are cleared while
                    // part 1 still has coordinates, the list stays; once all entries are null, the
                    // channel's whole list is dropped.
                    if ((*list)[t]) any = true;
                }
                if (!any) mesh->setTexCoords(nullptr, channel);
                break;
            }
            case kFigNurbsSurface: {
                auto* s = static_cast<Na3DViewNurbsSurface*>(f);
                // The texture here belongs to the surface and channel as a whole, so the part list
                // is not consulted.
                delete s->getTexture(channel);
                s->setTexture(nullptr, channel);
                break;
            }
            case kFigHeightField: {
                auto* h = static_cast<Na3DViewHField*>(f);
                delete h->getTexture(channel);
                h->setTexture(nullptr, channel);
                break;
            }
            case kFigSubdivisionSurface: {
                auto* sd = static_cast<Na3DViewSDivSurf*>(f);
                NaSDivSurfFigure* c = sd->controlMesh();
                for (int face = 0; c && face < c->tableFaceCount(); ++face) {
                    if (!selected(face)) continue;
                    NaSubdivTexArray& texSlots = c->faceAt(face)->texData;
                    // A face's slot array may be shorter than the channel number, in which case
                    // the face has nothing to remove.
                    if (static_cast<size_t>(channel) < texSlots.size())
                        texSlots[size_t(channel)].reset();
                }
                // Called once after all faces have been handled, as the textures were changed on
                // the control mesh.
                sd->updateSubdivision();
                break;
            }
            NA_FIG_CASES_NOT_SURFACE:
                break;
        }
    }
    filePending(L"テクスチャの設定削除");
    if (m_manager) {
        m_manager->redrawViews(0);
        m_manager->endTool();
    }
}

// ---- mouse -----------------------------------------------------------------------------------

void NaSetTextureHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) doc->m_sceneChanged = true;
    if (!m_dialog->readValues()) return;
    // Remains the press position for the whole drag: onMouseMove() does not advance it, but
    // computes each value from the total distance and the values saved below. Rounding errors thus
    // do not add up.
    m_last = point;
    const NaTexturePlacementSettings& s = m_dialog->values;
    switch (m_dialog->mode) {
        case 0:
            m_leftDrag = true;
            m_savedVStart = s.verticalStart;
            m_savedHStart = s.horizontalStart;
            break;
        case 1:
            // Both flags are set, so either button rotates through the same branch of
            // onMouseMove().
            m_leftDrag = m_rightDrag = true;
            m_savedAngle = s.rotation;
            break;
        default:
            // The extra flag marks a drag that has a valid m_savedReference.
            m_leftDrag = m_referenceDrag = true;
            m_savedReference = Na3DPoint(s.referenceX, s.referenceY, s.referenceZ);
            break;
    }
    // getCursor() depends on the drag flags, so the cursor is refreshed after they are set.
    if (view) view->updateCursor();
    if (m_manager) m_manager->captureMouse(view);
}

void NaSetTextureHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (doc) doc->m_sceneChanged = true;
    if (!m_dialog->readValues()) return;
    m_last = point;
    NaTexturePlacementSettings& s = m_dialog->values;
    switch (m_dialog->mode) {
        case 0:
            m_rightDrag = true;
            m_savedVCount = s.verticalCount;
            m_savedHCount = s.horizontalCount;
            break;
        case 1:
            m_leftDrag = m_rightDrag = true;
            m_savedAngle = s.rotation;
            break;
        default: {
            Na3DPoint p, normal;
            int figure = -1, element = -1;
            // In this mode a right click is a single action: if the pick hits something, that
            // point becomes the reference and the texture is laid out again at once.
            if (view && view->Get3DPointByMouse(p, normal, figure, element, unsigned(point.x()),
                                                unsigned(point.y()))) {
                if (doc) doc->PointWorldToUCS(p);
                s.referenceX = float(p.x);
                s.referenceY = float(p.y);
                s.referenceZ = float(p.z);
                m_dialog->showValues();
                applyTexture();
                if (m_manager) m_manager->redrawViews(0);
            }
            // Returns before the mouse is captured, because no drag begins.
            return;
        }
    }
    if (view) view->updateCursor();
    if (m_manager) m_manager->captureMouse(view);
}

// Releasing either button or losing the capture ends every kind of drag. No value has to be
// committed, as each move has already been applied.
void NaSetTextureHandler::endDrags() {
    m_leftDrag = m_rightDrag = m_referenceDrag = false;
}

void NaSetTextureHandler::onLButtonUp(const QPoint&, Na3DView*) {
    endDrags();
}
void NaSetTextureHandler::onRButtonUp(const QPoint&, Na3DView*) {
    endDrags();
}
void NaSetTextureHandler::onCaptureChanged(Na3DView*) {
    endDrags();
}

void NaSetTextureHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!view || (!m_leftDrag && !m_rightDrag)) return;
    // At least 1, so that a view with no area does not cause a division by zero.
    const double w = std::max(1, view->clientWidth()), h = std::max(1, view->clientHeight());
    // Window y grows downwards, so the subtraction is reversed to make dy positive for an upward
    // move.
    const double dx = point.x() - m_last.x(), dy = m_last.y() - point.y();
    NaTexturePlacementSettings& s = m_dialog->values;
    const int mode = m_dialog->mode;
    if (mode == 0 && m_leftDrag) {
        // A drag across the full view shifts the start by one. Moving 200 pixels right in a view
        // 800 wide turns 0 into -0.25.
        s.horizontalStart = float(m_savedHStart - dx / w);
        s.verticalStart = float(m_savedVStart - dy / h);
    } else if (mode == 0 && m_rightDrag) {
        // Scales the saved count: 200 of 800 pixels to the right turns 4 into 3, and dragging left
        // increases it.
        s.horizontalCount = float((1 - dx / w) * m_savedHCount);
        s.verticalCount = float((1 - dy / h) * m_savedVCount);
    } else if (mode == 1 && m_leftDrag) {
        // Both directions add up, a full view width or height being 360 degrees; 200 of 800 pixels
        // to the right adds 90.
        s.rotation = float(dx * 360 / w + m_savedAngle + dy * 360 / h);
    } else if (mode == 2 && m_leftDrag && m_referenceDrag) {
        CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
        Na3DPoint start = m_savedReference;
        // The saved reference is in user coordinates while the move is added in world coordinates,
        // so the point is converted there and back.
        if (doc) doc->PointUCSToWorld(start);
        Na3DPoint move;
        // Takes the plain window difference with y downwards, not the flipped dy used above.
        view->getMoveByMouse(move, point.x() - m_last.x(), point.y() - m_last.y(), start);
        Na3DPoint moved = start + move;
        if (doc) doc->PointWorldToUCS(moved);
        s.referenceX = float(moved.x);
        s.referenceY = float(moved.y);
        s.referenceZ = float(moved.z);
    } else {
        // Reached when mode and flags do not match, for example if the dialog's mode changes from
        // 0 to 2 during a drag. Nothing is applied then.
        return;
    }
    m_dialog->showValues();
    applyTexture();
    if (m_manager) m_manager->redrawViews(0);
}

// Keeps the placement as an undo step before the time changes. The tool ends even if the dialog's
// values cannot be read.
void NaSetTextureHandler::onAnimationTimeChanging() {
    m_dialog->readValues();
    finish();
}

void NaSetTextureHandler::getPrompt(std::wstring& text) {
    // Without a dialog, the prompt for mode 0 is given.
    switch (m_dialog ? m_dialog->mode : 0) {
        case 0:
            text =
                L"左ドラッグ：テクスチャの開始位置を指定します。　右ドラッグ：テクスチャの縦・横の"
                L"枚数を指定します。";
            break;
        case 1:
            text = L"ドラッグ：テクスチャの回転角度を指定します。";
            break;
        default:
            text =
                L"左ドラッグ：貼り付けの基準点を移動します。　右クリック：基準点を直接指定します。";
            break;
    }
}

QCursor NaSetTextureHandler::getCursor() {
    return QCursor(m_leftDrag || m_rightDrag ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}
