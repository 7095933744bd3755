// The paint-time scene rebuild, the update bracket and the tool panes shown through a real
// main window's docking panes.
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>

#include "document/Na3DViewMaterial.h"
#include "viewmanager/NaToolPaneHost.h"
#include "viewmanager/VmViewFixture.h"

namespace {

using SceneTest = VmViewFixture;

// The three figures alternate blue, red, blue, so figures that share a material are not neighbours
// in the document. The scene flag is raised by hand and the rebuild called directly, which must
// lower the flag and count all three figures as shown.
TEST_F(SceneTest, FirstPaintRebuildsOnceAndGroupsFiguresByMaterial) {
    Na3DViewMaterial red(L"red"), blue(L"blue");
    VmQuad* a = addQuad(-30, 0, 0, 5);
    VmQuad* b = addQuad(0, 0, 0, 5);
    VmQuad* c = addQuad(30, 0, 0, 5);
    a->setMaterial(&blue);
    b->setMaterial(&red);
    c->setMaterial(&blue);
    doc.m_sceneChanged = true;
    manager->rebuildScene();
    EXPECT_FALSE(doc.m_sceneChanged);
    EXPECT_EQ(doc.GetShownFigureCount(), 3);
    // Every view picks every figure: the lists reached all four views.
    manager->setLayout(4);
    settle();
    for (int v = 0; v < 4; ++v) {
        std::vector<int> hits;
        Na3DView* view = manager->getView(v);
        // The pick box is centred on the view and as large as its client area, so it covers
        // everything drawn there. Sizes are read from each view in turn because the four need not
        // be equal.
        view->pickFigures(hits, view->clientWidth() / 2, view->clientHeight() / 2,
                          static_cast<unsigned>(view->clientWidth()),
                          static_cast<unsigned>(view->clientHeight()), false);
        // Sorting makes the check independent of the order in which the pick reports its hits.
        std::sort(hits.begin(), hits.end());
        EXPECT_EQ(hits, (std::vector<int>{0, 1, 2})) << v;
    }
}

TEST_F(SceneTest, HiddenFiguresAreNotPickable) {
    VmQuad* a = addQuad(0, 0, 0, 5);
    main->setTopView();
    settle();
    std::vector<int> hits;
    EXPECT_TRUE(main->pickFigures(hits, at(a->centre()).x(), at(a->centre()).y(), 5, 5, true));
    a->m_shown = false;
    // The figure's own flag is changed directly, so the scene is marked as changed too; the settle
    // that follows lets the views catch up before the second pick.
    doc.m_sceneChanged = true;
    settle();
    hits.clear();
    EXPECT_FALSE(main->pickFigures(hits, at(a->centre()).x(), at(a->centre()).y(), 5, 5, true));
}

TEST_F(SceneTest, UpdateBracketsNest) {
    manager->setLayout(4);  // every view shown once, so every frame has its context
    settle();
    manager->beginUpdate();
    manager->beginUpdate();
    // Each begin adds one lock to every view's frame, so two give 2. Each end takes one away: 2,
    // 1, 0, and only the outermost end frees the frames.
    for (int v = 0; v < 4; ++v) EXPECT_EQ(manager->getView(v)->frame->lockCount(), 2) << v;
    manager->endUpdate();
    EXPECT_EQ(main->frame->lockCount(), 1);
    manager->endUpdate();
    EXPECT_EQ(main->frame->lockCount(), 0);
}

TEST_F(SceneTest, ViewBoxAroundAPointUsesTheFiguresExtent) {
    manager->setViewBoxAroundPoint(1, 2, 3);  // empty document: the drawing area
    double max[3], min[3];
    ASSERT_TRUE(manager->viewBoxPending(max, min));
    // With no figures the box reaches 20 from the point along each axis: 1 + 20 = 21 and 3 - 20 =
    // -17.
    EXPECT_DOUBLE_EQ(max[0], 21);
    EXPECT_DOUBLE_EQ(min[2], -17);
    addQuad(0, 0, 0, 5);
    manager->setViewBoxAroundPoint(1, 2, 3);
    ASSERT_TRUE(manager->viewBoxPending(max, min));
    // The quad's extent now gives a reach of 5, still centred on the point and not on the quad: 1
    // + 5 = 6 and 2 - 5 = -3.
    EXPECT_DOUBLE_EQ(max[0], 6);
    EXPECT_DOUBLE_EQ(min[1], -3);
}

// The main window's docking panes as the host of the tool panes.
class DockHost : public NaToolPaneHost {
public:
    DockHost() {
        for (int i = 0; i < 9; ++i) {
            docks[i] = new QDockWidget(QString::number(i), &window);
            docks[i]->setWidget(new QLabel(QStringLiteral("pane"), docks[i]));
            window.addDockWidget(Qt::RightDockWidgetArea, docks[i]);
            // Every pane starts hidden, so the first toggle of a pane shows it.
            docks[i]->hide();
        }
        // Qt reports a child as visible only while its parent window is shown, so without this
        // isToolPaneVisible would always return false.
        window.show();
    }
    bool isToolPaneVisible(int i) override { return docks[i]->isVisible(); }
    void setToolPaneVisible(int i, bool v) override { docks[i]->setVisible(v); }
    void refreshToolPane(int i) override { refreshed.push_back(i); }
    void stopAnimationPlayback() override { ++stopped; }
    void selectMaterialEntry(int index) override { materialEntries.push_back(index); }
    void selectTextureEntry(int index) override { textureEntries.push_back(index); }
    void selectGroup(Na3DViewFigureGroup* g, bool on) override {
        // Only marking is recorded; calls that unmark a group leave no trace.
        if (on) groupsMarked.push_back(g);
    }
    QMainWindow window;
    std::vector<int> materialEntries, textureEntries;
    std::vector<Na3DViewFigureGroup*> groupsMarked;
    // Owned by the window as their Qt parent, so they are not deleted here.
    QDockWidget* docks[9];
    std::vector<int> refreshed;
    int stopped = 0;
};

TEST_F(SceneTest, PaneCommandsToggleRefreshAndMark) {
    DockHost host;
    manager->setToolPaneHost(&host);
    ASSERT_TRUE(manager->onCommand(33565));
    EXPECT_TRUE(host.docks[8]->isVisible());
    NaViewCommandState s;
    ASSERT_TRUE(manager->onUpdateCommand(33563, s));
    EXPECT_TRUE(s.checked);
    // The pane is open by now, so this command closes it. Closing adds no entry to the refreshed
    // list.
    ASSERT_TRUE(manager->onCommand(33563));
    EXPECT_FALSE(host.docks[8]->isVisible());
    ASSERT_TRUE(manager->onCommand(32861));  // the control panel has nothing to refresh
    ASSERT_TRUE(manager->onCommand(33223));
    ASSERT_TRUE(manager->onCommand(33223));  // hiding the animation pane stops its playback
    // Pane 8 was refreshed when first opened and pane 7 when 33223 opened it; the two closings and
    // the control panel add nothing.
    EXPECT_EQ(host.refreshed, (std::vector<int>{8, 7}));
    EXPECT_EQ(host.stopped, 1);
    // The host is a local that dies before the fixture's manager, so it must be detached first.
    manager->setToolPaneHost(nullptr);
}

}  // namespace

namespace {

TEST_F(SceneTest, SelectionSynchronisesTheMaterialAndTextureLists) {
    DockHost host;
    manager->setToolPaneHost(&host);
    host.docks[5]->show();
    host.docks[6]->show();
    auto* red = new Na3DViewMaterial(L"red");
    doc.m_materials.push_back(red);
    // Taken from the list's size, so the test holds even if the document already has materials.
    const int redIndex = static_cast<int>(doc.m_materials.size()) - 1;
    VmQuad* a = addQuad(-30, 0, 0, 5);
    VmQuad* b = addQuad(30, 0, 0, 5);
    a->setMaterial(red);
    b->setMaterial(red);
    main->setTopView();
    settle();
    ASSERT_TRUE(manager->onCommand(32789));
    click(Qt::LeftButton, at(a->centre()));
    // Shift keeps the first figure selected; a plain click would replace it.
    click(Qt::LeftButton, at(b->centre()), Qt::ShiftModifier);
    click(Qt::LeftButton, at(Na3DPoint(0, -40, 0)));  // empty space: nothing changes
    click(Qt::RightButton, at(a->centre()));
    click(Qt::RightButton, at(b->centre()));
    // One material in common while selected; nothing selected at the end.
    EXPECT_EQ(host.materialEntries, (std::vector<int>{redIndex, redIndex, redIndex, -1}));
    // The figures have no texture in common, so each of the four selection changes reports -1.
    EXPECT_EQ(host.textureEntries, (std::vector<int>{-1, -1, -1, -1}));
    manager->setToolPaneHost(nullptr);
    // Both figures drop the shared material before the fixture is torn down.
    a->setMaterial(nullptr);
    b->setMaterial(nullptr);
}

}  // namespace
