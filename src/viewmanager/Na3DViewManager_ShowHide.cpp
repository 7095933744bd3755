// Show and hide commands, whole-selection commands, eye-position registration, the 3D cursor
// commands and the copy of the edit screen.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaAddEyePositionCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaFigureShowHideCommand.h"
#include "document/NaSelectCommand.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaBmp.h"
#include "foundation/NaClipboardDib.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaRotationAngles.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolModes.h"

namespace {

// Each group is a mask with one bit per figure type number, so a single row of the table below can
// cover several types and inGroup() needs only one test.
constexpr uint32_t kFaces = figureTypeMask(isSurfaceFigureType);
constexpr uint32_t kPoints = figureTypeBit(kFigPoint);
constexpr uint32_t kLines = figureTypeMask(isCurveFigureType);
constexpr uint32_t kCameraPaths = figureTypeBit(kFigCameraPath);

// One row describes one command completely. The loop at the start of runShowHideCommand() reads
// the rows, so another group needs a row here and no code of its own.
struct ShowHideRow {
    unsigned id;
    uint32_t group;
    bool show;
    bool parts;     // also the figures of the part definitions
    bool endsTool;  // ends a one-off tool first
    bool always;    // registered even when nothing changed
};

// "線：すべて隠す" ends a one-off tool like its siblings: hiding lines under a running edit tool
// would leave the tool working on figures that are no longer shown.
constexpr ShowHideRow kShowHide[] = {
    {32777, kFaces, true, true, false, false},
    {32855, kFaces, false, true, true, false},
    {32781, kPoints, true, true, false, false},
    {32852, kPoints, false, true, true, false},
    {32854, kLines, true, true, false, false},
    {32853, kLines, false, true, true, false},
    {33065, kCameraPaths, true, false, false, true},
    {33066, kCameraPaths, false, false, true, true},
};

// A type outside 0 to 31 belongs to no group. The range test must come before the shift, because
// shifting a 32-bit value by 32 or more is undefined. Type 3, for example, matches a group that
// has the bit of value 8 set.
bool inGroup(Na3DViewFigureBase* f, uint32_t group) {
    const int t = f->getType();
    return t >= 0 && t < 32 && (group & (1u << t));
}

// The cursor's axes as columns of its rotation.
void cursorAxes(const Na3DCursorDObject& c, Na3DPoint axes[3]) {
    // The angles become a rotation matrix, and the three unit vectors are sent through it.
    // axes[0], axes[1] and axes[2] are therefore the cursor's own X, Y and Z directions as seen in
    // the world.
    double ax, ay, az;
    c.getAngles(ax, ay, az);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, ax, ay, az);
    const Na3DPoint units[3] = {Na3DPoint(1, 0, 0), Na3DPoint(0, 1, 0), Na3DPoint(0, 0, 1)};
    for (int k = 0; k < 3; ++k) r.transformPoint(axes[k], units[k]);
}

// X and Z are enough, since Y follows from them. When no angles can be derived from the pair, the
// cursor keeps the orientation it had.
void setCursorAxes(Na3DCursorDObject& c, const Na3DPoint& x, const Na3DPoint& z) {
    double ax = 0, ay = 0, az = 0;
    if (getRotateAnglesFromAxes(ax, ay, az, x, z)) c.setAngles(ax, ay, az);
}

}  // namespace

// Returns true for every id handled here, even when there was nothing to do, and false only for an
// unknown id. The table commands are tried first, then the switch with those that need the
// selection, both figure lists or a dialog.
bool Na3DViewManager::runShowHideCommand(unsigned id) {
    for (const ShowHideRow& row : kShowHide) {
        if (row.id != id) continue;
        // Hiding the camera paths leaves mode 9 running, the mode that runEditStartCommand()
        // starts on a camera path. This comes before the document test, so the tool ends even when
        // there is no document.
        if (row.endsTool && !isResumableMode() && !(id == 33066 && m_mode == 9)) endTool();
        if (!m_document) return true;
        // The record is built alongside the change. It ends up either in AddCommand() or in the
        // delete below, so a new early return in between would leak it.
        auto* record = new NaFigureShowHideCommand(m_document);
        bool changed = false;
        for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i) {
            Na3DViewFigureBase* f = m_document->m_figures[i];
            // Figures already in the wanted state are skipped, so the record lists only real
            // changes. With three faces shown, hidden and shown, hiding all of them records
            // indices 0 and 2.
            if (!inGroup(f, row.group) || f->m_shown == row.show) continue;
            record->addFigure(i);
            f->m_shown = row.show;
            // A figure that disappears also leaves the selection. Showing it again does not select
            // it.
            if (!row.show) f->m_selected = false;
            changed = true;
        }
        // Each part definition has its own figure list, and an index means nothing without it. The
        // record therefore receives the list's address together with the index.
        if (row.parts)
            for (Na3DViewFigureBlock* part : m_document->m_parts)
                for (int i = 0; i < static_cast<int>(part->m_figures.size()); ++i) {
                    Na3DViewFigureBase* f = part->m_figures[i];
                    if (!inGroup(f, row.group) || f->m_shown == row.show) continue;
                    record->addPartFigure(i, &part->m_figures);
                    f->m_shown = row.show;
                    if (!row.show) f->m_selected = false;
                    changed = true;
                }
        if (changed || row.always) {
            m_document->AddCommand(record);
            m_document->m_sceneChanged = true;
            abortDrawing();
            redrawViews(0);
        } else {
            delete record;
        }
        return true;
    }

    switch (id) {
        case 32848:
        // 32848 hides the figures the selection step returned, 32849 hides those that are not
        // selected. With figures 0 to 4 and a selection of 1 and 3, the first hides 1 and 3, the
        // second 0, 2 and 4.
        case 32849: {
            std::vector<int> indices;
            NaSelectionRequest r;
            r.commandId = id;
            // Only whole figures are accepted, because the shown state belongs to a figure and not
            // to its faces or vertices.
            r.acceptWhole = true;
            r.acceptPart = false;
            if (!waitForSelection(indices, r)) return true;
            if (!isResumableMode()) endTool();
            auto* record = new NaFigureShowHideCommand(m_document);
            // Shared by both commands. Figures that are already hidden return early and stay out
            // of the record; 32849 can meet them, since it walks the full list.
            auto hide = [&](int i) {
                Na3DViewFigureBase* f = m_document->m_figures[i];
                if (!f->m_shown) return;
                record->addFigure(i);
                f->m_shown = false;
                f->m_selected = false;
            };
            if (id == 32848) {
                for (int i : indices) hide(i);
            } else {
                for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i)
                    if (!m_document->m_figures[i]->isSelected()) hide(i);
            }
            m_document->AddCommand(record);
            m_document->m_sceneChanged = true;
            redrawViews(0);
            return true;
        }
        // Shows everything whatever its type, in the document and in the part definitions. Unlike
        // the hiding commands it leaves a running tool alone, and it does not touch the selection.
        case 32850: {
            if (!m_document) return true;
            auto* record = new NaFigureShowHideCommand(m_document);
            bool changed = false;
            for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i)
                if (!m_document->m_figures[i]->m_shown) {
                    record->addFigure(i);
                    m_document->m_figures[i]->m_shown = true;
                    changed = true;
                }
            for (Na3DViewFigureBlock* part : m_document->m_parts)
                for (int i = 0; i < static_cast<int>(part->m_figures.size()); ++i)
                    if (!part->m_figures[i]->m_shown) {
                        record->addPartFigure(i, &part->m_figures);
                        part->m_figures[i]->m_shown = true;
                        changed = true;
                    }
            if (changed) {
                m_document->AddCommand(record);
                m_document->m_sceneChanged = true;
                redrawViews(0);
            } else {
                delete record;
            }
            return true;
        }
        case 32860: {
            if (!isResumableMode()) endTool();
            if (!m_document) return true;
            // Both lists are filled before any selection command is made, so a figure cannot be
            // counted on both sides. With figures 0 to 3, 1 selected and 3 hidden, 0 and 2 go to
            // the unselected list, 1 to the selected one, and 3 stays as it is.
            std::vector<int> selected, unselected;
            for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i) {
                Na3DViewFigureBase* f = m_document->m_figures[i];
                if (!f->isShown()) continue;
                (f->isSelected() ? selected : unselected).push_back(i);
            }
            // The two halves travel in one composite, so the document receives the inversion as a
            // single command.
            auto* composite = new NaCommandComposite(L"選択の反転");
            auto* first = new NaSelectCommand(m_document);
            auto* second = new NaSelectCommand(m_document);
            first->selectByIndices(true, unselected);
            second->selectByIndices(false, selected);
            composite->add(first);
            composite->add(second);
            m_document->AddCommand(composite);
            redrawViews(0);
            return true;
        }
        case 33069: {
            if (!m_document || !getMainView()) return true;
            // The suggested name carries the next number: with two positions registered it ends in
            // 3. The user may replace it in the dialog.
            std::wstring name = L"視点" + std::to_wstring(m_document->m_eyePositions.size() + 1);
            bool applyOnOpen = false;
            if (!askEyePosition(name, applyOnOpen)) return true;
            // Created only after the dialog was accepted, so a cancel leaves nothing to free. The
            // camera comes from the main view, while the framing is added for each view in the
            // order of m_views.
            auto* eye = new Na3DViewEyePosition(name);
            eye->setFromCamera(*getMainView()->frame->getCamera());
            for (const Na3DView* v : m_views) eye->addViewFraming(*v->frame->getCamera());
            eye->coordSystemIndex = m_document->m_currentUCS;
            eye->useWhenOpened = applyOnOpen;
            auto* command = new NaAddEyePositionCommand(m_document);
            // The push must come first, because the command and the signal both take the last
            // index of the list. With two entries already there, the new one is index 2.
            m_document->m_eyePositions.push_back(eye);
            command->addIndex(static_cast<int>(m_document->m_eyePositions.size()) - 1);
            m_document->m_modified = true;
            m_document->AddCommand(command);
            emit eyePositionRegistered(static_cast<int>(m_document->m_eyePositions.size()) - 1);
            return true;
        }
        default:
            return false;
    }
}

// Three commands turn the cursor, 33105 resets it and 33144 fits the views to its box. Without a
// cursor the ids are still taken, with no effect.
bool Na3DViewManager::runCursorCommand(unsigned id) {
    if (id != 33031 && id != 33034 && id != 33035 && id != 33105 && id != 33144) return false;
    if (!m_cursor) return true;
    // Every command except 33144 changes the cursor itself and therefore makes it visible. 33144
    // only reads it.
    if (id != 33144) setDraw3DCursor(true);
    Na3DPoint axes[3];
    // The axes are taken before the switch because the turning commands overwrite the angles from
    // which they are computed.
    cursorAxes(*m_cursor, axes);
    switch (id) {
        case 33031: {
            // New X is the old Z, new Z the old Y; the sizes follow their axes.
            setCursorAxes(*m_cursor, axes[2], axes[1]);
            // The sizes move round in a cycle, so all three are saved before the first is written.
            // New Y is the old X, and sizes 1, 2, 3 become 3, 1, 2.
            const double sx = m_cursor->m_sizeX, sy = m_cursor->m_sizeY, sz = m_cursor->m_sizeZ;
            m_cursor->m_sizeX = sz;
            m_cursor->m_sizeY = sx;
            m_cursor->m_sizeZ = sy;
            break;
        }
        // A half turn about the cursor's X: keeping X and reversing Z reverses Y as well. Each
        // axis stays on its own line, so the sizes need no exchange.
        case 33034:
            setCursorAxes(*m_cursor, axes[0], -1.0 * axes[2]);
            break;
        // A quarter turn about the cursor's Z: the old Y becomes X and the old X, reversed,
        // becomes Y. Sizes 4, 2, 1 therefore become 2, 4, 1.
        case 33035:
            setCursorAxes(*m_cursor, axes[1], axes[2]);
            std::swap(m_cursor->m_sizeX, m_cursor->m_sizeY);
            break;
        case 33105: {
            Na3DPoint centre;
            double sizes[3];
            getInitial3DCursor(centre, sizes);
            // The initial centre is given in the current user coordinate system. With a document
            // it is converted to the world and the cursor takes that system's angles; without one
            // the centre stays as it is and the angles are zero.
            double a0 = 0, a1 = 0, a2 = 0;
            if (m_document) {
                m_document->PointUCSToWorld(centre);
                m_document->GetCurrentUCSAngles(a0, a1, a2);
            }
            m_cursor->m_center = centre;
            m_cursor->setAngles(a0, a1, a2);
            m_cursor->m_sizeX = sizes[0];
            m_cursor->m_sizeY = sizes[1];
            m_cursor->m_sizeZ = sizes[2];
            break;
        }
        case 33144: {
            // The limits start inverted, so the first corner replaces all of them.
            double max[3] = {-1e300, -1e300, -1e300}, min[3] = {1e300, 1e300, 1e300};
            const double h[3] = {m_cursor->m_sizeX / 2, m_cursor->m_sizeY / 2,
                                 m_cursor->m_sizeZ / 2};
            // Bits 0, 1 and 2 of the corner number choose the side along X, Y and Z: corner 5 is
            // +X, -Y, +Z. Taking all eight corners matters for a turned cursor: a 2 by 2 square
            // turned 45 degrees spans about 2.83 in each direction.
            for (int corner = 0; corner < 8; ++corner) {
                Na3DPoint p = m_cursor->m_center;
                for (int k = 0; k < 3; ++k) p += ((corner >> k) & 1 ? h[k] : -h[k]) * axes[k];
                const double c[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    max[k] = std::max(max[k], c[k]);
                    min[k] = std::min(min[k], c[k]);
                }
            }
            setViewBox(max, min);
            break;
        }
    }
    if (m_document) m_document->m_sceneChanged = true;
    redrawViews(0);
    return true;
}

// Returns false only for ids it does not know. A cancelled dialog or a failed copy still counts as
// handled.
bool Na3DViewManager::runScreenCommand(unsigned id) {
    switch (id) {
        case 33003: {
            Na3DView* v = m_focusedView ? m_focusedView : getMainView();
            if (!v) return true;
            // Neither a picture that could not be drawn nor a clipboard that did not take it
            // may pass for a copy.
            const std::wstring failed = L"クリップボードへのコピーが失敗しました。";
            NaBmp bmp;
            if (!v->frame->renderToBitmap(&bmp) || bmp.width == 0 || bmp.height == 0) {
                message(failed);
                return true;
            }
            // The picture is offered in two forms on one data object, as a Qt image and as BMP
            // bytes, so a receiving program can take the one it understands.
            const std::vector<uint8_t> file = naEncodeClipboardBmpFile(bmp);
            auto* data = new QMimeData;
            data->setImageData(bmpToQImage(bmp));
            data->setData(QStringLiteral("image/bmp"),
                          QByteArray(reinterpret_cast<const char*>(file.data()),
                                     static_cast<qsizetype>(file.size())));
            QClipboard* clipboard = QApplication::clipboard();
            // The clipboard takes ownership of the data here, so it must not be deleted
            // afterwards. The call returns no result, which is why the content is read back and
            // checked for the BMP format.
            clipboard->setMimeData(data);
            const QMimeData* held = clipboard->mimeData();
            if (!held || !held->hasFormat(QStringLiteral("image/bmp"))) message(failed);
            return true;
        }
        case 32888: {
            Na3DView* main = getMainView();
            if (!main) return true;
            float r, g, b;
            main->frame->getBackgroundColor(r, g, b);
            // The view keeps each colour component as 0 to 1 and the dialog works in 0 to 255. The
            // conversion cuts off the fraction: 0.5 opens as 127. A cancelled dialog returns an
            // invalid colour and changes nothing.
            const QColor c =
                QColorDialog::getColor(QColor(static_cast<int>(r * 255), static_cast<int>(g * 255),
                                              static_cast<int>(b * 255)),
                                       window());
            if (!c.isValid()) return true;
            setBackgroundColor(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f);
            redrawViews(0);
            return true;
        }
        case 32868:
        case 33155:
            // Both act on the render window, which the application creates; without it nothing.
            return true;
        default:
            return false;
    }
}

// The name is both input and output: it fills the edit field and is overwritten only on OK. After
// a cancel both arguments keep their values and the result is false. An installed hook replaces
// the dialog completely.
bool Na3DViewManager::askEyePosition(std::wstring& name, bool& applyOnOpen) {
    if (eyePositionHook) return eyePositionHook(name, applyOnOpen);
    // The dialog lives on the stack and is the parent of every widget below, so they are destroyed
    // with it and need no delete.
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("現在の視点位置の登録"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("名前："), &dlg));
    auto* edit = new QLineEdit(QString::fromStdWString(name), &dlg);
    layout->addWidget(edit);
    auto* check = new QCheckBox(QStringLiteral("ファイルを開いた時の視点位置"), &dlg);
    layout->addWidget(check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted) return false;
    name = edit->text().toStdWString();
    applyOnOpen = check->isChecked();
    return true;
}
