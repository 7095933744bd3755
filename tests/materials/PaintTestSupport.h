#pragma once

// What the application tests of textures and 3D paint share: finding the tool's windows,
// comparing texture bytes and view pixels, and where a world point shows in a view.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTreeWidget>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "figures/NaAppSession.h"
#include "foundation/NaBmp.h"
#include "materials/ui/NaSelectTextureDlg.h"
#include "materials/ui/NaSetTextureDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

namespace paint_test {

// The visible top-level window of a class (the tool's console, paint window, dialogs).
template <class T>
T* visibleTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

inline std::vector<uint8_t> bytesOf(const NaBmp& image) {
    return std::vector<uint8_t>(image.pixels, image.pixels + size_t(image.rowBytes) * image.height);
}

inline QPoint onScreen(Na3DView* v, const Na3DPoint& p) {
    double x, y;
    v->frame->worldToScreen(x, y, p);
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

inline int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Chooses texture `row` for the running placement tool through its 選択... button and the
// texture list it opens, as a user clicks the row and OK.
inline bool chooseTexture(NaSetTextureDlg* placement, int row) {
    NaAppSession::onNextDialog([row](QDialog* d) {
        auto* list = qobject_cast<NaSelectTextureDlg*>(d);
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem* item = list->list()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->list()->visualItemRect(item).center());
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
    });
    return NaAppSession::clickButton(placement, "選択...");
}

}  // namespace paint_test
