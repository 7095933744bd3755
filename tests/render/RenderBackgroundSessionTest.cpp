// The backgrounds of a render driven through the application: the background image and the
// sky-sphere image set through 設定 > 背景 and their dialogs and seen in a render, the
// environment page of the render settings adding a functional background with its previews,
// the render settings a document carries, the window's place kept by the settings file and
// the main window's caption while the render window is minimised.
#include <gtest/gtest.h>
#include <limits>

#include <QCheckBox>
#include <QDockWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include "app/NaAppSettings.h"
#include "app/NaInputEdit.h"
#include "document/Na3DViewEyePosition.h"
#include "RenderWindowTestSupport.h"
#include "figures/NaAppSession.h"
#include "fileio/ui/NaNativeFormat.h"
#include "fileio/ui/NaLoadingFrame.h"
#include "document/NaBqmManager.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "render/ui/NaRenderWnd.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "render/ui/NaRenderWndSetupBkGroundPage.h"
#include "render/ui/NaRenderWndSetupSheet.h"
#include "render/ui/NaSetupBkImageDlg.h"
#include "render/ui/NaSetupSkySphereDlg.h"

namespace {

// A picture of one colour written to `path`.
void writePicture(const QString& path, int r, int g, int b, int width = 32, int height = 24) {
    NaBmp image{uint32_t(width), uint32_t(height)};
    image.fillRect(r, g, b, 0, uint32_t(width - 1), 0, uint32_t(height - 1));
    writeImageFile(image, path.toStdWString(), false);
}

// Renders the whole (small) image of the render window and waits for the end.
NaRenderWnd* renderSmall(NaAppSession& s, int width = 80, int height = 60) {
    NaRenderWnd* w = NaRenderWnd::instance();
    EXPECT_NE(w, nullptr);
    w->applyImageSize(width, height, false);
    w->setContext(&s.document(), s.manager());
    EXPECT_TRUE(w->startRender());
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->driver().isBusy(); }, 30000));
    NaAppSession::settle();
    return w;
}

QColor pixelOf(const NaBmp& image, int x, int y) {
    uint8_t r, g, b;
    image.getPixel(r, g, b, uint32_t(x), image.height - 1 - uint32_t(y));
    return QColor(r, g, b);
}

int brightness(const NaBmp& image, int x, int y) {
    const QColor c = pixelOf(image, x, y);
    return c.red() + c.green() + c.blue();
}

// Clicks the tab of a sheet whose text is `title`.
bool clickTab(QTabWidget* tabs, const QString& title) {
    QTabBar* bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        if (bar->tabText(i) == title) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            NaAppSession::settle();
            return tabs->currentIndex() == i;
        }
    return false;
}

// Clicks the row of a list whose text is `text`.
bool clickRow(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            const QRect r = list->visualItemRect(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            NaAppSession::settle();
            return list->currentRow() == i;
        }
    return false;
}

bool notBlack(const NaBmp& image) {
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            uint8_t r, g, b;
            image.getPixel(r, g, b, x, y);
            if (r + g + b > 0) return true;
        }
    return false;
}

// The main view looks level along +Y through a perspective camera: rays above the middle of the
// picture go up, rays below go down.
void lookLevel(NaAppSession& s) {
    Na3DView* main = s.manager()->getMainView();
    ASSERT_NE(main, nullptr);
    NaViewCamera* camera = main->frame->getCamera();
    double a0, a1, a2;
    ASSERT_TRUE(camera->lookFrom(a0, a1, a2, Na3DPoint(0, -10, 0), Na3DPoint(0, 1, 0),
                                 Na3DPoint(0, 0, 1)));
    camera->setPerspectiveAngle(50);
    camera->setTarget(Na3DPoint(0, 0, 0), 5, true);
}

// Closes a dialog its test left open after a failed check, so that the test ends instead of
// waiting for a user.
struct CloseWhenLeft {
    QDialog* dialog;
    ~CloseWhenLeft() {
        if (dialog && dialog->isVisible()) dialog->reject();
    }
};

}  // namespace

TEST(RenderBackgroundSession, BackgroundImageThroughItsDialogIsSeenInARender) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    QTemporaryDir dir;
    const QString green = dir.filePath("green.png");
    writePicture(green, 0, 255, 0);
    const QString broken = dir.filePath("broken.png");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }

    // 設定 > 背景 > 背景画像の設定...: 読み込み... through the image file dialog, then OK.
    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* dlg = qobject_cast<NaSetupBkImageDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->deleteButton()->isEnabled()) << "nothing to delete yet";
        NaAppSession::onNextDialog([&](QDialog* f) {
            EXPECT_EQ(f->objectName(), QStringLiteral("NaBmpFileIODlg"));
            NaAppSession::acceptFileDialog(f, green);
        });
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "読み込み..."));
        NaAppSession::settle();
        ASSERT_NE(dlg->image(), nullptr);
        EXPECT_EQ(dlg->image()->width, 32u);
        EXPECT_TRUE(dlg->deleteButton()->isEnabled());
        // A 32 x 24 picture fills the frame's width or height, keeping its shape.
        const QRect shown = dlg->frame()->pictureRect();
        const QRect inside = dlg->frame()->contentsRect();
        EXPECT_TRUE(shown.width() == inside.width() || shown.height() == inside.height());
        EXPECT_NEAR(double(shown.width()) / shown.height(), 32.0 / 24.0, 0.05);
        NaAppSession::saveArtifact(NaAppSession::grab(dlg), "background_image_dialog.png");
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "OK"));
    });
    ASSERT_TRUE(s.clickMenu({"設定", "背景", "背景画像の設定..."}));
    ASSERT_NE(s.document().m_backgroundImage, nullptr);
    EXPECT_TRUE(s.document().m_modified);

    // The render shows the picture where no figure is.
    NaRenderWnd* w = renderSmall(s);
    const QColor c = pixelOf(w->driver().image(), 40, 30);
    EXPECT_EQ(c, QColor(0, 255, 0));

    // A file that cannot be read is reported and costs the dialog nothing: the picture stays,
    // and Cancel leaves the document's.
    s.messages.clear();
    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* dlg = qobject_cast<NaSetupBkImageDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_NE(dlg->image(), nullptr);
        NaAppSession::onNextDialog([&](QDialog* f) { NaAppSession::acceptFileDialog(f, broken); });
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "読み込み..."));
        NaAppSession::settle();
        EXPECT_EQ(s.messages.size(), 1);
        ASSERT_NE(dlg->image(), nullptr) << "the picture shown before stays";
        EXPECT_EQ(dlg->image()->width, 32u);
        // 削除 then ｷｬﾝｾﾙ: the document keeps its picture.
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "削除"));
        EXPECT_EQ(dlg->image(), nullptr);
        EXPECT_FALSE(dlg->deleteButton()->isEnabled());
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "ｷｬﾝｾﾙ"));
    });
    ASSERT_TRUE(s.clickMenu({"設定", "背景", "背景画像の設定..."}));
    ASSERT_NE(s.document().m_backgroundImage, nullptr);

    // 削除 and OK removes it.
    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        ASSERT_TRUE(NaAppSession::clickButton(d, "削除"));
        ASSERT_TRUE(NaAppSession::clickButton(d, "OK"));
    });
    ASSERT_TRUE(s.clickMenu({"設定", "背景", "背景画像の設定..."}));
    EXPECT_EQ(s.document().m_backgroundImage, nullptr);
}

TEST(RenderBackgroundSession, SkySphereThroughItsDialogIsSeenInARender) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    QTemporaryDir dir;
    const QString blue = dir.filePath("sky.bmp");
    writePicture(blue, 20, 40, 250, 64, 32);

    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* dlg = qobject_cast<NaSetupSkySphereDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->showBox()->isChecked());
        NaAppSession::onNextDialog([&](QDialog* f) { NaAppSession::acceptFileDialog(f, blue); });
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "読み込み..."));
        NaAppSession::settle();
        ASSERT_NE(dlg->image(), nullptr);
        // Two panoramas round the horizon, starting a quarter turn on.
        for (auto [edit, text] : {std::pair{dlg->countEdit(), "2"}, {dlg->startEdit(), "-0.25"}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        NaAppSession::saveArtifact(NaAppSession::grab(dlg), "sky_sphere_dialog.png");
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "OK"));
    });
    ASSERT_TRUE(s.clickMenu({"設定", "背景", "天球画像の設定..."}));
    CTalvixDoc& doc = s.document();
    ASSERT_NE(doc.m_skyImage, nullptr);
    EXPECT_FLOAT_EQ(doc.m_skyCount, 2.0f);
    EXPECT_FLOAT_EQ(doc.m_skyStart, -0.25f);
    EXPECT_TRUE(doc.m_skyShow);

    // Every empty pixel looks at the sky: the picture's colour (byte / 256, then back).
    NaRenderWnd* w = renderSmall(s);
    const QColor c = pixelOf(w->driver().image(), 40, 30);
    EXPECT_EQ(c, QColor(20, 40, 250));
    NaAppSession::saveArtifact(NaAppSession::grab(w), "render_sky_sphere.png");

    // Hidden, the sky leaves the plain background.
    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* dlg = qobject_cast<NaSetupSkySphereDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(dlg->showBox(), Qt::LeftButton, {}, QPoint(8, dlg->showBox()->height() / 2));
        ASSERT_TRUE(NaAppSession::clickButton(dlg, "OK"));
    });
    ASSERT_TRUE(s.clickMenu({"設定", "背景", "天球画像の設定..."}));
    EXPECT_FALSE(doc.m_skyShow);
    renderSmall(s);
    EXPECT_EQ(brightness(w->driver().image(), 40, 30), 0);
}

TEST(RenderBackgroundSession, EnvironmentPageAddsABackgroundEffectWithItsPreview) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->setContext(&s.document(), s.manager());
    lookLevel(s);
    w->applyImageSize(80, 60, false);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    NaAppSession::settle(200);

    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* sheet = qobject_cast<NaRenderWndSetupSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(clickTab(sheet->tabs(), QStringLiteral("環境")));
        NaRenderWndSetupBkGroundPage* page = sheet->backgroundPage();
        ASSERT_NE(page, nullptr);
        // The preview of the plain black background, shaped like the 80 x 60 image.
        ASSERT_EQ(page->previewImage().width, 98u);
        EXPECT_EQ(page->previewImage().height, 73u);
        EXPECT_FALSE(notBlack(page->previewImage()));
        EXPECT_FALSE(page->setupButton()->isEnabled());

        // 追加...: the add dialog previews the chosen plug-in; Cancel adds nothing.
        NaAppSession::onNextDialog([&](QDialog* a) {
            const CloseWhenLeft guard{a};
            auto* add = qobject_cast<NaRenderWndSetupBkGroundPage_AddVfbDlg*>(a);
            ASSERT_NE(add, nullptr);
            ASSERT_TRUE(clickRow(add->list(), QStringLiteral("グラデーション")));
            EXPECT_TRUE(notBlack(add->previewImage()));
            ASSERT_TRUE(NaAppSession::clickButton(add, "キャンセル"));
        });
        ASSERT_TRUE(NaAppSession::clickButton(page, "追加..."));
        EXPECT_EQ(page->effectList()->count(), 0);
        EXPECT_FALSE(notBlack(page->previewImage()));

        NaAppSession::onNextDialog([&](QDialog* a) {
            const CloseWhenLeft guard{a};
            auto* add = qobject_cast<NaRenderWndSetupBkGroundPage_AddVfbDlg*>(a);
            ASSERT_NE(add, nullptr);
            ASSERT_TRUE(clickRow(add->list(), QStringLiteral("グラデーション")));
            ASSERT_TRUE(NaAppSession::clickButton(add, "OK"));
        });
        ASSERT_TRUE(NaAppSession::clickButton(page, "追加..."));
        ASSERT_EQ(page->effectList()->count(), 1);
        EXPECT_EQ(page->effectList()->item(0)->text(), QStringLiteral("グラデーション"));
        // The page's preview now shows the gradient: light above, dark blue below.
        const NaBmp& preview = page->previewImage();
        ASSERT_TRUE(notBlack(preview));
        EXPECT_GT(brightness(preview, 49, 2), brightness(preview, 49, 70) + 60);
        NaAppSession::saveArtifact(NaAppSession::grab(sheet), "render_settings_environment.png");

        // The plug-in's own setup swaps its colours and shows them in the preview at once.
        ASSERT_TRUE(clickRow(page->effectList(), QStringLiteral("グラデーション")));
        EXPECT_TRUE(page->setupButton()->isEnabled());
        const int topBefore = brightness(preview, 49, 2);
        // (The page has two "設定..." buttons: the colour's and the effect's.)
        QTest::mouseClick(page->setupButton(), Qt::LeftButton);
        NaAppSession::settle();
        EXPECT_LT(brightness(page->previewImage(), 49, 2), topBefore - 60);
        QTest::mouseClick(page->setupButton(), Qt::LeftButton);  // back again
        NaAppSession::settle();
        ASSERT_TRUE(NaAppSession::clickButton(sheet, "OK"));
    });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(w, QStringLiteral("設定"),
                                              QStringLiteral("レンダリングの設定...")));
    const NaRenderSettings& settings = s.app()->settings().render;
    ASSERT_EQ(settings.backgroundEffects.effects.size(), 1u);
    EXPECT_TRUE(settings.backgroundEffects.effects[0].isBound());
    EXPECT_EQ(settings.backgroundEffects.effects[0].key(), L"velmora.gradient");

    // The render's empty pixels take the gradient too.
    renderSmall(s);
    const NaBmp& image = w->driver().image();
    EXPECT_GT(brightness(image, 40, 2), brightness(image, 40, 57) + 60);
    EXPECT_GT(brightness(image, 40, 57), 0);

    // Cancel of the sheet keeps the settings; 削除 in it would have removed the effect.
    NaAppSession::onNextDialog([&](QDialog* d) {
        const CloseWhenLeft guard{d};
        auto* sheet = qobject_cast<NaRenderWndSetupSheet*>(d);
        ASSERT_NE(sheet, nullptr);
        NaRenderWndSetupBkGroundPage* page = sheet->backgroundPage();
        ASSERT_TRUE(clickTab(sheet->tabs(), QStringLiteral("環境")));
        ASSERT_TRUE(clickRow(page->effectList(), QStringLiteral("グラデーション")));
        ASSERT_TRUE(NaAppSession::clickButton(page, "削除"));
        EXPECT_EQ(page->effectList()->count(), 0);
        EXPECT_FALSE(notBlack(page->previewImage()));
        ASSERT_TRUE(NaAppSession::clickButton(sheet, "ｷｬﾝｾﾙ"));
    });
    ASSERT_TRUE(NaAppSession::clickWindowMenu(w, QStringLiteral("設定"),
                                              QStringLiteral("レンダリングの設定...")));
    EXPECT_EQ(settings.backgroundEffects.effects.size(), 1u);
}

TEST(RenderBackgroundSession, ADocumentCarriesItsRenderSettings) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    CTalvixDoc& doc = s.document();
    doc.m_eyePositions.push_back(new Na3DViewEyePosition());
    doc.m_eyePositions.back()->name = L"正面";
    NaRenderSettings& r = s.app()->settings().render;
    ASSERT_TRUE(w->applyImageSize(200, 150, false));
    EXPECT_EQ(s.manager()->renderWindow(), w) << "the views know the render window";
    int vw = 0, vh = 0;
    s.manager()->getRenderSize(vw, vh);
    EXPECT_EQ(vw, 200);
    EXPECT_EQ(vh, 150);
    r.viewpointKind = 2;
    r.viewpointEyePositionName = L"正面";
    // The sky image carries the setting that shows it in reflections.
    doc.ApplySkyImage(new NaBmp(4, 2), true, false, 0, 1);
    r.skyImageInReflections = false;
    r.antialiasingLevel = 0;
    NaBqdManager gradient;
    ASSERT_TRUE(gradient.attachByKey(L"velmora.gradient"));
    const float colours[6] = {1, 0, 0, 0, 0, 1};
    gradient.setSettings(naCopyPluginBuffer(colours, sizeof colours), sizeof colours);
    r.backgroundEffects.effects.push_back(gradient);
    NaBqdManager missing;
    missing.attachByKey(L"velmora.nowhere");
    const unsigned char kept[3] = {9, 8, 7};
    missing.setSettings(naCopyPluginBuffer(kept, 3), 3);
    r.backgroundEffects.effects.push_back(missing);

    QTemporaryDir dir;
    const QString path = dir.filePath("settings.vlm");
    QString error;
    ASSERT_TRUE(NaNativeFormat::instance().write(doc, path, error)) << error.toStdString();
    const NaBackgroundEffectList saved = r.backgroundEffects;

    // Other values in force, then the document opened: its values come back.
    w->applyImageSize(320, 240, false);
    r.viewpointKind = 0;
    r.viewpointEyePositionName.clear();
    r.skyImageInReflections = true;
    r.antialiasingLevel = 2;
    r.backgroundEffects.effects.clear();
    doc.m_modified = false;
    s.messages.clear();
    ASSERT_TRUE(NaLoadingFrame::instance().open(doc, path));
    EXPECT_EQ(w->driver().imageWidth(), 200);
    EXPECT_EQ(w->driver().imageHeight(), 150);
    EXPECT_EQ(r.viewpointKind, 2);
    EXPECT_EQ(r.viewpointEyePositionName, L"正面");
    EXPECT_FALSE(r.skyImageInReflections);
    EXPECT_EQ(r.antialiasingLevel, 0) << "level 0 (no sub-sampling) is kept";
    ASSERT_EQ(r.backgroundEffects.effects.size(), 2u);
    EXPECT_TRUE(r.backgroundEffects == saved) << "same keys and settings bytes, in order";
    EXPECT_TRUE(r.backgroundEffects.effects[0].isBound()) << "bound to its loaded plug-in";
    EXPECT_EQ(r.backgroundEffects.effects[0].displayName(), L"グラデーション");
    // The one whose plug-in is missing is kept as it was and the user hears of it.
    EXPECT_FALSE(r.backgroundEffects.effects[1].isBound());
    EXPECT_EQ(s.messages, QStringList{QStringLiteral("Unknown backgrounds name.")});
}

// Whatever numbers a settings file holds, the window lands inside the screen's available area at
// a size a window can have (a window a billion pixels wide never came up and held the program at
// its exit).
TEST(RenderWindowPlacement, ExtremeNumbersStayOnTheScreen) {
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // A screen of 1600 x 1240 with a task bar of 40 pixels along its top.
    const QRect area(0, 40, 1600, 1200);
    struct Case {
        int left, top, right, bottom;
        QRect expected;
    } cases[] = {
        {130, 110, 550, 490, QRect(130, 110, 420, 380)},      // kept as it was
        {kMax, 0, kMax, 240, QRect(1500, 40, 100, 240)},      // far right, no width
        {kMin, kMin, kMax, kMax, QRect(0, 40, 1600, 1200)},   // every edge at its extreme
        {200, 300, 100, 100, QRect(200, 300, 100, 100)},      // inverted: the least size
        {-40, 2000, 300, 2100, QRect(0, 1140, 340, 100)},     // off the left and the bottom
        {300, 120, 2300, 1520, QRect(0, 40, 1600, 1200)},     // from a larger screen
        {1400, 1000, 1900, 1400, QRect(1100, 840, 500, 400)}, // partly below and beyond
    };
    for (const Case& c : cases) {
        NaWindowStates w;
        w.hasRenderWindowRect = true;
        w.renderLeft = c.left;
        w.renderTop = c.top;
        w.renderRight = c.right;
        w.renderBottom = c.bottom;
        EXPECT_EQ(naRenderWindowPlacement(w, area), c.expected)
            << c.left << ", " << c.top << ", " << c.right << ", " << c.bottom;
    }
}

TEST(RenderBackgroundSession, TheWindowComesBackWhereItWasLeft) {
    const QRect placed(130, 110, 420, 380);
    {
        NaAppSession s;
        ASSERT_TRUE(s.started());
        NaRenderWnd* w = NaRenderWnd::instance();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible()) << "made hidden at start-up";
        w->show();
        w->setGeometry(placed);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        NaAppSession::settle();
    }  // closing saves the settings file
    {
        NaAppSession s(true);
        ASSERT_TRUE(s.started());
        NaRenderWnd* w = NaRenderWnd::instance();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->geometry(), placed);

        // A place beyond the screen is pulled back onto it, at least 100 pixels each way.
        const QSize screen = w->screen()->size();
        NaWindowStates states;
        states.hasRenderWindowRect = true;
        states.renderWindowShown = true;
        states.renderLeft = screen.width() + 500;
        states.renderRight = screen.width() + 520;
        states.renderTop = -40;
        states.renderBottom = 300;
        w->placeFromSettings(states);
        EXPECT_EQ(w->geometry().left(), screen.width() - 100);
        EXPECT_EQ(w->geometry().top(), 0);
        EXPECT_GE(w->geometry().width(), 100);
        EXPECT_GE(w->geometry().height(), 300);
        w->hide();
    }
}

TEST(RenderBackgroundSession, MinimisedDuringARenderTheMainCaptionShowsTheProgress) {
    NaAppSession s;
    ASSERT_TRUE(s.started());
    NaRenderSettings& settings = s.app()->settings().render;
    settings.antialiasing = true;
    settings.antialiasingLevel = 3;
    settings.antialiasingThreshold = 0.0;  // a render that takes a while
    settings.threadNum = 2;
    auto* ball = new Na3DViewPoint(Na3DPoint(0, 0, 0), s.document().GetMaterialByColor(0xFF, true,
                                                                                         false));
    ball->setRadius(3.0f);
    s.document().m_figures.push_back(ball);
    NaRenderWnd* w = NaRenderWnd::instance();
    ASSERT_NE(w, nullptr);
    w->applyImageSize(900, 700, false);
    const QString caption = s.frame()->windowTitle();
    ASSERT_TRUE(clickToolButton(s, 33155));
    NaRenderDriver& d = w->driver();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.progressPixelsDone() > 2000; }, 20000));

    w->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->captionProgress(); }, 3000));
    EXPECT_TRUE(s.frame()->isMinimized()) << "the main window goes down with it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.progressPixelsDone() > 30000; }, 20000));
    w->updateProgress();
    static const QRegularExpression percent(QStringLiteral("^\\d+%$"));
    EXPECT_TRUE(percent.match(s.frame()->windowTitle()).hasMatch())
        << s.frame()->windowTitle().toStdString();

    w->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->captionProgress(); }, 3000));
    EXPECT_EQ(s.frame()->windowTitle(), caption);
    EXPECT_FALSE(s.frame()->isEnabled()) << "the render still runs";
    w->stopRender();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isBusy(); }, 20000));
    NaAppSession::settle();
    EXPECT_TRUE(s.frame()->isEnabled());
    EXPECT_EQ(s.frame()->windowTitle(), caption);
}
