// The view manager's option, display, drawing-plane, show/hide, selection and 3D cursor
// commands, on real views and a real document.
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <cmath>
#include <memory>
#include <string>

#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewFigureBlock.h"
#include "viewmanager/Na3DViewHandler.h"
#include "foundation/NaBmp.h"
#include "foundation/NaClipboardDib.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/NaInputTargets.h"
#include "viewmanager/NaNumberDlg.h"
#include "viewmanager/VmViewFixture.h"

namespace {

using ViewCommandsTest = VmViewFixture;

TEST(InputTargetsTest, TargetsStayConsistent) {
    using O = Na3DView::InputOptions;
    struct Case {
        const char* name;
        O start;
        int which;  // 0 figure, 1 plane, 2 cursor
        bool on;
        int kind;
        bool figure, plane, cursor;
    };
    const O both{true, 0, true, 0, false, 1};
    const O figureOnly{true, 0, false, 0, false, 1};
    const O planeOnly{false, 0, true, 0, false, 1};
    const O cursorOnly{false, 0, false, 0, true, 1};
    const Case cases[] = {
        {"figure off with plane off switches the plane on", figureOnly, 0, false, 0, false, true,
         false},
        {"figure off with plane on", both, 0, false, 0, false, true, false},
        {"plane off with figure off switches figures on", planeOnly, 1, false, 0, true, false,
         false},
        {"cursor on switches both others off", both, 2, true, 1, false, false, true},
        {"figure on switches the cursor off", cursorOnly, 0, true, 0, true, false, false},
        {"cursor off with nothing else switches figures on", cursorOnly, 2, false, 1, true, false,
         false},
        {"figure off while the cursor is on leaves the plane off", cursorOnly, 0, false, 2, false,
         false, true},
    };
    for (const Case& c : cases) {
        O o = c.start;
        if (c.which == 0) NaInputTargets::setOnFigure(o, c.on, c.kind);
        if (c.which == 1) NaInputTargets::setOnDrawingPlane(o, c.on, c.kind);
        if (c.which == 2) NaInputTargets::setOnCursor(o, c.on, c.kind);
        EXPECT_EQ(o.pickOnFigures, c.figure) << c.name;
        EXPECT_EQ(o.pickOnDrawingPlane, c.plane) << c.name;
        EXPECT_EQ(o.pickAt3DCursor, c.cursor) << c.name;
    }
    // The kind is kept with its flag even when the flag goes off.
    O o = both;
    NaInputTargets::setOnFigure(o, false, 2);
    EXPECT_EQ(o.figurePointMode, 2);
}

TEST_F(ViewCommandsTest, ConstraintCommandsHoldInEveryViewAndFixedViewsKeepTheirPlane) {
    manager->setLayout(4);
    // The plane each view of the four-view layout looks at (plan XY, front ZX, side YZ); -1 for
    // the main (perspective) view.
    const int own[4] = {0, -1, 1, 2};
    const auto expectModes = [&](int mode, const std::string& when) {
        const bool plane = mode <= 2;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(manager->getView(i)->moveMode, plane && own[i] >= 0 ? own[i] : mode)
                << when << " view " << i;
    };
    // At the start the fixed views move in their own plane; the rotation is the main view's.
    expectModes(main->moveMode, "start");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->getView(i)->rotateMode, main->rotateMode) << i;
    // Axes, directions and the screen hold in every view; a plane is the main view's.
    const std::pair<unsigned, int> moves[] = {{32845, 5}, {32841, 1}, {32958, 15},
                                              {32943, 4}, {32842, 2}, {32840, 0}};
    for (const auto& [id, value] : moves) {
        ASSERT_TRUE(manager->onCommand(id));
        EXPECT_EQ(main->moveMode, value) << id;
        expectModes(value, std::to_string(id));
        NaViewCommandState s;
        ASSERT_TRUE(manager->onUpdateCommand(id, s));
        EXPECT_TRUE(s.checked);
    }
    ASSERT_TRUE(manager->onCommand(32956));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->getView(i)->rotateMode, 11) << i;
    // 正面 gives the main view its direction and the plane of that direction; the rotation holds
    // in every view.
    ASSERT_TRUE(manager->onCommand(33090));
    EXPECT_EQ(main->moveMode, 1);
    expectModes(1, "正面");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(manager->getView(i)->rotateMode, 4) << i;
}

TEST_F(ViewCommandsTest, PointInputCommandsApplyToEveryView) {
    manager->setLayout(4);
    ASSERT_TRUE(manager->onCommand(32961));  // cursor centre
    for (int i = 0; i < 4; ++i) {
        Na3DView* v = manager->getView(i);
        EXPECT_TRUE(v->pickAt3DCursor && !v->pickOnFigures && !v->pickOnDrawingPlane);
        EXPECT_EQ(v->cursorPointMode, 1);
    }
    ASSERT_TRUE(manager->onCommand(32831));  // figures: the cursor goes off, the plane stays off
    EXPECT_TRUE(main->pickOnFigures);
    EXPECT_FALSE(main->pickAt3DCursor);
    EXPECT_FALSE(main->pickOnDrawingPlane);
    ASSERT_TRUE(manager->onCommand(33220));
    EXPECT_EQ(main->figurePointMode, 2);
    ASSERT_TRUE(manager->onCommand(33220));
    EXPECT_EQ(main->figurePointMode, 0);
    ASSERT_TRUE(manager->onCommand(32911));
    EXPECT_TRUE(main->pickOnFigures && main->pickOnDrawingPlane);
}

TEST_F(ViewCommandsTest, StepDialogsSetStepsAndTheDistanceStepSwitch) {
    std::wstring refused;
    std::vector<double> answers;
    manager->numberHook = [&](NaNumberQuery& q) {
        // Behaves like the dialog: refused values keep it open, the next answer is tried.
        for (double a : answers) {
            const std::wstring m = q.validate(a);
            if (m.empty()) {
                q.value = a;
                return true;
            }
            refused = m;
        }
        return false;
    };
    answers = {-1.0, 0.0};
    ASSERT_TRUE(manager->onCommand(32930));
    EXPECT_EQ(refused, L"移動距離は、０以上の値を指定して下さい。");
    EXPECT_TRUE(main->moveSnap);  // a step of 0 is accepted and switches the step on
    EXPECT_DOUBLE_EQ(main->moveStep, 0.0);
    answers = {0.0, 7.5};
    main->rotateSnap = false;
    ASSERT_TRUE(manager->onCommand(32938));
    EXPECT_EQ(refused, L"角度には、０より大きな値を指定して下さい。");
    EXPECT_DOUBLE_EQ(main->rotateStep, 7.5);
    EXPECT_FALSE(main->rotateSnap);
    answers = {0.0};
    ASSERT_TRUE(manager->onCommand(32889));  // refused, then cancelled
    EXPECT_EQ(refused, L"１以上の値を指定して下さい。");
}

TEST_F(ViewCommandsTest, DrawingPlaneCommands) {
    main->drawingPlane =
        Na3DTriangle(Na3DPoint(5, 0, 3), Na3DPoint(5, 0, 103), Na3DPoint(105, 0, 3));
    ASSERT_TRUE(manager->onCommand(33027));
    EXPECT_EQ(main->drawingPlane.getPoint0(), Na3DPoint(5, 0, 3));
    EXPECT_EQ(main->drawingPlane.getPoint1(), Na3DPoint(105, 0, 3));
    EXPECT_EQ(main->drawingPlane.getPoint2(), Na3DPoint(5, 100, 3));
    main->setShowDrawingPlane(false);
    ASSERT_TRUE(manager->onCommand(33104));  // back to the origin, orientation kept, shown
    EXPECT_EQ(main->drawingPlane.getPoint0(), Na3DPoint(0, 0, 0));
    EXPECT_EQ(main->drawingPlane.getPoint1(), Na3DPoint(100, 0, 0));
    EXPECT_TRUE(main->showDrawingPlane);
    // Hiding one side: switching from above to below goes through "nothing hidden".
    const std::pair<unsigned, int> clips[] = {{33142, 1}, {33143, 0}, {33143, 2}, {33142, 0}};
    for (const auto& [id, mode] : clips) {
        ASSERT_TRUE(manager->onCommand(id));
        EXPECT_EQ(main->clipMode, mode) << id;
    }
}

TEST_F(ViewCommandsTest, DisplayTogglesFollowTheMainView) {
    manager->setLayout(4);
    manager->getView(0)->frame->setWireframe(true);
    ASSERT_TRUE(manager->onCommand(32783));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(manager->getView(i)->frame->m_wireframe) << i;
    ASSERT_TRUE(manager->onCommand(32983));
    EXPECT_EQ(manager->getTextureKind(), 2);
    NaViewCommandState s;
    ASSERT_TRUE(manager->onUpdateCommand(32983, s));
    EXPECT_TRUE(s.checked);
    doc.m_sceneChanged = false;
    ASSERT_TRUE(manager->onCommand(32983));  // the kind already shown: nothing happens
    EXPECT_FALSE(doc.m_sceneChanged);
    const bool axes = manager->isCoordSystemShown();
    ASSERT_TRUE(manager->onCommand(32904));
    EXPECT_NE(manager->isCoordSystemShown(), axes);
    EXPECT_TRUE(doc.m_sceneChanged);
}

TEST_F(ViewCommandsTest, LightFollowsViewSwitchesEveryViewAlike) {
    // The main view is the second of four: the views after it must take the new value too.
    manager->setLayout(4);
    ASSERT_EQ(manager->viewCount(), 4);
    ASSERT_EQ(manager->getMainView(), manager->getView(1));
    for (int i = 0; i < 4; ++i) manager->getView(i)->frame->m_lightFollowsView = true;
    for (const bool expected : {false, true}) {
        doc.m_modified = false;
        ASSERT_TRUE(manager->onCommand(32807));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(manager->getView(i)->frame->m_lightFollowsView, expected)
                << "view " << i << " after switching to " << expected;
        EXPECT_TRUE(doc.m_modified);
    }
}

class ShowHideTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        face = addQuad(-30, 0, 0, 5, kFigTriangleMesh);
        point = addQuad(0, 0, 0, 5, kFigPoint);
        line = addQuad(30, 0, 0, 5, kFigPolyline);
        path = addQuad(0, 30, 0, 5, kFigCameraPath);
        part.m_figures.push_back(new VmQuad(0, 0, 0, 1, kFigTriangle));
        part.m_figures.back()->m_shown = false;
        doc.m_parts.push_back(&part);
    }
    void TearDown() override {
        doc.m_parts.clear();
        VmViewFixture::TearDown();
    }
    VmQuad *face, *point, *line, *path;
    Na3DViewFigureBlock part;
};

TEST_F(ShowHideTest, HidingFacesUnselectsAndUndoRestores) {
    face->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32855));
    EXPECT_FALSE(face->isShown());
    EXPECT_FALSE(face->isSelected());
    ASSERT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の表示/非表示");
    doc.OnUndo();
    EXPECT_TRUE(face->isShown());
    EXPECT_TRUE(face->isSelected());
}

TEST_F(ShowHideTest, ShowingFacesReachesPartDefinitionsAndRecordsOnlyChanges) {
    ASSERT_TRUE(manager->onCommand(32777));  // the hidden triangle of the part definition
    EXPECT_TRUE(part.m_figures[0]->isShown());
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    ASSERT_TRUE(manager->onCommand(32777));  // nothing left to show
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    // Camera paths are recorded even when nothing changes.
    ASSERT_TRUE(manager->onCommand(33065));
    EXPECT_EQ(doc.GetHistoryPosition(), 2);
}

TEST_F(ShowHideTest, HideCommandsEndOneOffToolsFirst) {
    // The walk-through tool is still installed when the fixture tears the manager down, so the
    // count its end writes to must outlive this body.
    auto ended = std::make_shared<int>(0);
    struct Tool : Na3DViewHandler {
        explicit Tool(std::shared_ptr<int> e) : ended(std::move(e)) {}
        ~Tool() override { ++*ended; }
        std::shared_ptr<int> ended;
    };
    manager->registerToolFactory(
        18, [ended](Na3DViewManager&, const NaToolStartArgs&) { return new Tool(ended); });
    manager->registerToolFactory(
        9, [ended](Na3DViewManager&, const NaToolStartArgs&) { return new Tool(ended); });
    for (unsigned id : {32855u, 32852u, 32853u}) {
        ASSERT_TRUE(manager->startTool(18));
        const int before = *ended;
        ASSERT_TRUE(manager->onCommand(id));
        EXPECT_EQ(*ended, before + 1) << id;
        EXPECT_EQ(manager->getMode(), 0);
    }
    // Hiding camera paths leaves the walk-through animation running.
    ASSERT_TRUE(manager->installTool(9, {}));
    const int before = *ended;
    ASSERT_TRUE(manager->onCommand(33066));
    EXPECT_EQ(*ended, before);
    EXPECT_EQ(manager->getMode(), 9);
}

TEST_F(ShowHideTest, HideSelectedAndUnselectedAndInvert) {
    face->setSelected(true);
    line->setSelected(true);
    ASSERT_TRUE(manager->onCommand(32849));  // hides the point and the camera path
    EXPECT_EQ(
        (std::vector<bool>{face->isShown(), point->isShown(), line->isShown(), path->isShown()}),
        (std::vector<bool>{true, false, true, false}));
    line->setSelected(false);
    ASSERT_TRUE(manager->onCommand(32860));  // hidden figures keep their state
    EXPECT_EQ(selection(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(historyName(doc, doc.GetHistoryPosition()), L"選択の反転");
    ASSERT_TRUE(manager->onCommand(32848));
    EXPECT_FALSE(line->isShown());
    ASSERT_TRUE(manager->onCommand(32850));
    for (Na3DViewFigureBase* f : doc.m_figures) EXPECT_TRUE(f->isShown());
    EXPECT_TRUE(part.m_figures[0]->isShown());
}

TEST_F(ShowHideTest, SelectAllAndClearRecordOnlyChanges) {
    ASSERT_TRUE(manager->onCommand(32790));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    ASSERT_TRUE(manager->onCommand(32794));
    EXPECT_EQ(selection(), (std::vector<bool>{true, true, true, true}));
    EXPECT_EQ(historyName(doc, 1), L"すべての図形を選択");
    ASSERT_TRUE(manager->onCommand(32790));
    EXPECT_EQ(historyName(doc, 2), L"すべての選択を解除");
}

TEST_F(ViewCommandsTest, EyePositionRegistration) {
    std::wstring offered;
    manager->eyePositionHook = [&](std::wstring& name, bool& onOpen) {
        offered = name;
        name = L"正面から";
        onOpen = true;
        return true;
    };
    ASSERT_TRUE(manager->onCommand(33069));
    ASSERT_TRUE(manager->onCommand(33069));
    EXPECT_EQ(offered, L"視点2");
    ASSERT_EQ(doc.m_eyePositions.size(), 2u);
    EXPECT_EQ(doc.m_eyePositions[1]->name, L"正面から");
    EXPECT_TRUE(doc.m_eyePositions[1]->useWhenOpened);
    EXPECT_EQ(historyName(doc, 2), L"視点位置の追加");
}

TEST_F(ViewCommandsTest, CursorTurnsComeBackAfterAFullCycle) {
    Na3DCursorDObject* c = manager->get3DCursor();
    c->setAnglesDeg(10, 20, 30);
    c->m_sizeX = 1;
    c->m_sizeY = 2;
    c->m_sizeZ = 3;
    const std::pair<unsigned, int> cycles[] = {{33035, 4}, {33034, 2}, {33031, 3}};
    for (const auto& [id, n] : cycles) {
        double a0[3], a1[3];
        c->getAnglesDeg(a0[0], a0[1], a0[2]);
        ASSERT_TRUE(manager->onCommand(id));
        c->getAnglesDeg(a1[0], a1[1], a1[2]);
        EXPECT_GT(std::fabs(a1[0] - a0[0]) + std::fabs(a1[1] - a0[1]) + std::fabs(a1[2] - a0[2]),
                  1e-3)
            << id;
        for (int k = 1; k < n; ++k) ASSERT_TRUE(manager->onCommand(id));
        c->getAnglesDeg(a1[0], a1[1], a1[2]);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(a1[k], a0[k], 1e-6) << id;
        EXPECT_DOUBLE_EQ(c->m_sizeX, 1);
        EXPECT_DOUBLE_EQ(c->m_sizeY, 2);
        EXPECT_DOUBLE_EQ(c->m_sizeZ, 3);
    }
    // Fitting to the cursor sets the pending box around its eight corners.
    c->setAnglesDeg(0, 0, 0);
    c->m_center = Na3DPoint(1, 2, 3);
    ASSERT_TRUE(manager->onCommand(33144));
    double max[3], min[3];
    ASSERT_TRUE(manager->viewBoxPending(max, min));
    EXPECT_NEAR(max[0], 1.5, 1e-9);
    EXPECT_NEAR(min[2], 1.5, 1e-9);
    EXPECT_NEAR(max[1], 3.0, 1e-9);
}

// 編集画面のコピー puts the view's picture on the clipboard twice: as a bottom-up bitmap and as an
// image, the same pixels in both. A view that cannot draw its picture says the copy failed.
TEST_F(ViewCommandsTest, CopyingTheViewPutsOnePictureOnTheClipboard) {
    std::vector<std::wstring> messages;
    {
        // Views never shown have nothing to draw with.
        QWidget hidden;
        auto* unshown = new Na3DViewManager(&hidden);
        unshown->setDocument(&doc);
        unshown->createViews();
        unshown->messageHook = [&](const std::wstring& m) { messages.push_back(m); };
        QApplication::clipboard()->clear();
        ASSERT_TRUE(unshown->onCommand(33003));
        EXPECT_EQ(messages, std::vector<std::wstring>{L"クリップボードへのコピーが失敗しました。"});
        messages.clear();
    }
    manager->messageHook = [&](const std::wstring& m) { messages.push_back(m); };
    manager->setBackgroundColor(0.2f, 0.4f, 0.6f);
    settle();
    ASSERT_TRUE(manager->onCommand(33003));
    EXPECT_TRUE(messages.empty());
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // "image/bmp" holds a whole BMP file, as other programs (and the texture table) read it.
    const QByteArray file = data->data(QStringLiteral("image/bmp"));
    ASSERT_GE(file.size(), 14 + 40);
    ASSERT_TRUE(file.startsWith("BM"));
    const QByteArray dib = file.mid(14);
    auto get32 = [&](int at) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(dib[at + k])) << (8 * k);
        return v;
    };
    const int width = int(get32(4)), height = int(get32(8));
    const int stride = (3 * width + 3) / 4 * 4;
    ASSERT_GT(width, 0);
    ASSERT_EQ(dib.size(), 40 + stride * height);
    auto fileField = [&](int at) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= uint32_t(uint8_t(file[at + k])) << (8 * k);
        return v;
    };
    EXPECT_EQ(fileField(2), uint32_t(file.size()));
    EXPECT_EQ(fileField(10), 54u);
    const QImage image = QApplication::clipboard()->image();
    ASSERT_EQ(image.size(), QSize(width, height));
    int background = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char* p = dib.constData() + 40 + y * stride + 3 * x;
            const QRgb want = qRgb(uint8_t(p[2]), uint8_t(p[1]), uint8_t(p[0]));
            ASSERT_EQ(image.pixel(x, height - 1 - y), want) << x << "," << y;
            if (std::abs(qRed(want) - 51) <= 2 && std::abs(qGreen(want) - 102) <= 2 &&
                std::abs(qBlue(want) - 153) <= 2)
                ++background;
        }
    EXPECT_GT(background, width * height / 2) << "the picture is the view's empty scene";
}

TEST(DibBytesTest, HeaderAndRowPadding) {
    for (uint32_t width : {1u, 4u, 5u}) {
        NaBmp bmp;
        bmp.resize(width, 2);
        bmp.setPixel(10, 20, 30, 0, 0);
        const std::vector<uint8_t> dib = naEncodeClipboardDib(bmp);
        const uint32_t stride = (3 * width + 3) / 4 * 4;
        ASSERT_EQ(dib.size(), 40u + stride * 2);
        EXPECT_EQ(dib[0], 40);
        EXPECT_EQ(dib[4], width);
        EXPECT_EQ(dib[8], 2);
        EXPECT_EQ(dib[12], 1);
        EXPECT_EQ(dib[14], 24);
        EXPECT_EQ(dib[20], stride * 2);
        // Row 0 first, blue green red, padding zero.
        EXPECT_EQ(dib[40], 30);
        EXPECT_EQ(dib[41], 20);
        EXPECT_EQ(dib[42], 10);
        for (uint32_t pad = 3 * width; pad < stride; ++pad) EXPECT_EQ(dib[40 + pad], 0);
    }
}

}  // namespace
