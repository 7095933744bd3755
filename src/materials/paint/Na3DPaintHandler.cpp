/*
 * Runs the paint tool in the views by joining a picker, which turns a view point into a texel,
 * with the console window that paints. start() fills the picker and opens the console; until then
 * the mouse handlers find no console and do nothing. Afterwards they pass their events on to it,
 * with the left button given as 1 and the right one as 0. The constructor and destructor bracket
 * this by switching the document's texture list off and on again.
 */
#include "materials/paint/Na3DPaintHandler.h"

#include <QCursor>

#include "document/CTalvixDoc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

Na3DPaintHandler::Na3DPaintHandler(Na3DViewManager* manager) : m_manager(manager) {
    if (CTalvixDoc* doc = manager ? manager->document() : nullptr)
        doc->m_textureListEnabled = false;
    if (manager && manager->isToolPaneVisible(6)) manager->showToolPane(6, false);
}

Na3DPaintHandler::~Na3DPaintHandler() {
    if (m_console) {
        // The history comes back at once; the window goes once the event that ended the tool
        // (possibly one of the console's own) has returned.
        m_console->release();
        m_console->hide();
        m_console->deleteLater();
        m_console = nullptr;
    }
    if (CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) {
        doc->m_textureListEnabled = true;
        // The flag is set first, so that whatever reacts to the change already finds the list
        // enabled.
        doc->SetTextureListChanged();
    }
}

void Na3DPaintHandler::start(const std::vector<Na3DViewFigureBase*>& figures) {
    // The picker is filled before the console exists, so the console can look up texels from its
    // first event on.
    m_picker.build(figures);
    m_console = new Na3DPaintConsoleDlg(this, m_manager, m_manager ? m_manager->window() : nullptr);
    m_console->show();
}

bool Na3DPaintHandler::pickTexel(Na3DView* view, const QPoint& point,
                                 Na3DPaintPicker::Hit& hit) const {
    if (!view) return false;
    Na3DSegment ray;
    view->frame->screenToRay(ray, point.x(), point.y());
    // The channel comes from the main view even when the point lies in another view, and stays 0
    // without a manager or main view.
    int channel = 0;
    if (Na3DView* main = m_manager ? m_manager->getMainView() : nullptr)
        channel = main->textureChannel;
    return m_picker.pick(hit, ray.getPoint0(), ray.getPoint1(), channel);
}

bool Na3DPaintHandler::getTextureName(NaOpenGLTexture* texture, std::wstring& name) const {
    name.clear();
    // textureNumber() is negative for a texture that no element of the picker shows.
    if (!texture || m_picker.textureNumber(texture) < 0) return false;
    name = texture->m_name;
    return true;
}

void Na3DPaintHandler::refreshPaintFrame() {
    if (m_console) m_console->refreshPaintFrame();
}

void Na3DPaintHandler::onLButtonDown(const QPoint& p, Na3DView* v) {
    if (m_console) m_console->onButtonDown(p, v, 1);
}
void Na3DPaintHandler::onLButtonUp(const QPoint& p, Na3DView* v) {
    if (m_console) m_console->onButtonUp(p, v, 1);
}
void Na3DPaintHandler::onRButtonDown(const QPoint& p, Na3DView* v) {
    if (m_console) m_console->onButtonDown(p, v, 0);
}
void Na3DPaintHandler::onRButtonUp(const QPoint& p, Na3DView* v) {
    if (m_console) m_console->onButtonUp(p, v, 0);
}
void Na3DPaintHandler::onMouseMove(const QPoint& p, Na3DView* v) {
    if (m_console) m_console->onMouseMove(p, v);
}
void Na3DPaintHandler::onCaptureChanged(Na3DView*) {
    if (m_console) m_console->onCaptureLost();
}
// Ends the tool: the picker computed its boxes in space once in start(), and would look for moving
// figures at their old places.
void Na3DPaintHandler::onAnimationTimeChanging() {
    if (m_manager) m_manager->endTool();
}

void Na3DPaintHandler::getPrompt(std::wstring& text) {
    // A missing console counts as mode 0, here and in getCursor(), so the two agree.
    switch (m_console ? m_console->paintMode : 0) {
        case 0:
            text = L"左ドラッグ：左の色、右ドラッグ：右の色でテクスチャに線を描きます。";
            break;
        case 1:
            text = L"左ドラッグ：左の色、右ドラッグ：右の色でテクスチャに色を吹き付けます。";
            break;
        default:
            text = L"左クリック：左の色、右クリック：右の色に対してテクスチャから色を設定します。";
            break;
    }
}

QCursor Na3DPaintHandler::getCursor() {
    switch (m_console ? m_console->paintMode : 0) {
        case 0:
            return QCursor(Qt::CrossCursor);
        case 1:
            return QCursor(Qt::PointingHandCursor);
        default:
            return QCursor(Qt::WhatsThisCursor);
    }
}
