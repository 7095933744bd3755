/*
 * Lets the user select figures or parts before a command goes on. The constructor clears the
 * selection of the starting mode and locks the undo history. Mouse events then feed the shared
 * gesture, and a completed release is handed to the figure or the part release object, depending
 * on m_partMode. After a selection step the OK buttons are set again from what the manager
 * collects. OK and Cancel pass through finish() to the manager, while the destructor restores the
 * history and, after Cancel, moves it back to where it stood at the start.
 */
#include "viewmanager/NaSelectionBeforeCommandHandler.h"

#include <QGuiApplication>
#include <QPushButton>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaSelectCommand.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaFigureSelectRelease.h"
#include "viewmanager/NaPartSelectCommand.h"
#include "viewmanager/NaPartSelectRelease.h"
#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaToolWindow.h"

// A message from the caller wins over the built text, and anyType wins over the list. Two types
// give three lines: the request and one name each.
std::wstring NaSelectionBeforeCommandHandler::figureMessage(const std::vector<int>& wholeTypes,
                                                            bool anyType,
                                                            const std::wstring& message) {
    if (!message.empty()) return message;
    if (anyType) return L"図形を選択して下さい。";
    std::wstring text = L"次の図形を選択して下さい。";
    for (int t : wholeTypes) text += L"\r\n" + figureTypeName(t);
    return text;
}

std::wstring NaSelectionBeforeCommandHandler::partMessage(const std::vector<int>& partTypes,
                                                          bool anyType,
                                                          const std::wstring& message) {
    if (!message.empty()) return message;
    if (anyType) return L"図形を部分選択して下さい。";
    std::wstring text = L"次の図形を部分選択して下さい。";
    for (int t : partTypes)
        if (hasPartsFigureType(static_cast<NaFigureType>(t))) text += L"\r\n" + figureTypeName(t);
    return text;
}

NaSelectionBeforeCommandHandler::NaSelectionBeforeCommandHandler(
    Na3DViewManager* manager, const std::vector<int>& wholeTypes, const std::vector<int>& partTypes,
    bool anyType, bool wantWhole, bool wantPart, const std::wstring& caption,
    const std::wstring& message)
    : m_manager(manager),
      m_wholeTypes(wholeTypes),
      m_partTypes(partTypes),
      m_anyType(anyType),
      m_wantWhole(wantWhole),
      m_wantPart(wantPart),
      m_figureDlg(new NaSelectionBeforeCommandDlg(false)),
      m_partDlg(new NaSelectionBeforeCommandDlg(true)) {
    const QPoint corner = m_manager->mapToGlobal(QPoint(0, 0));
    // Both dialogs exist from the start and only one is shown at a time, so each keeps its options
    // while the user switches back and forth.
    for (NaSelectionBeforeCommandDlg* d : {m_figureDlg, m_partDlg}) {
        d->setWindowTitle(QString::fromStdWString(caption));
        NaToolWindow::adopt(d, m_manager);
        d->move(corner);
        d->onFinish = [this](int r) { finish(r); };
    }
    m_figureDlg->setMessage(figureMessage(wholeTypes, anyType, message));
    m_partDlg->setMessage(partMessage(partTypes, anyType, message));
    m_figureDlg->onSwitch = [this] { switchToPartMode(); };
    m_partDlg->onSwitch = [this] { switchToFigureMode(); };
    m_figureDlg->onModeChanged = [this] {
        const int mode = m_figureDlg->selectionMode();
        // A click on the mode already active ends here and leaves a lasso in progress alone.
        if (mode == m_selectionMode) return;
        m_selectionMode = mode;
        m_gesture.clearLasso();
        m_manager->updatePrompt();
    };

    CTalvixDoc* doc = m_manager->document();
    // Taken before the clearing below is registered, so that Cancel also brings back the selection
    // that was there before.
    m_savedHistory = doc ? doc->GetHistoryPosition() : 0;
    if (m_wantWhole) {
        if (doc) {
            auto* clearing = new NaSelectCommand(doc);
            // A command that reports no change is deleted instead of registered, which avoids an
            // empty undo step.
            if (clearing->selectAll(false)) {
                clearing->m_name = L"図形の選択解除";
                doc->AddCommand(clearing);
            } else {
                delete clearing;
            }
        }
        m_partMode = false;
        // When whole figures are wanted the wait begins in figure mode, and the switch is open
        // only if parts are wanted too. In the other branch it stays closed for good.
        m_figureDlg->switchButton->setEnabled(m_wantPart);
        m_figureDlg->show();
        m_selectionMode = m_figureDlg->selectionMode();
    } else {
        if (doc) {
            auto* clearing = new NaPartSelectCommand(doc);
            bool changed = false;
            // setAllParts stands first in the || so that it runs for each figure, also after one
            // has reported a change.
            for (int i = 0; i < static_cast<int>(doc->m_figures.size()); ++i)
                changed = clearing->setAllParts(i, false) || changed;
            if (changed) {
                clearing->m_name = L"図形の部分選択を解除";
                doc->AddCommand(clearing);
            } else {
                delete clearing;
            }
        }
        m_partMode = true;
        m_partDlg->switchButton->setEnabled(false);
        m_partDlg->show();
    }
    // Has to follow the clearing: locked earlier, the history would still let undo step back over
    // it.
    if (doc) {
        // Undo may go back only to the state just after the initial clearing.
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
    m_manager->redrawViews(0);
}

NaSelectionBeforeCommandHandler::~NaSelectionBeforeCommandHandler() {
    m_gesture.cancel();
    if (CTalvixDoc* doc = m_manager->document()) {
        // Unlocked before the move, because the saved position lies before the initial clearing
        // and so beyond the limit set by the lock.
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
        // Result 1 is Cancel. After OK, or when the wait ends from outside, the selection made so
        // far stays.
        if (m_finished && m_result == 1) doc->MoveHistoryTo(m_savedHistory);
    }
    for (NaSelectionBeforeCommandDlg* d : {m_figureDlg, m_partDlg}) {
        // The options are stored however the wait ended, Cancel included, and for both dialogs
        // even if one was not shown.
        d->storeOptions();
        // The callbacks capture this handler, and the dialogs live on until their deferred
        // deletion, so the links are cut here.
        d->onFinish = nullptr;
        d->onSwitch = nullptr;
        d->onModeChanged = nullptr;
        d->hide();
        // The dialog may be the sender of the call that ends the wait.
        d->deleteLater();
    }
    // Reached when the handler is destroyed with neither OK nor Cancel; the manager is told with 2
    // so that it does not go on waiting.
    if (!m_finished) {
        m_finished = true;
        m_result = 2;
        m_manager->OnSelectionFinished(2);
    }
}

void NaSelectionBeforeCommandHandler::finish(int result) {
    // Both members are set before the manager is called, because that call may destroy this
    // handler: its destructor would otherwise report a second result, 2. Nothing may use the
    // members after the call.
    m_finished = true;
    m_result = result;
    m_manager->OnSelectionFinished(result);
}

void NaSelectionBeforeCommandHandler::switchToPartMode() {
    m_figureDlg->hide();
    m_partDlg->show();
    m_partMode = true;
    // A press made in one mode must not be completed in the other, because release() picks its
    // action from the mode at that moment. The selection itself is kept across the switch.
    m_gesture.cancel();
    m_manager->updatePrompt();
}

void NaSelectionBeforeCommandHandler::switchToFigureMode() {
    m_partDlg->hide();
    m_figureDlg->show();
    m_partMode = false;
    m_gesture.cancel();
    m_manager->updatePrompt();
}

void NaSelectionBeforeCommandHandler::updateOkButtons() {
    std::vector<int> indices;
    const bool ok = m_manager->collectSelectedFigures(indices, m_wholeTypes, m_partTypes, m_anyType,
                                                      m_wantWhole, m_wantPart);
    // Both buttons are set, so the dialog that is hidden now shows the right state after a switch.
    m_figureDlg->okButton->setEnabled(ok);
    m_partDlg->okButton->setEnabled(ok);
}

void NaSelectionBeforeCommandHandler::drawOverlay(Na3DView* view) {
    if (!m_partMode) m_gesture.viewPainted(view);
}

void NaSelectionBeforeCommandHandler::press(const QPoint& point, Na3DView* view, bool left) {
    // Polygon selection exists for whole figures only; parts are always picked with a click or a
    // rectangle.
    const bool lasso = !m_partMode && m_selectionMode == 1;
    m_gesture.press(point, view, left,
                    lasso ? NaDragGesture::Band::Lasso : NaDragGesture::Band::Rectangle);
}

void NaSelectionBeforeCommandHandler::onLButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, true);
}
void NaSelectionBeforeCommandHandler::onRButtonDown(const QPoint& p, Na3DView* v) {
    press(p, v, false);
}
void NaSelectionBeforeCommandHandler::onLButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, true);
}
void NaSelectionBeforeCommandHandler::onRButtonUp(const QPoint& p, Na3DView* v) {
    release(p, v, false);
}

void NaSelectionBeforeCommandHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    m_gesture.move(point, view);
}

void NaSelectionBeforeCommandHandler::onCaptureChanged(Na3DView*) {
    // Once the mouse capture is lost the matching release may not arrive, so the gesture is
    // dropped.
    m_gesture.cancel();
}

void NaSelectionBeforeCommandHandler::release(const QPoint& point, Na3DView* view, bool left) {
    // The press point and the polygon are copied before the gesture is released, so that the
    // selection step does not depend on what it keeps afterwards.
    const QPoint press = m_gesture.pressPoint();
    const std::vector<int> polygonX = m_gesture.lassoX(), polygonY = m_gesture.lassoY();
    if (!m_gesture.release(left)) return;
    if (m_partMode) {
        NaPartSelectRelease r;
        r.left = left;
        r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        r.press = press;
        r.release = point;
        r.onlySelectedFigures = m_partDlg->onlySelectedFigures();
        r.frontSideOnly = m_partDlg->frontOnly();
        r.typeFilter = !m_anyType;
        r.acceptedTypes = m_partTypes;
        // A true result can also mean that nothing changed; the check is then merely repeated. On
        // false the buttons keep their state.
        if (r.run(*m_manager, view)) updateOkButtons();
        return;
    }
    NaFigureSelectRelease r;
    r.selectionMode = m_selectionMode;
    r.sameGroup = m_figureDlg->sameGroup();
    r.left = left;
    r.shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    r.press = press;
    r.release = point;
    r.polygonX = polygonX;
    r.polygonY = polygonY;
    r.typeFilter = !m_anyType;
    r.acceptedTypes = m_wholeTypes;
    r.beforeCommand = true;
    const bool stepped = r.run(*m_manager, view);
    // The lasso is cleared whether or not the step succeeded, so that the next polygon starts
    // empty.
    m_gesture.clearLasso();
    if (stepped) updateOkButtons();
}

void NaSelectionBeforeCommandHandler::getPrompt(std::wstring& text) {
    if (m_partMode)
        text =
            L"左：図形の部分を選択します。＋Shift：以前の選択が解除されません。 "
            L"右：部分選択を解除します。";
    else if (m_figureDlg->selectionMode() == 1)
        text =
            L"左：図形を領域で選択します。＋Shift：以前の選択が解除されません。 "
            L"右ドラッグ：選択を解除します。";
    else
        text =
            L"左：図形を選択します。＋Shift：以前の選択が解除されません。 右：選択を解除します。";
}

QCursor NaSelectionBeforeCommandHandler::getCursor() {
    return QCursor(m_partMode ? Qt::PointingHandCursor : Qt::CrossCursor);
}
