// A mesh and a copy of it turned by a hair, united and intersected through the menus of the
// running application: what a modeller meets every day when a copy is nudged, and what the
// Boolean once refused as a failed intersection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <cmath>
#include <memory>

#include "commands/ui/NaBooleanOpDlg.h"
#include "document/NaAddCommand.h"
#include "figures/NaAppSession.h"
#include "figures/mesh/MeshTestUtil.h"
#include "support/NaSessionSteps.h"

using namespace mesh_test;

namespace {

// Latitude-longitude sphere about the origin, outward, with lat - 1 rings of lon vertices.
Tris sphereTris(double r, int lat, int lon, double turn) {
    auto at = [&](int i, int j) {
        if (i == 0) return Na3DPoint(0, 0, r);
        if (i == lat) return Na3DPoint(0, 0, -r);
        const double th = M_PI * i / lat, ph = 2 * M_PI * (j % lon) / lon + turn;
        return Na3DPoint(r * std::sin(th) * std::cos(ph), r * std::sin(th) * std::sin(ph),
                         r * std::cos(th));
    };
    Tris tris;
    for (int i = 0; i < lat; ++i)
        for (int j = 0; j < lon; ++j) {
            const Na3DPoint a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            if (i != 0) tris.emplace_back(a, b, e);
            if (i != lat - 1) tris.emplace_back(e, b, d);
        }
    return tris;
}

void addMesh(CTalvixDoc& doc, const Tris& tris) {
    NaSessionSteps::addAsStep(doc, meshOf(tris).release());
}

}  // namespace

TEST(BooleanSession, CopyTurnedByAHairIsUnitedAndIntersectedClosed) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    CTalvixDoc& doc = session.document();
    addMesh(doc, sphereTris(20, 12, 16, 0));
    addMesh(doc, sphereTris(20, 12, 16, 1e-4));
    const double volume = volumeOf(*static_cast<Na3DViewTPolyMesh*>(doc.m_figures[0])->getSolid());
    doc.RedrawViews();

    struct Case {
        int choice;
        const wchar_t* step;
    } cases[] = {{1, L"三角形メッシュの和演算"}, {2, L"三角形メッシュの積演算"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const int start = doc.GetHistoryPosition();
        ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
        NaAppSession::onNextDialog([&c](QDialog* d) {
            auto* dlg = qobject_cast<NaBooleanOpDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            QRadioButton* button = dlg->choiceButton(c.choice);
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
            EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
        });
        ASSERT_TRUE(session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュ"),
                                       QStringLiteral("ブーリアン演算...")}));
        NaAppSession::settle(100);
        EXPECT_TRUE(session.messages.isEmpty()) << session.messages.join("|").toStdString();
        std::wstring step;
        doc.m_history[static_cast<size_t>(doc.m_historyIndex)]->getName(step);
        EXPECT_EQ(step, c.step);

        // The pieces, merged through the menu, are one closed mesh of the sphere's volume (the
        // turned copy differs from it by far less than the tolerance used here).
        ASSERT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("すべて選択")}));
        ASSERT_TRUE(
            session.clickMenu({QStringLiteral("図形編集"), QStringLiteral("三角形メッシュ作成")}));
        ASSERT_EQ(doc.m_figures.size(), 1u);
        auto* merged = dynamic_cast<Na3DViewTPolyMesh*>(doc.m_figures[0]);
        ASSERT_NE(merged, nullptr);
        EXPECT_TRUE(merged->getSolid()->isClosed());
        EXPECT_EQ(merged->getSolid()->checkConsistency(true), "");
        EXPECT_NEAR(volumeOf(*merged->getSolid()), volume, 2e-3 * volume);

        // Back to the two spheres for the next operation, step by step with Ctrl+Z.
        // Without a window manager the frame gets the keyboard back only when made active.
        for (int i = 0; i < 8 && doc.GetHistoryPosition() > start; ++i) {
            session.frame()->activateWindow();
            QApplication::setActiveWindow(session.frame());
            NaAppSession::settle();
            QWidget* w = QApplication::focusWidget();
            if (!w || w->window() != session.frame()) w = session.frame();
            QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
            NaAppSession::settle(50);
        }
        ASSERT_EQ(doc.m_figures.size(), 2u);
    }
}
