#include "materials/paint/Na3DPaintConsoleDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "materials/paint/Na3DPaintHandler.h"
#include "materials/paint/Na3DPaintPaletteDlg.h"
#include "materials/texture/NaTextureCommands.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLTexture.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

double reduce(double t) {
    double f = std::fmod(t, 1.0);
    return f < 0 ? f + 1 : f;
}

// A pen step paints only within 0.7 of the last hit and not across a texture edge.
bool paintable(double u0, double v0, double u1, double v1) {
    if (std::fabs(u1 - u0) >= 0.7 || std::fabs(v1 - v0) >= 0.7) return false;
    auto crosses = [](double a, double b, double edge) {
        return (a > edge && b < edge) || (a < edge && b > edge);
    };
    return !(crosses(u0, u1, 1) || crosses(u0, u1, 0) || crosses(v0, v1, 1) || crosses(v0, v1, 0));
}

}  // namespace

int Na3DPaintConsoleDlg::lastPenWidth = 10;
int Na3DPaintConsoleDlg::lastPaintMode = 0;
bool Na3DPaintConsoleDlg::lastShowPalette = true;

Na3DPaintConsoleDlg::Na3DPaintConsoleDlg(Na3DPaintHandler* handler, Na3DViewManager* manager,
                                         QWidget* parent)
    : QDialog(parent), m_handler(handler), m_manager(manager) {
    setObjectName(QStringLiteral("Na3DPaintConsoleDlg"));
    setWindowTitle(QStringLiteral("三次元ペイント"));
    setWindowFlag(Qt::Tool, true);
    paintMode = lastPaintMode;
    kernels.penWidth = lastPenWidth;
    auto* row = new QHBoxLayout(this);
    const char* modeTexts[3] = {"ペン", "スプレー", "スポイト"};
    const char* tips[3] = {"ペン", "スプレー", "色の選択"};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(QString::fromUtf8(modeTexts[i]), this);
        m_modes[i]->setToolTip(QString::fromUtf8(tips[i]));
        row->addWidget(m_modes[i]);
        connect(m_modes[i], &QRadioButton::clicked, this, [this] {
            readControls();
            if (m_manager) m_manager->updatePrompt();
        });
    }
    m_modes[std::clamp(paintMode, 0, 2)]->setChecked(true);
    row->addWidget(new QLabel(QStringLiteral("太さ："), this));
    m_width = new QSpinBox(this);
    m_width->setObjectName(QStringLiteral("penWidth"));
    m_width->setRange(1, Na3DPaintKernels::kMaxPenWidth);
    m_width->setValue(kernels.penWidth);
    row->addWidget(m_width);
    m_mix = new QCheckBox(QStringLiteral("混合"), this);
    row->addWidget(m_mix);
    m_showPalette = new QCheckBox(QStringLiteral("パレット表示"), this);
    row->addWidget(m_showPalette);
    connect(m_showPalette, &QCheckBox::clicked, this,
            [this] { setPaletteShown(!m_palette->isVisible()); });

    m_sprayTimer = new QTimer(this);
    m_sprayTimer->setInterval(50);
    connect(m_sprayTimer, &QTimer::timeout, this, &Na3DPaintConsoleDlg::sprayTick);

    m_palette = new Na3DPaintPaletteDlg(this);
    if (QWidget* w = manager ? manager->window() : nullptr) {
        move(w->mapToGlobal(QPoint(0, 0)));
        adjustSize();
        const QPoint bottom = w->mapToGlobal(QPoint(w->width() / 2, w->height()));
        m_palette->move(bottom.x() - m_palette->width() / 2, bottom.y() - m_palette->height());
    }
    setPaletteShown(lastShowPalette);

    // The history stays where the tool started and is off until the tool's first step.
    if (CTalvixDoc* doc = manager ? manager->document() : nullptr) {
        doc->SetHistoryLock(true);
        doc->SetHistoryEnabled(false);
    }
}

Na3DPaintConsoleDlg::~Na3DPaintConsoleDlg() {
    release();
    delete m_palette;
}

void Na3DPaintConsoleDlg::release() {
    if (!m_handler) return;
    m_sprayTimer->stop();
    if (CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) {
        doc->SetHistoryLock(false);
        doc->SetHistoryEnabled(true);
    }
    delete m_penCommand;
    m_penCommand = nullptr;
    delete m_sprayCommand;
    m_sprayCommand = nullptr;
    lastPenWidth = kernels.penWidth;
    lastPaintMode = paintMode;
    lastShowPalette = m_palette && m_palette->isVisible();
    m_palette->hide();
    m_handler = nullptr;
}

bool Na3DPaintConsoleDlg::readControls() {
    m_width->interpretText();
    kernels.penWidth = Na3DPaintKernels::clampPenWidth(m_width->value());
    kernels.mixColours = m_mix->isChecked();
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked()) paintMode = i;
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    return true;
}

void Na3DPaintConsoleDlg::setPaletteShown(bool shown) {
    m_palette->setVisible(shown);
    m_showPalette->setChecked(shown);
}

void Na3DPaintConsoleDlg::addCommand(NaCommandBase* command) {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (!doc) {
        delete command;
        return;
    }
    if (m_historyOff) {
        doc->SetHistoryEnabled(true);
        m_historyOff = false;
    }
    doc->AddCommand(command);
}

void Na3DPaintConsoleDlg::refreshViews(NaOpenGLTexture* texture) {
    if (!m_manager) return;
    m_manager->invalidateTexture(texture);
    m_manager->redrawViews(0);
}

bool Na3DPaintConsoleDlg::pickColour(const QPoint& point, Na3DView* view, int button) {
    Na3DPaintPicker::Hit hit;
    if (!m_handler || !m_handler->pickTexel(view, point, hit) || !hit.texture->image())
        return false;
    const NaBmp& image = *hit.texture->image();
    const uint32_t x = std::min(image.width - 1, uint32_t(reduce(hit.u) * image.width));
    const uint32_t y = std::min(image.height - 1, uint32_t(reduce(hit.v) * image.height));
    uint8_t r, g, b;
    image.getPixel(r, g, b, x, y);
    m_palette->setColor(uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16, button);
    return true;
}

void Na3DPaintConsoleDlg::onButtonDown(const QPoint& point, Na3DView* view, int button) {
    if (!m_idle || !m_handler || !readControls()) return;
    m_idle = false;
    m_strokeButton = button;
    Na3DPaintPicker::Hit hit;
    const bool found = m_handler->pickTexel(view, point, hit);
    m_strokeTexture = found ? hit.texture : nullptr;
    m_strokeU = hit.u;
    m_strokeV = hit.v;
    switch (paintMode) {
        case 0:
            m_penCommand = new NaChangeTextureCommand(m_manager);
            kernels.dabCounter = -1;
            break;
        case 1:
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
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    kernels.paintSegment(m_strokeU, m_strokeV, u, v, texture, m_strokeButton, m_penCommand);
    refreshViews(texture);
}

void Na3DPaintConsoleDlg::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_idle || !m_handler || !readControls()) return;
    Na3DPaintPicker::Hit hit;
    const bool found = m_handler->pickTexel(view, point, hit);
    switch (paintMode) {
        case 0:
            if (!found) {
                m_strokeTexture = nullptr;
                return;
            }
            if (m_strokeTexture == hit.texture && paintable(m_strokeU, m_strokeV, hit.u, hit.v))
                paintTo(hit.u, hit.v, hit.texture);
            m_strokeTexture = hit.texture;
            m_strokeU = hit.u;
            m_strokeV = hit.v;
            break;
        case 1:
            if (!found) {
                m_strokeTexture = nullptr;
                return;
            }
            m_strokeTexture = hit.texture;
            m_strokeU = hit.u;
            m_strokeV = hit.v;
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
            m_penCommand = nullptr;
            if (c && !c->empty())
                addCommand(c);
            else
                delete c;
            break;
        }
        case 1: {
            m_sprayTimer->stop();
            NaChangeTextureAllCommand* c = m_sprayCommand;
            m_sprayCommand = nullptr;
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
}

void Na3DPaintConsoleDlg::onCaptureLost() {
    if (m_idle) return;
    finishStroke(false, QPoint(), nullptr);
}

void Na3DPaintConsoleDlg::sprayTick() {
    if (m_idle || paintMode != 1 || !m_strokeTexture || !m_strokeTexture->image()) return;
    const NaBmp& image = *m_strokeTexture->image();
    kernels.colours[0] = m_palette->getColor(0);
    kernels.colours[1] = m_palette->getColor(1);
    kernels.sprayAt(int(image.width * m_strokeU), int(image.height * m_strokeV), m_strokeTexture,
                    m_strokeButton);
    refreshViews(m_strokeTexture);
}

void Na3DPaintConsoleDlg::reject() {
    if (m_ending) return;
    m_ending = true;
    if (m_manager) m_manager->endTool();
}

void Na3DPaintConsoleDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    reject();
}
