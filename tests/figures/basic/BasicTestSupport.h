#pragma once

// Shared pieces of the basic figure tests: a document with a few coloured materials, a frame
// looking straight down Z for pixel checks, and a way to answer the modal dialogs a call opens.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaCommandComposite.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/NaBmp.h"
#include "support/NaFramePixels.h"
#include "view/NaOpenGLFrame.h"

// A document with a red, a green and a blue material after the default one.
struct BasicDoc {
    BasicDoc() {
        red = doc.GetMaterialByColor(0x0000FF, true, false);
        green = doc.GetMaterialByColor(0x00FF00, true, false);
        blue = doc.GetMaterialByColor(0xFF0000, true, false);
    }
    template <class F>
    F* add(F* figure) {
        doc.m_figures.push_back(figure);
        return figure;
    }
    CTalvixDoc doc;
    Na3DViewMaterial* red;
    Na3DViewMaterial* green;
    Na3DViewMaterial* blue;
};

// A frame of size x size pixels looking down Z at the square |x|, |y| <= half (X right, Y up).
// Null when the frame cannot start.
inline std::unique_ptr<NaOpenGLFrame> topDownFrame(double half, int size = 200) {
    auto f = std::make_unique<NaOpenGLFrame>();
    if (!f->init(false)) return nullptr;
    NaFramePixels::aimTopDown(*f, half, size);
    return f;
}

// Draws the objects (every element) and reads the image back.
inline bool renderObjects(NaOpenGLFrame& f, const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                          NaBmp& out) {
    f.clearFigureObjects();
    f.addFigureObjects(objects);
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (size_t o = 0; o < objects.size(); ++o)
        for (int e = 0; e < objects[o]->getElementCount(); ++e)
            entries.emplace_back(static_cast<int>(o), e);
    f.setFigureEntries(entries);
    return f.renderToBitmap(&out);
}

using NaFramePixels::pixelAt;

inline bool colorNear(uint32_t a, uint32_t b, int tol = 6) {
    return NaFramePixels::colorNear(a, b, tol);
}

// Whether a pixel near the world point (within `radius` pixels) has the colour.
inline bool colourNear(const NaBmp& bmp, const NaOpenGLFrame& f, const Na3DPoint& p,
                       uint32_t colour, int radius = 2) {
    double x, y;
    f.worldToScreen(x, y, p);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = static_cast<int>(x) + dx, py = static_cast<int>(y) + dy;
            if (px < 0 || py < 0 || px >= static_cast<int>(bmp.width) ||
                py >= static_cast<int>(bmp.height))
                continue;
            if (colorNear(pixelAt(bmp, px, py), colour)) return true;
        }
    return false;
}

// What the frame writes for a packed colour with lighting off (each byte times 255/256).
inline uint32_t drawnColour(uint32_t packed) {
    return NaFramePixels::drawn(packed);
}

// Runs `fill` on the next modal dialog that opens (during the call that opens it).
inline void answerNextDialog(std::function<void(QDialog*)> fill) {
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fill, started] {
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fill(dlg);
        } else if (started->elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no dialog opened";
        }
    });
    timer->start();
}

// Collects the message boxes shown while it lives (answered with OK).
struct MessageCatcher {
    MessageCatcher() {
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            texts.push_back(r.text);
            return QMessageBox::Ok;
        });
    }
    ~MessageCatcher() { naSetMessageBoxHook(old); }
    QStringList texts;
    NaMessageBoxHook old;
};
