/*
 * Turns the main view while the left button is held and opens a context menu when the right button
 * is released. A press records the pointer position and the view's angles, and each move computes
 * new angles from that record. Button release, loss of capture and destruction of the tool all
 * finish through endDrag, guarded by m_dragging. The menu is built anew each time from two
 * parallel tables, and its commands run through the manager.
 */
#include "viewmanager/NaNormalHandler.h"

#include <QMenu>

#include "resources/NaMenuTable.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// Matched by index with kContextTexts: a change to one table needs the same change in the other,
// and in the loop bound of onRButtonUp. A 0 here pairs with a null text, which is never read.
const unsigned NaNormalHandler::kContextMenu[14] = {32858, 0, 33092, 33090, 33091, 0,     32892,
                                                    32788, 0, 32824, 32835, 0,     32772, 32861};

namespace {

const char* const kContextTexts[14] = {"属性...",
                                       nullptr,
                                       "平面",
                                       "正面",
                                       "側面",
                                       nullptr,
                                       "視野の拡大/縮小",
                                       "視点の平行移動",
                                       nullptr,
                                       "フィット",
                                       "選択された図形にフィット",
                                       nullptr,
                                       "視線角度ダイアログ...",
                                       "コントロールパネル..."};

}  // namespace

NaNormalHandler::NaNormalHandler(Na3DViewManager* manager) : m_manager(manager) {}

// A tool removed in the middle of a drag would otherwise leave the mouse captured and the view in
// its drag mode.
NaNormalHandler::~NaNormalHandler() {
    if (m_dragging) endDrag(m_dragView);
}

void NaNormalHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    m_start = point;
    m_manager->captureMouse(view);
    view->beginEndlessDrag();
    m_dragging = true;
    m_dragView = view;
    view->getViewAngles(m_startAngles[0], m_startAngles[1], m_startAngles[2]);
}

void NaNormalHandler::endDrag(Na3DView* view) {
    // Cleared before the capture is released, so that a capture notice raised by the release finds
    // no drag and does not enter endDrag again.
    m_dragging = false;
    m_manager->releaseMouseCapture();
    if (view) view->endEndlessDrag();
    m_dragView = nullptr;
}

void NaNormalHandler::onLButtonUp(const QPoint&, Na3DView* view) {
    if (m_dragging) endDrag(view);
}

void NaNormalHandler::onCaptureChanged(Na3DView* view) {
    if (m_dragging) endDrag(view);
}

// A drag across the full width or height is one full turn. In a view 800 wide, moving 200 to the
// right lowers the third angle by 200 / 800 * 360 = 90 degrees. The first angle is set to 0.
void NaNormalHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || view != m_manager->getMainView()) return;
    const double dx = point.x() - m_start.x();
    const double dy = point.y() - m_start.y();
    // A view without size counts as 1 wide and 1 high, which avoids a division by zero.
    const double w = view->clientWidth() > 0 ? view->clientWidth() : 1;
    const double h = view->clientHeight() > 0 ? view->clientHeight() : 1;
    // Always from the start angles and the whole displacement, so rounding does not build up.
    const double second = m_startAngles[1] - dy / h * 360.0;
    const double third = m_startAngles[2] - dx / w * 360.0;
    m_manager->setViewAngles(0.0, second, third);
    view->update();
}

void NaNormalHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    // The attributes command of the menu picks where the menu was opened.
    m_manager->setContextPoint(point);
    // popup returns at once, so the menu must outlive this function; it lives on the heap and
    // deletes itself when it closes.
    auto* menu = new QMenu(view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < 14; ++i) {
        if (kContextMenu[i] == 0) {
            menu->addSeparator();
            continue;
        }
        const unsigned id = kContextMenu[i];
        // The action keeps the manager and the command number instead of this tool, so it does not
        // depend on the tool still existing when the item is chosen.
        Na3DViewManager* manager = m_manager;
        QAction* a = menu->addAction(QString::fromUtf8(kContextTexts[i]),
                                     [manager, id] { manager->routeCommand(id); });
        // The items show what the main menus show: greyed while the command cannot run, marked
        // while its tool or option is on.
        const NaViewCommandState st = manager->commandState(id);
        a->setEnabled(st.enabled);
        a->setCheckable(st.checkable);
        a->setChecked(st.checkable && st.checked);
        a->setData(id);
    }
    menu->popup(view->mapToGlobal(point));
}

void NaNormalHandler::getPrompt(std::wstring& text) {
    text =
        L"左ドラッグ：画面を回転させます。\u3000右クリック：「属性」などのメニューを表示します。";
}
