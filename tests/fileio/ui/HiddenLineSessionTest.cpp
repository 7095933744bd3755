// The application driven as a user drives it: a cube turned into a hidden-line drawing through
// 編集 > 陰線処理..., saved as EMF and as DXF and copied to the clipboard, each read back by a
// reader of its own (the record walker, the DXF reader) and compared with the edges the view's
// camera says are seen; the failures a user meets (a write that fails, Cancel, a view without
// area) leave the user's file as it was and say so.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <cmath>

#include "document/NaViewCamera.h"
#include "figures/NaAppSession.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/DxfTestSupport.h"
#include "fileio/hiddenline/EmfWalker.h"
#include "fileio/hiddenline/HiddenLineCube.h"
#include "fileio/ui/ExchangeSessionSupport.h"
#include "support/NaDiskFailures.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"

using namespace exchange_session;

namespace {

using hidden_line_test::CubeEdge;

// The test cube, drawn smoothly with a smoothing angle of 90 degrees: its twelve edges are
// creases, the faces' diagonals are not drawn.
void addCube(CTalvixDoc& doc) {
    NaMeshAddOptions options;
    options.undoName = L"立方体の追加";
    options.normals = NaMeshNormals::Computed;
    options.smoothingAngle = 90;
    std::wstring message;
    naAddMeshFigure(
        doc, doc.m_materials.front(), options,
        [](NaTriangleSink& sink) {
            for (const Na3DTriangle& t : hidden_line_test::cubeTriangles())
                sink.triangle(t.getPoint0(), t.getPoint1(), t.getPoint2());
        },
        message);
    doc.RecountFigureTypes();
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// The metafile's polylines drawn, in window pixels (20 logical units a pixel), against the edges:
// every seen edge lies under the drawing along its whole length, no hidden edge does, and nothing
// is drawn away from a seen edge.
void expectDrawingOfSeenEdges(const EmfPicture& p, const std::vector<CubeEdge>& edges) {
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_FALSE(p.polylines.empty());
    auto drawnNear = [&p](double x, double y) {
        for (const auto& line : p.polylines)
            for (size_t k = 0; k + 1 < line.size(); ++k)
                if (distanceToSegment(20 * x, 20 * y, line[k].x, line[k].y, line[k + 1].x,
                                      line[k + 1].y) < 2)
                    return true;
        return false;
    };
    for (const CubeEdge& e : edges) {
        for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            const double x = e.x0 + (e.x1 - e.x0) * t, y = e.y0 + (e.y1 - e.y0) * t;
            if (e.seen) {
                EXPECT_TRUE(drawnNear(x, y)) << "a seen edge is missing at " << x << ", " << y;
            } else if (t == 0.5) {
                EXPECT_FALSE(drawnNear(x, y)) << "a hidden edge is drawn at " << x << ", " << y;
            }
        }
    }
    for (const auto& line : p.polylines) {
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const double mx = (line[k].x + line[k + 1].x) / 40.0;
            const double my = (line[k].y + line[k + 1].y) / 40.0;
            bool onSeen = false;
            for (const CubeEdge& e : edges)
                if (e.seen && distanceToSegment(mx, my, e.x0, e.y0, e.x1, e.y1) < 0.1)
                    onSeen = true;
            EXPECT_TRUE(onSeen) << "a line is drawn where no edge is seen";
        }
    }
}

// The drawing as a picture, for the artifacts.
QImage pictureOf(const EmfPicture& p, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    for (const auto& line : p.polylines)
        for (size_t k = 0; k + 1 < line.size(); ++k)
            painter.drawLine(QPointF(line[k].x / 20.0, line[k].y / 20.0),
                             QPointF(line[k + 1].x / 20.0, line[k + 1].y / 20.0));
    return image;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Answers the option dialog "陰線処理" with one of its choices.
void chooseOutput(QDialog* dialog, const QString& choice) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("陰線処理"));
    for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
        if (r->text() == choice) QTest::mouseClick(r, Qt::LeftButton);
    EXPECT_TRUE(NaAppSession::clickButton(dialog, QStringLiteral("OK")));
}

const QString kToFile = QStringLiteral("ファイルに保存");
const QString kToClipboard = QStringLiteral("クリップボードにコピー");

// A session with the cube seen from above, in front and to the side in the focused view.
struct CubeSession {
    CubeSession() {
        if (!session.started()) return;
        addCube(session.document());
        session.app()->SetWorkFolder(dir.path().toStdWString());
        view = session.manager()->getFocusedView();
        if (!view) return;
        // The camera as set here, not grown to the scene when the views next draw.
        view->frame->setAutoFit(false);
        view->setViewAnglesNow(0, -30, -40);
        session.manager()->fitViewsToBox(1, -1, 1, -1, 1, -1);
        view->repaint();
        NaAppSession::settle(100);
    }
    // The camera the command will see: once the views have drawn, two looks a moment apart agree.
    NaViewCamera steadyCamera() {
        Na3DTMatrix last, now;
        view->frame->getWorldToWindowMatrix(last);
        const bool steady = QTest::qWaitFor(
            [&] {
                NaAppSession::settle(20);
                view->frame->getWorldToWindowMatrix(now);
                const bool same = std::equal(now.values(), now.values() + 16, last.values());
                last = now;
                return same;
            },
            5000);
        EXPECT_TRUE(steady);
        return *view->frame->getCamera();
    }
    bool runMenu() {
        return session.clickMenu({QStringLiteral("編集"), QStringLiteral("陰線処理...")});
    }
    QTemporaryDir dir;
    NaAppSession session;
    Na3DView* view = nullptr;
};

}  // namespace

TEST(HiddenLineSession, ACubeGoesToEmfDxfAndTheClipboardWithoutItsHiddenEdges) {
    CubeSession s;
    ASSERT_TRUE(s.session.started());
    ASSERT_NE(s.view, nullptr);
    // A first use cancelled: the menu's prompt in the status bar may change the frame's layout
    // once; the drawing is compared with the views as they are after that.
    NaAppSession::onNextDialog([](QDialog* options) { options->reject(); });
    ASSERT_TRUE(s.runMenu());
    const NaViewCamera camera = s.steadyCamera();
    const int width = s.view->clientWidth(), height = s.view->clientHeight();
    const std::vector<CubeEdge> edges = hidden_line_test::cubeEdgesSeenBy(camera);
    ASSERT_EQ(edges.size(), 12u);
    ASSERT_EQ(std::count_if(edges.begin(), edges.end(), [](const CubeEdge& e) { return e.seen; }),
              9);

    // To an EMF file.
    NaAppSession::onNextDialog([](QDialog* options) {
        onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("cube.emf")); });
        chooseOutput(options, kToFile);
    });
    ASSERT_TRUE(s.runMenu());
    NaAppSession::settle(100);
    EXPECT_TRUE(s.session.messages.isEmpty()) << s.session.messages.join('\n').toStdString();
    const EmfPicture emf = walkEmf(readAll(s.dir.filePath(QStringLiteral("cube.emf"))));
    expectDrawingOfSeenEdges(emf, edges);
    EXPECT_EQ(emf.viewportExt[0], width);
    EXPECT_EQ(emf.viewportExt[1], height);
    EXPECT_EQ(emf.frame[2], 20 * width);
    NaAppSession::saveArtifact(pictureOf(emf, width, height),
                               QStringLiteral("hidden_lines_emf.png"));
    NaAppSession::saveArtifact(NaAppSession::grab(s.session.frame()),
                               QStringLiteral("hidden_lines_view.png"));

    // To a DXF file: the dialog offers the file again, the last choice.
    NaAppSession::onNextDialog([](QDialog* options) {
        for (QRadioButton* r : options->findChildren<QRadioButton*>())
            if (r->text() == kToFile) {
                EXPECT_TRUE(r->isChecked());
            }
        onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("cube.dxf")); });
        EXPECT_TRUE(NaAppSession::clickButton(options, QStringLiteral("OK")));
    });
    ASSERT_TRUE(s.runMenu());
    NaAppSession::settle(100);
    EXPECT_TRUE(s.session.messages.isEmpty()) << s.session.messages.join('\n').toStdString();
    const QByteArray dxfBytes = readAll(s.dir.filePath(QStringLiteral("cube.dxf")));
    ASSERT_TRUE(dxfBytes.startsWith("0\r\nSECTION\r\n2\r\nENTITIES\r\n"));
    CTalvixDoc reader;
    const NaDxfReadResult read = readDxfBytes(dxfBytes, reader);
    const std::vector<Na3DViewFigureBase*> lines = figuresOfType(read, kFigSegment);
    EXPECT_EQ(lines.size(), 9u);
    EXPECT_EQ(read.figures.size(), lines.size());
    // Each line is one seen edge from end to end, in pixels from the bottom-left corner.
    for (const CubeEdge& e : edges) {
        int found = 0;
        for (Na3DViewFigureBase* f : lines) {
            const Na3DSegment& l = *dynamic_cast<Na3DSegment*>(f->m_geometry);
            auto at = [&](const Na3DPoint& p, double x, double y) {
                return std::fabs(p.x - x) < 1e-4 && std::fabs(p.y - (height - y)) < 1e-4 &&
                       p.z == 0;
            };
            if ((at(l.getPoint0(), e.x0, e.y0) && at(l.getPoint1(), e.x1, e.y1)) ||
                (at(l.getPoint0(), e.x1, e.y1) && at(l.getPoint1(), e.x0, e.y0)))
                ++found;
        }
        EXPECT_EQ(found, e.seen ? 1 : 0);
    }

    // To the clipboard, as the metafile under image/emf.
    QGuiApplication::clipboard()->clear();
    NaAppSession::onNextDialog([](QDialog* options) { chooseOutput(options, kToClipboard); });
    ASSERT_TRUE(s.runMenu());
    NaAppSession::settle(100);
    EXPECT_TRUE(s.session.messages.isEmpty()) << s.session.messages.join('\n').toStdString();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/emf")));
    const EmfPicture copied = walkEmf(data->data(QStringLiteral("image/emf")));
    expectDrawingOfSeenEdges(copied, edges);
    EXPECT_EQ(copied.polylines.size(), emf.polylines.size());
}

TEST(HiddenLineSession, AFailedWriteOrACancelLeavesTheUsersFileAsItWas) {
    CubeSession s;
    ASSERT_TRUE(s.session.started());
    const QString path = writeFile(s.dir, QStringLiteral("drawing.dxf"), "the user's drawing");

    // Cancel in the option dialog, then in the file dialog: nothing is written.
    NaAppSession::onNextDialog([](QDialog* options) {
        EXPECT_TRUE(NaAppSession::clickButton(options, QStringLiteral("ｷｬﾝｾﾙ")));
    });
    ASSERT_TRUE(s.runMenu());
    NaAppSession::onNextDialog([](QDialog* options) {
        onFileDialog([](QDialog* save) { save->reject(); });
        chooseOutput(options, kToFile);
    });
    ASSERT_TRUE(s.runMenu());
    NaAppSession::settle(100);
    EXPECT_EQ(readAll(path), QByteArray("the user's drawing"));
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("drawing.dxf")});
    EXPECT_TRUE(s.session.messages.isEmpty());

    // The disk fills while the drawing is written: the old file stays and the user is told.
    {
        NaDiskFailures::FileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        NaAppSession::onNextDialog([](QDialog* options) {
            onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("drawing.dxf")); });
            // Replacing the file is confirmed.
            onDialogWhere(
                [](QDialog* d) {
                    return qobject_cast<QFileDialog*>(d) == nullptr &&
                           d->windowTitle() != QStringLiteral("陰線処理");
                },
                [](QDialog* ask) {
                    for (QAbstractButton* b : ask->findChildren<QAbstractButton*>())
                        if (b->text().contains(QStringLiteral("Yes")) ||
                            b->text().contains(QStringLiteral("はい")))
                            QTest::mouseClick(b, Qt::LeftButton);
                });
            chooseOutput(options, kToFile);
        });
        ASSERT_TRUE(s.runMenu());
        NaAppSession::settle(100);
    }
    EXPECT_EQ(s.session.messages,
              QStringList{QStringLiteral("ディスク容量が足りません。\n") + path +
                          QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG))});
    EXPECT_EQ(readAll(path), QByteArray("the user's drawing"));
    EXPECT_EQ(QDir(s.dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("drawing.dxf")});

    // A folder that takes no new file is found out before anything is computed.
    ASSERT_TRUE(QDir(s.dir.path()).mkdir(QStringLiteral("locked")));
    const QString locked = s.dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    {
        NaDiskFailures::NoPermissionOverride asUser;
        NaAppSession::onNextDialog([](QDialog* options) {
            onFileDialog([](QDialog* save) { chooseFile(save, QStringLiteral("locked/x.emf")); });
            chooseOutput(options, kToFile);
        });
        ASSERT_TRUE(s.runMenu());
        NaAppSession::settle(100);
    }
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(s.session.messages.size(), 2);
    EXPECT_EQ(s.session.messages.back(), QStringLiteral("ファイルが書き込みモードで開けません。\n") +
                                             locked + QStringLiteral("/x.emf: ") +
                                             QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(HiddenLineSession, TheCommandWaitsForAFigureThatDrawsLines) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    // Nothing that draws a line: the item is greyed out.
    EXPECT_FALSE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("陰線処理...")}));
    CTalvixDoc& doc = session.document();
    doc.m_figures.push_back(
        new Na3DViewSegment(Na3DSegment({0, 0, 0}, {1, 1, 1}), doc.m_materials.front()));
    doc.RecountFigureTypes();
    bool asked = false;
    NaAppSession::onNextDialog([&asked](QDialog* options) {
        asked = options->windowTitle() == QStringLiteral("陰線処理");
        options->reject();
    });
    EXPECT_TRUE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("陰線処理...")}));
    EXPECT_TRUE(asked);
}

TEST(HiddenLineSession, AViewWithoutAreaIsRefusedBeforeAnyDialog) {
    CubeSession s;
    ASSERT_TRUE(s.session.started());
    ASSERT_NE(s.view, nullptr);
    s.view->resize(s.view->width(), 0);
    // Were the command to go on, its dialog would open inside the menu click: it is closed as
    // soon as it shows, so that the test cannot hang, and noted.
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&asked] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            d->reject();
        }
    });
    watch.start(10);
    ASSERT_TRUE(s.runMenu());
    // The refusal is the command's last word: once it is told, no dialog can follow.
    EXPECT_TRUE(NaAppSession::settleUntil([&] { return !s.session.messages.isEmpty(); }));
    watch.stop();
    EXPECT_FALSE(asked);
    EXPECT_EQ(s.session.messages,
              QStringList{QStringLiteral("ビューの大きさが0のため、陰線処理ができません。")});
}
