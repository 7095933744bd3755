/*
 * Turns mouse events forwarded from the 3D views into paint on textures and files a pen or spray
 * stroke as one command of the document. A button press opens a stroke and captures the mouse,
 * moves extend it, and the release or a lost capture ends it in finishStroke. Pen and spray change
 * the texture through the shared kernels, then send the touched pixels to the views and the 2D
 * window. m_idle tells whether a stroke is open, and m_strokeTexture with m_strokeU and m_strokeV
 * keeps its last hit. The constructor locks the history and release() unlocks it.
 */
#include "materials/paint/Na3DPaintConsoleDlg.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaDlgExpandButton.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/NaBmp.h"
#include "foundation/NaOpenGLTexture.h"
#include "materials/paint/Na3DPaintHandler.h"
#include "materials/paint/Na3DPaintPaletteDlg.h"
#include "materials/texture/NaTextureCommands.h"
#include "materials/ui/Na3DPaintBitmapPaintFrame.h"
#include "materials/ui/Na3DPaintTextureTableDlg.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// Wraps a texture coordinate into one repeat of the image. fmod keeps the sign of t, so a negative
// remainder is lifted by one: 2.25 gives 0.25 and -0.25 gives 0.75.
double reduce(double t) {
    double f = std::fmod(t, 1.0);
    return f < 0 ? f + 1 : f;
}

// A pen step paints only within 0.7 of the last hit and not across a texture edge.
bool paintable(double u0, double v0, double u1, double v1) {
    // A jump this large within one step is taken as a leap to another part of the texture, not as
    // a line to draw.
    if (std::fabs(u1 - u0) >= 0.7 || std::fabs(v1 - v0) >= 0.7) return false;
    // Both comparisons are strict, so a step that starts or ends exactly on an edge does not cross
    // it. From 0.95 to 1.05 crosses 1 and is refused; from 1.0 to 1.05 is painted.
    auto crosses = [](double a, double b, double edge) {
        return (a > edge && b < edge) || (a < edge && b > edge);
    };
    return !(crosses(u0, u1, 1) || crosses(u0, u1, 0) || crosses(v0, v1, 1) || crosses(v0, v1, 0));
}

// Division rounded toward minus infinity, for b above zero. It numbers the repeat of the image a
// pixel lies in: with b = 64, pixel 63 is in repeat 0, -1 and -64 are in repeat -1, and -65 is in
// repeat -2. Plain division would put -1 into repeat 0.
int floorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

// release() writes these values and the constructor reads them back, so they last from one console
// to the next within the running program.
int Na3DPaintConsoleDlg::lastPenWidth = 10;
int Na3DPaintConsoleDlg::lastPaintMode = 0;
bool Na3DPaintConsoleDlg::lastShowTextureTable = false;
bool Na3DPaintConsoleDlg::lastShowPaintFrame = false;
bool Na3DPaintConsoleDlg::lastShowPalette = true;
bool Na3DPaintConsoleDlg::lastExpanded = false;

bool naRelayToMainShortcuts(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A modifier pressed alone is no shortcut yet; the key that follows arrives as its own event
    // with the modifier included.
    if (key->key() == Qt::Key_unknown || key->key() == Qt::Key_Control ||
        key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta)
        return false;
    // Typing into a numeric field keeps its keys.
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QAbstractSpinBox*>(focus) || qobject_cast<QLineEdit*>(focus)) return false;
    CTalvixApp* app = CTalvixApp::instance();
    CMainFrame* frame = app ? app->mainFrame() : nullptr;
    if (!frame || (app && !app->mainAcceleratorsEnabled())) return false;
    const QKeySequence pressed(key->keyCombination());
    // The search covers actions at any depth below the main window and compares only the primary
    // shortcut of each. The first enabled match is triggered and ends the search.
    for (QAction* a : frame->findChildren<QAction*>())
        if (a->isEnabled() && !a->shortcut().isEmpty() && a->shortcut() == pressed) {
            a->trigger();
            return true;
        }
    return false;
}

Na3DPaintConsoleDlg::Na3DPaintConsoleDlg(Na3DPaintHandler* handler, Na3DViewManager* manager,
                                         QWidget* parent)
    : m_handler(handler), m_manager(manager) {
    setObjectName(QStringLiteral("Na3DPaintConsoleDlg"));
    setWindowTitle(QStringLiteral("三次元ペイント"));
    NaToolWindow::adopt(this, parent, NaToolWindow::Focus::MovesToWindow);
    // The mode indexes m_modes below, so it has to stay within 0..2.
    paintMode = std::clamp(lastPaintMode, 0, 2);
    kernels.penWidth = Na3DPaintKernels::clampPenWidth(lastPenWidth);
    expanded = lastExpanded;

    auto* column = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    m_showTable = new QCheckBox(QStringLiteral("テクスチャ一覧表示"), this);
    m_showFrame = new QCheckBox(QStringLiteral("ペイント画面表示"), this);
    m_showPalette = new QCheckBox(QStringLiteral("パレット表示"), this);
    for (QCheckBox* b : {m_showTable, m_showFrame, m_showPalette}) boxes->addWidget(b);
    boxes->addStretch(1);
    column->addLayout(boxes);

    auto* row = new QHBoxLayout;
    const char* modeTexts[3] = {"ペン", "スプレー", "スポイト"};
    const char* tips[3] = {"ペン", "スプレー", "色の選択"};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(QString::fromUtf8(modeTexts[i]), this);
        m_modes[i]->setToolTip(QString::fromUtf8(tips[i]));
        row->addWidget(m_modes[i]);
        // This handler reads the palette through readControls, and the palette is created further
        // down. That works because clicked comes from the user and not from the setChecked call
        // below.
        connect(m_modes[i], &QRadioButton::clicked, this, [this] {
            if (!readControls()) return;
            showModeControls();
            if (m_manager) m_manager->updatePrompt();
        });
    }
    m_modes[paintMode]->setChecked(true);
    m_penControls = new QWidget(this);
    auto* pen = new QHBoxLayout(m_penControls);
    pen->setContentsMargins(0, 0, 0, 0);
    pen->addWidget(new QLabel(QStringLiteral("太さ："), m_penControls));
    m_width = new QSpinBox(m_penControls);
    m_width->setObjectName(QStringLiteral("penWidth"));
    m_width->setRange(1, Na3DPaintKernels::kMaxPenWidth);
    m_width->setValue(kernels.penWidth);
    pen->addWidget(m_width);
    m_mix = new QCheckBox(QStringLiteral("混合"), m_penControls);
    pen->addWidget(m_mix);
    row->addWidget(m_penControls);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setText(QStringLiteral(">>"));
    row->addWidget(m_expand);
    column->addLayout(row);

    m_information = new QWidget(this);
    auto* info = new QGridLayout(m_information);
    info->setContentsMargins(0, 0, 0, 0);
    m_textureName = new QLineEdit(m_information);
    m_textureName->setReadOnly(true);
    m_textureName->setObjectName(QStringLiteral("textureName"));
    m_pixel = new QLineEdit(m_information);
    m_pixel->setReadOnly(true);
    m_pixel->setObjectName(QStringLiteral("pixel"));
    info->addWidget(new QLabel(QStringLiteral("テクスチャ名："), m_information), 0, 0);
    info->addWidget(m_textureName, 0, 1);
    info->addWidget(new QLabel(QStringLiteral("ピクセル："), m_information), 1, 0);
    info->addWidget(m_pixel, 1, 1);
    column->addWidget(m_information);
    // The fixed size constraint keeps the dialog at its layout's size hint, so it shrinks and
    // grows with the information area.
    column->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!expanded); });
    setExpanded(expanded);
    showModeControls();

    m_sprayTimer = new QTimer(this);
    m_sprayTimer->setInterval(50);
    connect(m_sprayTimer, &QTimer::timeout, this, &Na3DPaintConsoleDlg::sprayTick);

    // The side windows: the texture table by the views' top right corner, the paint window at
    // their bottom left, the palette at the middle of their bottom edge.
    CTalvixDoc* doc = document();
    m_table = new Na3DPaintTextureTableDlg(this);
    m_palette = new Na3DPaintPaletteDlg(this);
    std::vector<std::wstring> names;
    if (doc)
        for (NaOpenGLTexture* t : doc->m_textures) names.push_back(t->m_name);
    m_table->setNames(names);
    // Without a document or textures the paint window starts with a null texture.
    NaOpenGLTexture* first = doc && !doc->m_textures.empty() ? doc->m_textures.front() : nullptr;
    m_frame = new Na3DPaintBitmapPaintFrame(this, first);
    adjustSize();
    // Without a view window the tool windows keep their default places.
    if (QWidget* w = manager ? manager->window() : nullptr) {
        const QPoint topLeft = w->mapToGlobal(QPoint(0, 0));
        move(topLeft);
        // The table is aligned by its right edge, so its width must be settled before the move.
        m_table->adjustSize();
        m_table->move(w->mapToGlobal(QPoint(w->width(), 0)).x() - m_table->frameGeometry().width(),
                      topLeft.y());
        // The paint window is a square of two thirds of the console's width, but at least 120: a
        // width of 300 gives 200, while 150 would give 100 and is raised to 120.
        const int side = std::max(120, frameGeometry().width() * 2 / 3);
        m_frame->resize(side, side);
        const QPoint bottomLeft = w->mapToGlobal(QPoint(0, w->height()));
        m_frame->move(bottomLeft.x(), bottomLeft.y() - m_frame->frameGeometry().height());
        const QPoint bottom = w->mapToGlobal(QPoint(w->width() / 2, w->height()));
        m_palette->move(bottom.x() - m_palette->width() / 2, bottom.y() - m_palette->height());
    }
    // The new state is taken from the window's real visibility and not from the box, and the
    // setter then brings the box into line. setChecked does not emit clicked, so the setters
    // cannot call themselves again.
    connect(m_showTable, &QCheckBox::clicked, this,
            [this] { setTextureTableShown(!m_table->isVisible()); });
    connect(m_showFrame, &QCheckBox::clicked, this,
            [this] { setPaintFrameShown(!m_frame->isVisible()); });
    connect(m_showPalette, &QCheckBox::clicked, this,
            [this] { setPaletteShown(!m_palette->isVisible()); });
    setTextureTableShown(lastShowTextureTable);
    setPaintFrameShown(lastShowPaintFrame);
    setPaletteShown(lastShowPalette);

    // The history stays where the tool started and is off until the tool's first step.
    if (doc) {
        // release() undoes both calls. m_historyOff starts as true to match, and addCommand uses
        // it to switch the history on once.
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
}

Na3DPaintConsoleDlg::~Na3DPaintConsoleDlg() {
    // This must come before the deletes, because release() still reads the visibility of the three
    // windows and ends the stroke of the paint window.
    release();
    delete m_frame;
    delete m_table;
    delete m_palette;
}

Na3DViewManager* Na3DPaintConsoleDlg::manager() const {
    return m_manager;
}

CTalvixDoc* Na3DPaintConsoleDlg::document() const {
    // m_manager is a QPointer and turns null when the manager is destroyed, so callers have to
    // expect a null document as well.
    return m_manager ? m_manager->document() : nullptr;
}

void Na3DPaintConsoleDlg::release() {
    // The handler doubles as the mark of a live tool: a second call, such as the one from the
    // destructor, finds it null and does nothing.
    if (!m_handler) return;
    // A tick after this point would go on painting with no command left to file.
    m_sprayTimer->stop();
    if (CTalvixDoc* doc = document()) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
    // The document has not received an open command yet, so it is still owned here. With the
    // pointers cleared, a late finishStroke has nothing to file.
    delete m_penCommand;
    m_penCommand = nullptr;
    delete m_sprayCommand;
    m_sprayCommand = nullptr;
    lastPenWidth = kernels.penWidth;
    lastPaintMode = paintMode;
    // Visibility has to be read before the windows are hidden below, otherwise each would be
    // remembered as closed.
    lastShowTextureTable = m_table->isVisible();
    lastShowPaintFrame = m_frame->isVisible();
    lastShowPalette = m_palette->isVisible();
    lastExpanded = expanded;
    m_frame->endStroke();
    m_table->hide();
    m_frame->hide();
    m_palette->hide();
    m_handler = nullptr;
}

bool Na3DPaintConsoleDlg::readControls() {
    // Takes over a number that is typed but not yet confirmed, so that value() returns it.
    m_width->interpretText();
    kernels.penWidth = Na3DPaintKernels::clampPenWidth(m_width->value());
    kernels.mixColours = m_mix->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked()) paintMode = i;
    // The colour index equals the mouse button number, so slot 1 belongs to the left button and
    // slot 0 to the right one.
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    return true;
}

void Na3DPaintConsoleDlg::showModeControls() {
    // The pen's width and blending mean nothing to the colour pick.
    m_penControls->setVisible(paintMode != 2);
}

void Na3DPaintConsoleDlg::setExpanded(bool on) {
    expanded = on;
    if (on) {
        // Texts from an earlier opening would name a pixel the mouse has since left, so the area
        // opens empty until the next move.
        textureNameText.clear();
        pixelText.clear();
        m_textureName->clear();
        m_pixel->clear();
    }
    m_information->setVisible(on);
    m_expand->setExpanded(!on);
    adjustSize();
}

void Na3DPaintConsoleDlg::setTextureTableShown(bool shown) {
    m_table->setVisible(shown);
    m_showTable->setChecked(shown);
}

void Na3DPaintConsoleDlg::setPaintFrameShown(bool shown) {
    m_frame->setVisible(shown);
    m_showFrame->setChecked(shown);
}

void Na3DPaintConsoleDlg::setPaletteShown(bool shown) {
    m_palette->setVisible(shown);
    m_showPalette->setChecked(shown);
}

void Na3DPaintConsoleDlg::showTextureInFrame(int index) {
    CTalvixDoc* doc = document();
    // The sign is tested before the cast, since a negative index would become a huge size_t.
    if (!doc || index < 0 || size_t(index) >= doc->m_textures.size()) return;
    m_frame->setTexture(doc->m_textures[size_t(index)]);
}

void Na3DPaintConsoleDlg::refreshPaintFrame() {
    m_frame->setTexture(m_frame->texture());
}

// Takes ownership of the command: it goes to the document, or is deleted when there is none.
void Na3DPaintConsoleDlg::addCommand(NaCommandBase* command) {
    CTalvixDoc* doc = document();
    if (!doc) {
        delete command;
        return;
    }
    // The history must be on before AddCommand, because the constructor left it off. Later steps
    // skip this.
    if (m_historyOff) {
        doc->SetHistoryEnabled(true);
        m_historyOff = false;
    }
    doc->AddCommand(command);
}

// A null command is allowed and ends in a delete that does nothing.
void Na3DPaintConsoleDlg::addTextureCommand(NaChangeTextureCommand* command) {
    if (command && !command->empty())
        addCommand(command);
    else
        delete command;
}

void Na3DPaintConsoleDlg::refreshTextureArea(int x0, int y0, int x1, int y1,
                                             NaOpenGLTexture* texture) {
    std::vector<Na3DPaintPicker::DrawElement> elements;
    if (m_handler) elements = m_handler->collectElementsForTexels(texture, x0, y0, x1, y1);
    // The receiving method takes the high corner first and the low corner second, the reverse of
    // the order here. Without a handler the element list is empty and the pixels are still sent.
    refreshTextureRect(x1, y1, x0, y0, texture, elements);
}

void Na3DPaintConsoleDlg::refreshTextureRect(
    int x1, int y1, int x0, int y0, NaOpenGLTexture* texture,
    const std::vector<Na3DPaintPicker::DrawElement>& elements) {
    if (!m_manager || !texture || !texture->image()) return;
    const NaBmp& image = *texture->image();
    const int w = int(image.width), h = int(image.height);
    if (w <= 0 || h <= 0) return;
    if (CTalvixDoc* doc = document()) doc->m_modified = true;
    // The bounds reduced into the image, each remainder keeping the sign of the value.
    const int xe = std::min(w - 1, x1 % w), xs = std::max(0, x0 % w);
    const int ye = std::min(h - 1, y1 % h), ys = std::max(0, y0 % h);
    // The rectangle is complete only if both ends lie in the same repeat of the image. With w =
    // 64, 70..75 becomes 6..11 and is complete, -3..5 is cut to 0..5 and is not, and 60..70 gives
    // start 60 and end 6, which leaves no rectangle at all.
    bool complete = floorDiv(x0, w) == floorDiv(x1, w) && floorDiv(y0, h) == floorDiv(y1, h);
    if (xe >= xs && ye >= ys) {
        const int cw = xe - xs + 1, ch = ye - ys + 1;
        // Rows are packed without padding, three bytes a pixel with blue first, which is why
        // getPixel fills red into out[2].
        std::vector<uint8_t> bgr(size_t(cw) * size_t(ch) * 3);
        uint8_t* out = bgr.data();
        for (int y = ys; y <= ye; ++y)
            for (int x = xs; x <= xe; ++x, out += 3)
                image.getPixel(out[2], out[1], out[0], uint32_t(x), uint32_t(y));
        if (!m_manager->updateTextureRect(texture, xs, ys, cw, ch, bgr.data())) complete = false;
    } else {
        complete = false;
    }
    // Pixels the rectangle could not carry reach the views with the whole texture.
    if (!complete) m_manager->invalidateTexture(texture);
    // The two lists run in parallel: the element at a position in indices belongs to the object at
    // the same position in objects. This redraw comes last so that it shows the new pixels.
    std::vector<NaOpenGLFrame_DrawObject*> objects;
    std::vector<int> indices;
    for (const auto& [figure, element] : elements) {
        objects.push_back(figure->getDrawObject());
        indices.push_back(element);
    }
    m_manager->drawElementsNow(objects, indices);
}

void Na3DPaintConsoleDlg::invalidateFrame(NaOpenGLTexture* texture, int x0, int y0, int x1,
                                          int y1) {
    if (!m_frame->isVisible() || m_frame->texture() != texture || !texture->image()) return;
    const int w = int(texture->image()->width), h = int(texture->image()->height);
    if (w <= 0 || h <= 0) return;
    // Pixels beyond the image wrap round: the frame then repaints all of it.
    if (floorDiv(x0, w) != floorDiv(x1, w) || floorDiv(y0, h) != floorDiv(y1, h)) {
        m_frame->invalidateTextureRect(0, 0, w - 1, h - 1);
        return;
    }
    // Both ends lie in the same repeat here, so one offset fits both. With w = 64, 70..75 is
    // shifted by 64 to 6..11, and -10..-5 by -64 to 54..59.
    const int sx = floorDiv(x0, w) * w, sy = floorDiv(y0, h) * h;
    m_frame->invalidateTextureRect(x0 - sx, y0 - sy, x1 - sx, y1 - sy);
}

// A null hit clears both fields, so the area shows nothing while the mouse is off the textured
// figures.
void Na3DPaintConsoleDlg::showInformation(const Na3DPaintPicker::Hit* hit) {
    textureNameText.clear();
    pixelText.clear();
    if (hit && hit->texture) {
        std::wstring name;
        if (m_handler && m_handler->getTextureName(hit->texture, name))
            textureNameText = QString::fromStdWString(name);
        if (const NaBmp* image = hit->texture->image())
            pixelText = QStringLiteral("(%1,%2)")
                            .arg(int(hit->u * image->width))
                            .arg(int(hit->v * image->height));
    }
    m_textureName->setText(textureNameText);
    m_pixel->setText(pixelText);
}

bool Na3DPaintConsoleDlg::pickColour(const QPoint& point, Na3DView* view, int button) {
    Na3DPaintPicker::Hit hit;
    if (!m_handler || !m_handler->pickTexel(view, point, hit) || !hit.texture->image())
        return false;
    const NaBmp& image = *hit.texture->image();
    if (image.width == 0 || image.height == 0) return false;
    // The wrapped coordinate is scaled to a pixel: u = -0.25 on a width of 64 gives 0.75 and pixel
    // 48. The minimum catches a tiny negative u, which reduce can round up to exactly 1.
    const uint32_t x = std::min(image.width - 1, uint32_t(reduce(hit.u) * image.width));
    const uint32_t y = std::min(image.height - 1, uint32_t(reduce(hit.v) * image.height));
    uint8_t r, g, b;
    image.getPixel(r, g, b, x, y);
    // Packs the colour as 0x00BBGGRR: red 0x10, green 0x20 and blue 0x30 give 0x302010. The button
    // chooses the palette slot that receives it.
    m_palette->setColor(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16, button);
    return true;
}

void Na3DPaintConsoleDlg::onButtonDown(const QPoint& point, Na3DView* view, int button) {
    // A second button pressed during a stroke is ignored, so one stroke keeps its button and its
    // command.
    if (!m_idle || !m_handler || !readControls()) return;
    m_idle = false;
    m_strokeButton = button;
    Na3DPaintPicker::Hit hit;
    const bool found = paintMode != 2 && m_handler->pickTexel(view, point, hit);
    // Null records a press beside the textures. The stroke is still open, and the first move that
    // hits one gives it a starting point.
    m_strokeTexture = found ? hit.texture : nullptr;
    m_strokeU = hit.u;
    m_strokeV = hit.v;
    switch (paintMode) {
        case 0:
            m_penCommand = new NaChangeTextureCommand(m_manager);
            kernels.dabCounter = -1;
            break;
        case 1:
            // The set keeps a texture from being added twice to the command, however often the
            // spray returns to it.
            m_sprayTextures.clear();
            m_sprayCommand = new NaChangeTextureAllCommand(m_manager);
            if (found) {
                m_sprayCommand->addTexture(hit.texture);
                m_sprayTextures.insert(hit.texture);
            }
            m_sprayTimer->start();
            break;
        default:
            pickColour(point, view, button);
            break;
    }
    if (view) view->updateCursor();
    if (m_manager) m_manager->captureMouse(view);
}

void Na3DPaintConsoleDlg::paintTo(double u, double v, NaOpenGLTexture* texture) {
    // The release of the button gets here without readControls, so the colours are fetched again.
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    // Paints from the last hit to the new one and hands the kernel the pen command of the stroke.
    // The caller moves the last hit forward afterwards.
    const Na3DPaintKernels::Rect r =
        kernels.paintSegment(m_strokeU, m_strokeV, u, v, texture, m_strokeButton, m_penCommand);
    // An inverted rectangle means that no pixel was touched.
    if (r.x1 < r.x0) return;
    refreshTextureArea(r.x0, r.y0, r.x1, r.y1, texture);
    invalidateFrame(texture, r.x0, r.y0, r.x1, r.y1);
}

void Na3DPaintConsoleDlg::onMouseMove(const QPoint& point, Na3DView* view) {
    // While no stroke is open, moves matter only to the information area, so the pick is skipped
    // when that is closed.
    if (!m_handler || (m_idle && !expanded) || !readControls()) return;
    Na3DPaintPicker::Hit hit;
    bool picked = false, found = false;
    if (expanded) {
        found = m_handler->pickTexel(view, point, hit);
        picked = true;
        showInformation(found ? &hit : nullptr);
    }
    if (m_idle) return;
    // The pick made for the information area is reused, so one move searches the scene only once.
    if (paintMode != 2 && !picked) found = m_handler->pickTexel(view, point, hit);
    switch (paintMode) {
        case 0:
            if (!found) {
                // Leaving the texture breaks the line: the next hit only sets a new start and is
                // not joined to the old one.
                m_strokeTexture = nullptr;
                return;
            }
            if (m_strokeTexture == hit.texture && paintable(m_strokeU, m_strokeV, hit.u, hit.v))
                paintTo(hit.u, hit.v, hit.texture);
            // The start moves on even when the step was not painted. After a refused step from
            // 0.95 to 1.05, the next one from 1.05 to 1.10 paints again.
            m_strokeTexture = hit.texture;
            m_strokeU = hit.u;
            m_strokeV = hit.v;
            break;
        case 1:
            if (!found) {
                // The timer keeps running, but sprayTick does nothing without a texture, so the
                // spray pauses until the mouse hits one again.
                m_strokeTexture = nullptr;
                return;
            }
            m_strokeTexture = hit.texture;
            m_strokeU = hit.u;
            m_strokeV = hit.v;
            // A texture the spray newly reaches joins the command here, before the next tick can
            // put dots on it.
            if (m_sprayCommand && !m_sprayTextures.count(hit.texture)) {
                m_sprayCommand->addTexture(hit.texture);
                m_sprayTextures.insert(hit.texture);
            }
            break;
        default:
            pickColour(point, view, m_strokeButton);
            break;
    }
}

void Na3DPaintConsoleDlg::finishStroke(bool finalSegment, const QPoint& point, Na3DView* view) {
    m_idle = true;
    switch (paintMode) {
        case 0: {
            if (finalSegment && m_handler) {
                Na3DPaintPicker::Hit hit;
                // A click without a move paints one dab at the release.
                if (m_handler->pickTexel(view, point, hit) && hit.texture == m_strokeTexture &&
                    paintable(m_strokeU, m_strokeV, hit.u, hit.v))
                    paintTo(hit.u, hit.v, hit.texture);
            }
            NaChangeTextureCommand* c = m_penCommand;
            // The member is cleared as ownership passes on; otherwise release() would delete a
            // command the document already holds.
            m_penCommand = nullptr;
            addTextureCommand(c);
            break;
        }
        case 1: {
            m_sprayTimer->stop();
            NaChangeTextureAllCommand* c = m_sprayCommand;
            m_sprayCommand = nullptr;
            // A spray that never hit a texture leaves no step behind.
            if (c && !m_sprayTextures.empty())
                addCommand(c);
            else
                delete c;
            m_sprayTextures.clear();
            break;
        }
        default:
            break;
    }
}

void Na3DPaintConsoleDlg::onButtonUp(const QPoint& point, Na3DView* view, int) {
    if (m_idle) return;
    finishStroke(true, point, view);
    // The stroke is closed before the capture is given up, so an onCaptureLost call that this
    // brings about finds m_idle set and returns.
    if (m_manager) m_manager->releaseMouseCapture();
}

void Na3DPaintConsoleDlg::onCaptureLost() {
    if (m_idle) return;
    // With no position or view there is no last segment to paint, but what was painted so far is
    // still filed as a step.
    finishStroke(false, QPoint(), nullptr);
}

// Runs at each timer tick while the spray is open, so dots gather under a resting mouse too. Moves
// only shift the spot.
void Na3DPaintConsoleDlg::sprayTick() {
    if (m_idle || paintMode != 1 || !m_strokeTexture || !m_strokeTexture->image()) return;
    const NaBmp& image = *m_strokeTexture->image();
    if (image.width == 0 || image.height == 0) return;
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    const int w = int(image.width), h = int(image.height);
    const int x = int(w * m_strokeU), y = int(h * m_strokeV);
    kernels.sprayAt(x, y, m_strokeTexture, m_strokeButton);
    // The area reaches one pixel beyond half the pen width on each side. With width 10 and x = 128
    // it covers 122..134. It may run past the image, which both refresh calls wrap.
    const int s = kernels.penWidth / 2;
    refreshTextureArea(x - s - 1, y - s - 1, x + s + 1, y + s + 1, m_strokeTexture);
    const int half = kernels.penWidth / 2 + 1;
    invalidateFrame(m_strokeTexture, x - half, y - half, x + half, y + half);
}

bool Na3DPaintConsoleDlg::event(QEvent* event) {
    // Shortcuts of the main window go first, so a key that matches one does not reach the dialog's
    // own handling.
    if (naRelayToMainShortcuts(event)) return true;
    return QDialog::event(event);
}

void Na3DPaintConsoleDlg::accept() {
    // Enter ends the tool as Escape and the close box do.
    reject();
}

void Na3DPaintConsoleDlg::reject() {
    // Ending the tool may lead back here through a close of the dialog; the flag lets endTool run
    // only once.
    if (m_ending) return;
    m_ending = true;
    if (m_manager) m_manager->endTool();
}

void Na3DPaintConsoleDlg::closeEvent(QCloseEvent* event) {
    // The dialog does not close by itself. The event is refused and the manager ends the tool
    // instead.
    event->ignore();
    reject();
}
