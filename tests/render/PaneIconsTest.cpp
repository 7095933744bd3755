// The buttons of the panes and windows a user opens from the 表示 and アニメーション menus show
// drawings of the main frame's family: the group/joint pane's eight buttons, the key-frame
// window's ten, the mini 3D view's tool bar and the render window's tool bar. Every image has
// ink, no two buttons of one bar look alike, and a sheet of them all is kept as an artifact.
#include <gtest/gtest.h>

#include <QAction>
#include <QPainter>
#include <QToolBar>
#include <QToolButton>

#include "animation/ui/NaFullAnimationDlg.h"
#include "app/CMainFrame.h"
#include "app/NaFramePane.h"
#include "figures/NaAppSession.h"
#include "navigation/mini/NaCameraFrame.h"
#include "render/ui/NaRenderWnd.h"

namespace {

struct Bar {
    QString name;
    std::vector<QIcon> icons;
};

int inkOf(const QImage& img) {
    int ink = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) ink += qAlpha(img.pixel(x, y)) > 0;
    return ink;
}

void expectDrawn(const Bar& bar) {
    ASSERT_FALSE(bar.icons.empty()) << bar.name.toStdString();
    std::vector<QImage> images;
    for (size_t i = 0; i < bar.icons.size(); ++i) {
        const QImage img = bar.icons[i].pixmap(24, 24).toImage().convertToFormat(
            QImage::Format_ARGB32);
        EXPECT_GT(inkOf(img), 30) << bar.name.toStdString() << " button " << i;
        for (size_t j = 0; j < images.size(); ++j)
            EXPECT_NE(img, images[j]) << bar.name.toStdString() << " buttons " << j << ", " << i;
        images.push_back(img);
    }
}

}  // namespace

TEST(PaneIcons, PaneAndWindowButtonsAreDrawings) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    for (const QString& item : {QStringLiteral("グループ/関節一覧..."), QStringLiteral("ミニ3D画面..."),
                                QStringLiteral("レンダリングウインドウ...")})
        ASSERT_TRUE(s.clickMenu({QStringLiteral("表示"), item})) << item.toStdString();
    ASSERT_TRUE(s.clickMenu({QStringLiteral("アニメーション"), QStringLiteral("設定/実行...")}));
    NaAppSession::settle(200);
    std::vector<Bar> bars;

    Bar group{QStringLiteral("group pane"), {}};
    for (int id : {1773, 1218, 1554, 1345, 1346, 1561, 1562, 1221}) {
        QToolButton* b = nullptr;
        for (QToolButton* t : s.frame()->findChildren<QToolButton*>(QString::number(id)))
            if (t->isVisible()) b = t;
        ASSERT_NE(b, nullptr) << id;
        group.icons.push_back(b->icon());
    }
    bars.push_back(group);

    auto* keys = s.frame()->findChild<NaFullAnimationDlg*>();
    ASSERT_NE(keys, nullptr);
    Bar keyFrames{QStringLiteral("key-frame window"), {}};
    for (int id : {1872, 1858, 1873, 1860, 1863, 1884, 1870, 1867, 1868, 1871})
        keyFrames.icons.push_back(keys->button(id)->icon());
    bars.push_back(keyFrames);

    auto* mini = s.frame()->findChild<NaCameraFrame*>();
    ASSERT_NE(mini, nullptr);
    Bar miniBar{QStringLiteral("mini view"), {}};
    for (unsigned id : {33188u, 33189u, 33190u, 33191u, 33195u, 33192u, 33193u, 33194u})
        miniBar.icons.push_back(mini->action(id)->icon());
    bars.push_back(miniBar);

    NaRenderWnd* render = NaRenderWnd::instance();
    ASSERT_NE(render, nullptr);
    Bar renderBar{QStringLiteral("render window"), {}};
    for (QToolBar* tb : render->findChildren<QToolBar*>())
        for (QAction* a : tb->actions())
            if (!a->isSeparator()) {
                renderBar.icons.push_back(a->icon());
                // Shown as an image: the text stays as the tool tip.
                auto* w = qobject_cast<QToolButton*>(tb->widgetForAction(a));
                ASSERT_NE(w, nullptr);
                EXPECT_EQ(w->toolButtonStyle(), Qt::ToolButtonIconOnly) << a->text().toStdString();
            }
    EXPECT_EQ(renderBar.icons.size(), 4u);
    bars.push_back(renderBar);

    QImage sheet(12 * 28, int(bars.size()) * 28, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (size_t r = 0; r < bars.size(); ++r) {
        expectDrawn(bars[r]);
        for (size_t c = 0; c < bars[r].icons.size(); ++c)
            p.drawPixmap(int(c) * 28 + 2, int(r) * 28 + 2, bars[r].icons[c].pixmap(24, 24));
    }
    p.end();
    NaAppSession::saveArtifact(sheet.scaled(sheet.size() * 3), QStringLiteral("pane_icons.png"));
}
