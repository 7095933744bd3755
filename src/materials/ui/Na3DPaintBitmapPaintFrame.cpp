/*
 * Shows a texture's image in a window, where it can be painted with a pen or a spray, sampled for
 * colours, loaded, saved, copied and pasted. Canvas forwards mouse, scroll and resize events to
 * the frame, which holds the zoom, the scroll position in texels and the centring offset in pixels
 * that drawing and painting share. A press opens a stroke, moves or timer ticks change the texture
 * through the console's kernels, and the release hands the pending command to the console. Screen
 * rows count from the top and texture rows from the bottom, so rows are flipped where the two
 * meet.
 */
#include "materials/ui/Na3DPaintBitmapPaintFrame.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/CTalvixApp.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "fileio/ui/NaBmpFileIODlg.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "foundation/NaException.h"
#include "foundation/NaImageFile.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/paint/Na3DPaintConsoleDlg.h"
#include "materials/paint/Na3DPaintPaletteDlg.h"
#include "materials/texture/NaTextureCommands.h"
#include "materials/texture/NaTextureListOperations.h"
#include "materials/ui/NaBmpFrame.h"
#include "materials/ui/NaClipboardImage.h"
#include "render/NaRenderSettings.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

struct MenuEntry {
    const char* menu;
    unsigned id;
    const char* text;
};

constexpr MenuEntry kMenu[] = {
    {"ファイル", Na3DPaintBitmapPaintFrame::kLoad, "画像ファイルの読み込み..."},
    {"ファイル", Na3DPaintBitmapPaintFrame::kSave, "画像ファイルの書き出し..."},
    {"編集", Na3DPaintBitmapPaintFrame::kCopy, "画像をクリップボードにコピー"},
    {"編集", Na3DPaintBitmapPaintFrame::kPaste, "クリップボードから画像を貼りつける"},
    {"表示", Na3DPaintBitmapPaintFrame::kAutoZoom, "自動"},
    {"表示", Na3DPaintBitmapPaintFrame::kZoom50, "50%"},
    {"表示", Na3DPaintBitmapPaintFrame::kZoom100, "100%"},
    {"表示", Na3DPaintBitmapPaintFrame::kZoom200, "200%"},
    {"表示", Na3DPaintBitmapPaintFrame::kZoom400, "400%"},
    {"表示", Na3DPaintBitmapPaintFrame::kZoom800, "800%"},
};

// The factor of a fixed zoom command, or 0 for other ids; buildMenus, updateMenuState and
// runCommand use the 0 to tell the two apart.
double zoomOf(unsigned id) {
    switch (id) {
        case Na3DPaintBitmapPaintFrame::kZoom50:
            return 0.5;
        case Na3DPaintBitmapPaintFrame::kZoom100:
            return 1;
        case Na3DPaintBitmapPaintFrame::kZoom200:
            return 2;
        case Na3DPaintBitmapPaintFrame::kZoom400:
            return 4;
        case Na3DPaintBitmapPaintFrame::kZoom800:
            return 8;
        default:
            return 0;
    }
}

const QString kImageFilter = QStringLiteral(
    "読み込める画像ファイル (*.bmp *.jpg *.jpeg *.png *.gif);;bmpファイル(*.bmp) (*.bmp);;"
    "jpegファイル(*.jpg,*.jpeg) (*.jpg *.jpeg);;pngファイル(*.png) (*.png);;"
    "gifファイル(*.gif) (*.gif)");
const QString kSaveFilter = QStringLiteral(
    "ビットマップファイル (*.bmp) (*.bmp);;jpegファイル (*.jpg,*.jpeg) (*.jpg *.jpeg);;"
    "pngファイル (*.png) (*.png);;gifファイル(*.gif) (*.gif)");

QString workFolder() {
    CTalvixApp* app = CTalvixApp::instance();
    QString folder = app ? QString::fromStdWString(app->workFolder) : QString();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

void rememberFolder(const QString& path) {
    if (CTalvixApp* app = CTalvixApp::instance())
        app->SetWorkFolder(QFileInfo(path).absolutePath().toStdWString());
}

// Rounds down where a plain cast would go towards zero: -0.25 becomes -1 and not 0, so a point
// just left of the image is not taken for its first column.
int floorToInt(double v) {
    return static_cast<int>(std::floor(v));
}

}  // namespace

// The image area: draws the image at the frame's zoom and scroll, and hands the mouse to the
// frame.
class Na3DPaintBitmapPaintFrame::Canvas : public QAbstractScrollArea {
public:
    explicit Canvas(Na3DPaintBitmapPaintFrame* frame) : QAbstractScrollArea(frame), m_frame(frame) {
        setFrameShape(QFrame::NoFrame);
        // Qt no longer clears the background, so paintEvent has to fill the whole area itself,
        // margins included.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        // Moves arrive without a button held too, which lets mouseMoved keep the cursor in step
        // with the paint mode.
        viewport()->setMouseTracking(true);
        for (QScrollBar* b : {horizontalScrollBar(), verticalScrollBar()}) {
            b->setSingleStep(1);
            b->setPageStep(10);
        }
        connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_frame->scrolled(); });
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_frame->scrolled(); });
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(viewport());
        const QRect client = viewport()->rect();
        const Na3DPaintBitmapPaintFrame& f = *m_frame;
        const int left = f.m_offsetX, top = f.m_offsetY;
        const int right = left + int(std::floor(f.m_imageWidth * f.m_zoom));
        const int bottom = top + int(std::floor(f.m_imageHeight * f.m_zoom));
        const QColor margin(100, 100, 100);
        // The margins around the image, each only when it is not empty.
        if (left > 0) p.fillRect(QRect(0, 0, left, client.height()), margin);
        if (right < client.width())
            p.fillRect(QRect(right, 0, client.width() - right, client.height()), margin);
        if (top > 0) p.fillRect(QRect(0, 0, client.width(), top), margin);
        if (bottom < client.height())
            p.fillRect(QRect(0, bottom, client.width(), client.height() - bottom), margin);
        // Without an image both sizes are 0 and right equals left, so the fills above have covered
        // the whole area already.
        const NaBmp* image = f.m_texture ? f.m_texture->image() : nullptr;
        if (!image || image->width == 0 || image->height == 0) return;
        // Only the texels the repainted region shows are converted and stretched.
        const QRect region = event->rect().intersected(client);
        const QPoint a = f.texelAt(region.topLeft()), b = f.texelAt(region.bottomRight());
        // The region may reach into the margins, where texelAt gives negative values or values
        // past the last texel.
        const int c0 = std::clamp(a.x(), 0, f.m_imageWidth - 1);
        const int c1 = std::clamp(b.x(), 0, f.m_imageWidth - 1);
        const int r0 = std::clamp(a.y(), 0, f.m_imageHeight - 1);
        const int r1 = std::clamp(b.y(), 0, f.m_imageHeight - 1);
        QImage part(c1 - c0 + 1, r1 - r0 + 1, QImage::Format_RGB32);
        for (int r = r0; r <= r1; ++r) {
            // Rows are stored bottom first: of 64 rows, screen row 0 is stored row 63. rowBytes is
            // the distance between rows.
            const uint8_t* row =
                image->pixels + size_t(image->height - 1 - uint32_t(r)) * image->rowBytes;
            auto* out = reinterpret_cast<QRgb*>(part.scanLine(r - r0));
            for (int c = c0; c <= c1; ++c)
                out[c - c0] = qRgb(row[3 * c + 2], row[3 * c + 1], row[3 * c]);
        }
        const QPoint corner = f.clientOf(c0, r0);
        // The position of the texel after the last one, so that parts drawn separately meet
        // without a gap.
        const QPoint beyond = f.clientOf(c1 + 1, r1 + 1);
        p.setClipRect(QRect(left, top, right - left, bottom - top) & region);
        // Smoothing is for reduced images; at 100% and above the texels keep hard edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, f.m_zoom < 1.0);
        // QRect's second corner is inclusive, hence the step back: a corner at 0 and beyond at 8
        // give pixels 0 to 7.
        p.drawImage(QRect(corner, beyond - QPoint(1, 1)), part);
    }
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        m_frame->resized();
    }
    // Left empty because valueChanged already leads to scrolled, which recomputes the texel
    // position and repaints.
    void scrollContentsBy(int, int) override {}
    void mousePressEvent(QMouseEvent* e) override {
        m_frame->buttonDown(e->position().toPoint(), e->button());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_frame->mouseMoved(e->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        m_frame->buttonUp(e->position().toPoint(), e->button());
    }
    void enterEvent(QEnterEvent* e) override {
        // The paint mode may have changed in the console while the pointer was elsewhere.
        m_frame->updateCursor();
        QAbstractScrollArea::enterEvent(e);
    }

private:
    Na3DPaintBitmapPaintFrame* m_frame;
};

Na3DPaintBitmapPaintFrame::Na3DPaintBitmapPaintFrame(Na3DPaintConsoleDlg* console,
                                                     NaOpenGLTexture* texture)
    : m_console(console), m_texture(texture) {
    setObjectName(QStringLiteral("Na3DPaintBitmapPaintFrame"));
    NaToolWindow::adopt(this, console ? console->manager() : nullptr,
                        NaToolWindow::Focus::MovesToWindow);
    m_canvas = new Canvas(this);
    setCentralWidget(m_canvas);
    m_sprayTimer = new QTimer(this);
    m_sprayTimer->setInterval(50);
    connect(m_sprayTimer, &QTimer::timeout, this, &Na3DPaintBitmapPaintFrame::sprayTick);
    buildMenus();
    resize(200, 200);
    setTexture(texture);
}

Na3DPaintBitmapPaintFrame::~Na3DPaintBitmapPaintFrame() {
    // Drops the commands of a stroke still under way; the timer is a child object and still exists
    // here.
    endStroke();
}

QWidget* Na3DPaintBitmapPaintFrame::canvas() const {
    return m_canvas->viewport();
}

QAbstractScrollArea* Na3DPaintBitmapPaintFrame::scrollArea() const {
    return m_canvas;
}

QAction* Na3DPaintBitmapPaintFrame::action(unsigned id) const {
    // With find an unknown id gives null without adding an empty entry, as operator[] would.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void Na3DPaintBitmapPaintFrame::buildMenus() {
    std::map<QString, QMenu*> menus;
    for (const MenuEntry& e : kMenu) {
        const QString title = QString::fromUtf8(e.menu);
        // A reference to the map's slot: the first entry of a title finds null there and stores
        // its new menu through it, and later entries reuse that menu.
        QMenu*& menu = menus[title];
        if (!menu) {
            menu = menuBar()->addMenu(title);
            connect(menu, &QMenu::aboutToShow, this, &Na3DPaintBitmapPaintFrame::updateMenuState);
        }
        QAction* a = menu->addAction(QString::fromUtf8(e.text));
        a->setCheckable(e.id == kAutoZoom || zoomOf(e.id) > 0);
        const unsigned id = e.id;
        connect(a, &QAction::triggered, this, [this, id] { runCommand(id); });
        m_actions[id] = a;
    }
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &Na3DPaintBitmapPaintFrame::updateMenuState);
    updateMenuState();
}

// Needs the entries of kMenu in m_actions, since operator[] would give a null action for a missing
// id; buildMenus therefore calls it after its loop.
void Na3DPaintBitmapPaintFrame::updateMenuState() {
    m_actions[kAutoZoom]->setChecked(m_autoZoom);
    for (const MenuEntry& e : kMenu)
        if (zoomOf(e.id) > 0)
            m_actions[e.id]->setChecked(!m_autoZoom &&
                                        std::fabs(m_zoom - zoomOf(e.id)) < NaEpsilon);
    m_actions[kPaste]->setEnabled(naClipboardHasImage());
}

void Na3DPaintBitmapPaintFrame::runCommand(unsigned id) {
    switch (id) {
        case kLoad:
            load();
            break;
        case kSave:
            save();
            break;
        case kCopy:
            copy();
            break;
        case kPaste:
            paste();
            break;
        case kAutoZoom:
            // Switching automatic zoom off keeps the zoom last fitted.
            m_autoZoom = !m_autoZoom;
            if (m_autoZoom) fit();
            break;
        default:
            if (zoomOf(id) > 0) {
                m_autoZoom = false;
                m_zoom = zoomOf(id);
                rebuildScrollBars();
            }
            break;
    }
    // Clicking a checkable action has already flipped its tick; choosing 100% twice would clear
    // it, so the ticks are set again from the real state.
    updateMenuState();
}

// ---- showing ------------------------------------------------------------------------------------

void Na3DPaintBitmapPaintFrame::setTexture(NaOpenGLTexture* texture) {
    m_texture = texture;
    const NaBmp* image = texture ? texture->image() : nullptr;
    // The sizes are cached, so a texture whose image was replaced must be passed in again, as
    // replaceImage does. A null texture gives 0 by 0 and an empty title.
    m_imageWidth = image ? int(image->width) : 0;
    m_imageHeight = image ? int(image->height) : 0;
    setWindowTitle(texture ? QString::fromStdWString(texture->m_name) : QString());
    if (m_autoZoom)
        fit();
    else
        rebuildScrollBars();
    m_canvas->viewport()->update();
}

void Na3DPaintBitmapPaintFrame::fit() {
    // A fitted image needs no scroll bar: the client area without them decides.
    const QSize client = m_canvas->maximumViewportSize();
    m_zoom = fitZoomFor(client.width(), client.height(), m_imageWidth, m_imageHeight);
    rebuildScrollBars();
}

Na3DPaintBitmapPaintFrame::Bars Na3DPaintBitmapPaintFrame::barsFor() const {
    // A bar shows where the zoomed image exceeds the client area, which the other bar narrows.
    const int W = int(m_imageWidth * m_zoom), H = int(m_imageHeight * m_zoom);
    const QSize full = m_canvas->maximumViewportSize();
    const int vs = m_canvas->verticalScrollBar()->sizeHint().width();
    const int hs = m_canvas->horizontalScrollBar()->sizeHint().height();
    Bars b;
    // With a client area of 200 by 200, bars 16 wide and a zoomed image of 190 by 300, the
    // vertical bar is needed; it leaves 184 columns, fewer than 190, so the horizontal bar is
    // needed too. The ranges become 190 - 184 = 6 and 300 - 184 = 116.
    b.horizontal = W > full.width() || (H > full.height() && W > full.width() - vs);
    b.vertical = H > full.height() || (W > full.width() && H > full.height() - hs);
    b.rangeX = b.horizontal ? std::max(0, W - (full.width() - (b.vertical ? vs : 0))) : 0;
    b.rangeY = b.vertical ? std::max(0, H - (full.height() - (b.horizontal ? hs : 0))) : 0;
    return b;
}

void Na3DPaintBitmapPaintFrame::rebuildScrollBars() {
    const Bars b = barsFor();
    {
        // Without the blockers a changed value would call scrolled while ranges and positions are
        // half set; m_scrollX and m_scrollY are set directly below.
        const QSignalBlocker bh(m_canvas->horizontalScrollBar());
        const QSignalBlocker bv(m_canvas->verticalScrollBar());
        m_canvas->horizontalScrollBar()->setRange(0, b.rangeX);
        m_canvas->verticalScrollBar()->setRange(0, b.rangeY);
        m_canvas->horizontalScrollBar()->setValue(0);
        m_canvas->verticalScrollBar()->setValue(0);
    }
    m_scrollX = m_scrollY = 0;
    // Reads the bars' maxima, so it must follow the new ranges.
    updateOffsets();
    m_canvas->viewport()->update();
}

void Na3DPaintBitmapPaintFrame::updateOffsets() {
    const QSize c = m_canvas->viewport()->size();
    const bool needH = m_canvas->horizontalScrollBar()->maximum() > 0;
    const bool needV = m_canvas->verticalScrollBar()->maximum() > 0;
    // While a bar is about to show, the client area is the one beside it.
    const QSize full = m_canvas->maximumViewportSize();
    const int cw = needV ? std::min(c.width(), full.width() -
                                                   m_canvas->verticalScrollBar()->sizeHint().width())
                         : c.width();
    const int ch = needH ? std::min(c.height(),
                                    full.height() -
                                        m_canvas->horizontalScrollBar()->sizeHint().height())
                         : c.height();
    // Centres an image smaller than the area: 50 pixels in 200 leave an offset of 75. A larger one
    // starts at 0 and scrolls.
    m_offsetX = std::max(0, int((cw - m_imageWidth * m_zoom) * 0.5));
    m_offsetY = std::max(0, int((ch - m_imageHeight * m_zoom) * 0.5));
}

// The bars count zoomed pixels: at 800% a value of 20 is int(2.5) = 2 texels.
void Na3DPaintBitmapPaintFrame::scrolled() {
    // The image moves in whole texels.
    m_scrollX = int(m_canvas->horizontalScrollBar()->value() / m_zoom);
    m_scrollY = int(m_canvas->verticalScrollBar()->value() / m_zoom);
    m_canvas->viewport()->update();
}

void Na3DPaintBitmapPaintFrame::resized() {
    if (m_autoZoom) {
        fit();
        return;
    }
    // At a fixed zoom the bars follow the new size; a position beyond the new range is cut.
    const Bars b = barsFor();
    {
        const QSignalBlocker bh(m_canvas->horizontalScrollBar());
        const QSignalBlocker bv(m_canvas->verticalScrollBar());
        m_canvas->horizontalScrollBar()->setRange(0, b.rangeX);
        m_canvas->verticalScrollBar()->setRange(0, b.rangeY);
    }
    const bool needH = b.horizontal, needV = b.vertical;
    // setRange has already cut the bar's value, and with signals blocked scrolled did not run, so
    // the position is read back here.
    m_scrollX = needH ? int(m_canvas->horizontalScrollBar()->value() / m_zoom) : 0;
    m_scrollY = needV ? int(m_canvas->verticalScrollBar()->value() / m_zoom) : 0;
    updateOffsets();
    m_canvas->viewport()->update();
}

// The texel under a client point, with the row counted from the top. With offset 75, zoom 0.5 and
// no scroll, x = 80 gives 10 and x = 74 gives -2; the result is not clamped, so callers must check
// it.
QPoint Na3DPaintBitmapPaintFrame::texelAt(const QPoint& client) const {
    return QPoint(floorToInt(m_scrollX + (client.x() - m_offsetX) / m_zoom),
                  floorToInt(m_scrollY + (client.y() - m_offsetY) / m_zoom));
}

// The client position of a texel's top left corner. Below 100% neighbours can share a pixel: with
// offset 75, zoom 0.5 and no scroll, columns 10 and 11 both give 80.
QPoint Na3DPaintBitmapPaintFrame::clientOf(int column, int screenRow) const {
    return QPoint(m_offsetX + int(std::floor((column - m_scrollX) * m_zoom)),
                  m_offsetY + int(std::floor((screenRow - m_scrollY) * m_zoom)));
}

// Takes inclusive corners in texture rows, in either order, and repaints them at once. Of 64 rows,
// rows 10 to 12 from the bottom are screen rows 51 to 53.
void Na3DPaintBitmapPaintFrame::invalidateTextureRect(int x0, int y0, int x1, int y1) {
    if (m_imageHeight <= 0) return;
    const int top = m_imageHeight - 1 - std::max(y0, y1), bottom = m_imageHeight - 1 - std::min(y0, y1);
    const QPoint a = clientOf(std::min(x0, x1), top);
    const QPoint b = clientOf(std::max(x0, x1) + 1, bottom + 1);
    const QRect r = QRect(a, b - QPoint(1, 1)).intersected(m_canvas->viewport()->rect());
    if (!r.isEmpty()) m_canvas->viewport()->repaint(r);
}

// Mode 0 is the pen and 1 the spray; other values pick a colour. Without a console the pen's cross
// is shown.
void Na3DPaintBitmapPaintFrame::updateCursor() {
    const int mode = m_console ? m_console->paintMode : 0;
    m_canvas->viewport()->setCursor(mode == 0   ? Qt::CrossCursor
                                    : mode == 1 ? Qt::PointingHandCursor
                                                : Qt::WhatsThisCursor);
}

// ---- painting -----------------------------------------------------------------------------------

void Na3DPaintBitmapPaintFrame::buttonDown(const QPoint& point, Qt::MouseButton button) {
    if (button != Qt::LeftButton && button != Qt::RightButton) return;
    // A second button during a stroke is ignored, so one stroke has one button and one pending
    // command.
    if (m_leftDown || m_rightDown || !m_console || !m_texture || !m_console->readControls())
        return;
    (button == Qt::LeftButton ? m_leftDown : m_rightDown) = true;
    if (Na3DViewManager* m = m_console->manager()) m->abortDrawing();
    // Kept relative to the image offset; penSegment adds the offset back and sprayTick uses the
    // value as it is.
    m_lastX = point.x() - m_offsetX;
    m_lastY = point.y() - m_offsetY;
    // The kernels and the palette know the left button's colour as 1 and the right's as 0.
    const int which = button == Qt::LeftButton ? 1 : 0;
    switch (m_console->paintMode) {
        case 0:
            // Passed to the paintScreenSegment calls of this stroke and handed to the console at
            // the release.
            m_pendingPen = new NaChangeTextureCommand(m_console->manager());
            m_dabCounter = -1;
            break;
        case 1:
            m_pendingSpray = new NaChangeTextureAllCommand(m_console->manager());
            // The texture is added before the first burst changes it; the timer first fires 50 ms
            // after the press.
            m_pendingSpray->addTexture(m_texture);
            m_sprayed = false;
            m_sprayTimer->start();
            break;
        default:
            pickColour(point, which);
            break;
    }
}

void Na3DPaintBitmapPaintFrame::pickColour(const QPoint& point, int button) {
    const QPoint t = texelAt(point);
    // This also covers a texture without an image: its sizes are 0, so image() is not dereferenced
    // below.
    if (t.x() < 0 || t.y() < 0 || t.x() >= m_imageWidth || t.y() >= m_imageHeight) return;
    uint8_t r, g, b;
    m_texture->image()->getPixel(r, g, b, uint32_t(t.x()), uint32_t(m_imageHeight - 1 - t.y()));
    m_console->palette()->setColor(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16, button);
}

void Na3DPaintBitmapPaintFrame::penSegment(const QPoint& point, int button) {
    const QPoint from = texelAt(QPoint(m_lastX + m_offsetX, m_lastY + m_offsetY));
    const QPoint to = texelAt(point);
    Na3DPaintKernels& k = m_console->kernels;
    // The segment goes in by screen rows; the rectangle comes back in texture rows, which
    // invalidateTextureRect flips again.
    const Na3DPaintKernels::Rect r = k.paintScreenSegment(from.x(), from.y(), to.x(), to.y(),
                                                          m_texture, m_dabCounter, button,
                                                          m_pendingPen);
    if (r.x1 < r.x0) return;
    m_console->refreshTextureArea(r.x0, r.y0, r.x1, r.y1, m_texture);
    invalidateTextureRect(r.x0, r.y0, r.x1, r.y1);
}

void Na3DPaintBitmapPaintFrame::mouseMoved(const QPoint& point) {
    updateCursor();
    if (!m_leftDown && !m_rightDown) return;
    if (!m_console || !m_texture || !m_console->readControls()) return;
    const int which = m_leftDown ? 1 : 0;
    switch (m_console->paintMode) {
        case 0:
            penSegment(point, which);
            break;
        case 2:
            pickColour(point, which);
            return;
        default:
            break;
    }
    // For the spray this is all a move does; the timer paints at the last position.
    m_lastX = point.x() - m_offsetX;
    m_lastY = point.y() - m_offsetY;
}

void Na3DPaintBitmapPaintFrame::buttonUp(const QPoint& point, Qt::MouseButton button) {
    // Only the release of the button that began the stroke ends it.
    const bool left = button == Qt::LeftButton && m_leftDown;
    const bool right = button == Qt::RightButton && m_rightDown;
    if (!left && !right) return;
    m_leftDown = m_rightDown = false;
    if (!m_console) return;
    switch (m_console->paintMode) {
        case 0: {
            // A click without a move paints one dab, with either button.
            if (m_texture && m_pendingPen) penSegment(point, left ? 1 : 0);
            NaChangeTextureCommand* c = m_pendingPen;
            // Cleared before the hand-over, so that endStroke cannot delete a command the console
            // has been given.
            m_pendingPen = nullptr;
            m_console->addTextureCommand(c);
            break;
        }
        case 1: {
            m_sprayTimer->stop();
            NaChangeTextureAllCommand* c = m_pendingSpray;
            m_pendingSpray = nullptr;
            // A press released before the first burst changed nothing: no step.
            if (c && m_sprayed)
                m_console->addCommand(c);
            else
                delete c;
            break;
        }
        default:
            break;
    }
}

void Na3DPaintBitmapPaintFrame::sprayTick() {
    // The mode is tested again because it can change in the console while the button is down.
    if ((!m_leftDown && !m_rightDown) || !m_console || m_console->paintMode != 1 || !m_texture)
        return;
    // The same sum as in texelAt, without subtracting the offset, since m_lastX is already
    // relative to it.
    const int x = floorToInt(m_lastX / m_zoom + m_scrollX);
    const int y = m_imageHeight - floorToInt(m_lastY / m_zoom + m_scrollY) - 1;
    Na3DPaintKernels& k = m_console->kernels;
    k.colours[0] = m_console->palette()->getColor(0);
    k.colours[1] = m_console->palette()->getColor(1);
    k.sprayAt(x, y, m_texture, m_leftDown ? 1 : 0);
    m_sprayed = true;
    const int s = k.penWidth / 2;
    m_console->refreshTextureArea(x - s - 1, y - s - 1, x + s + 1, y + s + 1, m_texture);
    // A penWidth of 5 gives 2; a width of 1 would give 0 and is raised to 1.
    const int h = std::max(1, k.penWidth / 2);
    // Dots near an edge wrap round to the other side.
    if (x - h < 0 || y - h < 0 || x + h >= m_imageWidth || y + h >= m_imageHeight)
        m_canvas->viewport()->update();
    else
        invalidateTextureRect(x - h, y - h, x + h, y + h);
}

// Abandons a stroke without handing its commands to the console. Deleting null does nothing and
// the pointers are cleared, so a second call has no further effect.
void Na3DPaintBitmapPaintFrame::endStroke() {
    m_sprayTimer->stop();
    m_leftDown = m_rightDown = false;
    delete m_pendingPen;
    m_pendingPen = nullptr;
    delete m_pendingSpray;
    m_pendingSpray = nullptr;
}

// ---- image commands -----------------------------------------------------------------------------

void Na3DPaintBitmapPaintFrame::replaceImage(const NaBmp& image) {
    if (!m_console || !m_texture) return;
    Na3DViewManager* manager = m_console->manager();
    auto* command = new NaChangeTextureAllCommand(manager);
    // The command receives the texture before its image is replaced below.
    command->addTexture(m_texture);
    m_console->addCommand(command);
    if (manager) manager->beginUpdate();
    naReplaceTextureImage(*m_texture, image);
    // The new image may differ in size, so the cached sizes, the zoom and the bars are rebuilt.
    setTexture(m_texture);
    if (manager) {
        manager->invalidateTexture(m_texture);
        if (CTalvixDoc* doc = manager->document()) doc->m_sceneChanged = true;
        manager->endUpdate();
        manager->redrawViews(0);
    }
}

void Na3DPaintBitmapPaintFrame::load() {
    NaBmpFileIODlg dlg(true, QStringLiteral("bmp"), workFolder(), kImageFilter, this);
    if (dlg.exec() != QDialog::Accepted || dlg.path().isEmpty()) return;
    const QString path = dlg.path();
    rememberFolder(path);
    // Read into a local image first, so a failed read leaves the texture as it was.
    NaBmp image;
    try {
        readImageFile(image, path.toStdWString());
    } catch (const NaException<int>& e) {
        std::wstring message;
        e.getMessage(message);
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    replaceImage(image);
}

void Na3DPaintBitmapPaintFrame::save() {
    if (!m_texture || !m_texture->image()) return;
    NaBmpFileIODlg dlg(false, QStringLiteral("bmp"), workFolder(), kSaveFilter, this);
    if (dlg.exec() != QDialog::Accepted || dlg.path().isEmpty()) return;
    const QString path = dlg.path();
    rememberFolder(path);
    try {
        writeImageFile(*m_texture->image(), path.toStdWString(), false);
    } catch (const NaException<int>& e) {
        std::wstring message;
        e.getMessage(message);
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
    }
}

void Na3DPaintBitmapPaintFrame::copy() {
    const NaBmp* image = m_texture ? m_texture->image() : nullptr;
    if (!image || image->width == 0 || image->height == 0) return;
    if (!naWriteClipboardImage(*image))
        naMessage(QStringLiteral("クリップボードへのコピーが失敗しました。"),
                  QMessageBox::Warning, this);
    updateMenuState();
}

void Na3DPaintBitmapPaintFrame::paste() {
    NaBmp pasted;
    // When no image can be read from the clipboard, nothing changes and no message appears.
    if (!naReadClipboardImage(pasted)) return;
    replaceImage(pasted);
}

// ---- window -------------------------------------------------------------------------------------

void Na3DPaintBitmapPaintFrame::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps Qt from closing the window; the console is told that it is no
    // longer shown.
    event->ignore();
    if (m_console) m_console->setPaintFrameShown(false);
}

bool Na3DPaintBitmapPaintFrame::event(QEvent* event) {
    // The main window's shortcuts get the event first; one that is taken goes no further.
    if (naRelayToMainShortcuts(event)) return true;
    return QMainWindow::event(event);
}
