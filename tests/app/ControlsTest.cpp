/*
 * Tests a layout helper and small widgets on real Qt objects, by resizing a dialog, reading back
 * painted pixels and sending mouse and hover events. The colour frame and the link text pass a
 * click on to a callback held by the class, not by the object. Their tests install a callback of
 * their own, so that a click ends in the test, and put an empty one back at the end. The axis
 * colour test needs an application object first, since the expected colours are read from it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaColorFrameCtrl.h"
#include "app/NaDlgLayout.h"
#include "app/NaHyperLinkText.h"

TEST(DlgLayout, AnchoredEdgesFollowTheDialog) {
    QDialog dlg;
    dlg.resize(300, 200);
    struct Case {
        const char* name;
        bool l, t, r, b;
        QRect start;
        // The dialog grows by 100 across and 60 down. An edge tied to the right or bottom moves by
        // that much: "top right" shifts from x 200 to 300 at the same width, while "fill", tied on
        // both sides, widens from 280 to 380.
        QRect afterGrow;  // dialog 300x200 -> 400x260
    } cases[] = {
        {"fill", true, true, true, true, {10, 10, 280, 150}, {10, 10, 380, 210}},
        {"top right", false, true, true, false, {200, 10, 80, 20}, {300, 10, 80, 20}},
        {"bottom right", false, false, true, true, {200, 170, 80, 20}, {300, 230, 80, 20}},
        {"bottom left", true, false, false, true, {10, 170, 80, 20}, {10, 230, 80, 20}},
        {"left, grows down", true, true, false, true, {10, 10, 50, 150}, {10, 10, 50, 210}},
    };
    NaDlgLayout layout(&dlg);
    std::vector<QWidget*> controls;
    int id = 1000;
    for (const Case& c : cases) {
        auto* w = new QWidget(&dlg);
        w->setGeometry(c.start);
        // The layout is handed only a number, and this property is what ties that number to the
        // widget.
        w->setProperty("controlId", id);
        layout.addControl(id++, c.l, c.t, c.r, c.b);
        controls.push_back(w);
    }
    layout.addControl(4242, true, true, true, true);  // not in the dialog: ignored
    EXPECT_EQ(layout.controlCount(), 5);

    dlg.resize(400, 260);
    // The dialog is not shown, so Qt holds back its resize event and the layout has to be run by
    // hand.
    layout.relayout();
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(controls[i]->geometry(), cases[i].afterGrow) << cases[i].name;

    // Below the minimum width the right-anchored controls stay where the minimum puts them.
    layout.setMinWidth(350);
    dlg.resize(200, 260);
    layout.relayout();
    // The control began with a gap of 300 - (200 + 80) = 20 to the right edge, so at the minimum
    // of 350 it ends at 330, although the dialog is only 200 wide. QRect::right() is one less than
    // x plus width, hence the + 1.
    EXPECT_EQ(controls[1]->geometry().right() + 1, 350 - 20);
}

namespace {
// Antialiased text: a pixel of the caption is near its colour.
bool close(const QColor& a, const QColor& b) {
    // The differences of the three channels are added up: 19 off in each gives 57 and still counts
    // as near, 20 in each gives 60 and does not.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           60;
}
}  // namespace

TEST(Controls, CoordButtonDrawsItsCaptionInTheAxisColour) {
    CTalvixApp app;
    // Set before the table below is built, because the table reads the Z colour from the
    // application. Axis 7 is outside 0 to 2 and is expected to fall back to that same colour.
    app.settings().app.axisColorZ = naRGB(0, 0, 250);
    struct Case {
        int axis;
        std::uint32_t expected;
    } cases[] = {{0, app.GetAxisColorX()},
                 {1, app.GetAxisColorY()},
                 {2, app.GetAxisColorZ()},
                 {7, app.GetAxisColorZ()}};
    for (const Case& c : cases) {
        NaCoordButton b(QStringLiteral("XYZ MMM"));
        b.axis = c.axis;
        b.resize(120, 30);
        EXPECT_EQ(b.getTextColor(), naColorFromRef(c.expected));
        const QImage img = b.grab().toImage();
        int hits = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                hits += close(QColor(img.pixel(x, y)), naColorFromRef(c.expected)) ? 1 : 0;
        EXPECT_GT(hits, 10) << "axis " << c.axis;
        // The face fills the corners inside the frame.
        EXPECT_EQ(QColor(img.pixel(3, 3)), b.getFaceColor());
    }
}

TEST(Controls, ColorFrameReportsOnlyAChosenColour) {
    QWidget parent;
    auto* frame = new NaColorFrameCtrl(&parent);
    frame->setColor(naRGB(10, 20, 30));
    frame->resize(50, 20);
    // Attached after setColor, so only what the clicks cause is counted.
    QSignalSpy spy(frame, &NaColorFrameCtrl::colorChanged);
    QColor offered;
    // An invalid QColor stands for Cancel: the frame must then emit nothing, though it did offer
    // its current colour as the starting one.
    NaColorFrameCtrl::setPicker([&](const QColor& initial) {
        offered = initial;
        return QColor();  // Cancel
    });
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(offered, QColor(10, 20, 30));
    EXPECT_EQ(spy.count(), 0);
    NaColorFrameCtrl::setPicker([](const QColor&) { return QColor(200, 100, 50); });
    QTest::mouseClick(frame, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(frame->color(), naRGB(200, 100, 50));
    EXPECT_EQ(QColor(frame->grab().toImage().pixel(25, 10)), QColor(200, 100, 50));
    // The picker belongs to the class and would otherwise stay in force for later tests in the
    // same process.
    NaColorFrameCtrl::setPicker({});
}

TEST(Controls, HyperLinkTextHoverAndClick) {
    QStringList opened;
    NaHyperLinkText::setOpener([&](const QString& u) { opened.append(u); });
    NaHyperLinkText empty;
    empty.setLink(QStringLiteral("https://www.tarnwick.example/"));
    // Caption and link fill in for each other: a link set without a caption is shown as the text,
    // and a caption without a link, as below, becomes the link.
    EXPECT_EQ(empty.text(), QStringLiteral("https://www.tarnwick.example/"));
    NaHyperLinkText named(QStringLiteral("Tarnwick"));
    EXPECT_EQ(named.link(), QStringLiteral("Tarnwick"));
    EXPECT_TRUE(named.font().underline());
    EXPECT_EQ(named.currentColor(), QColor(0, 0, 224));

    named.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&named));
    // Enter and leave are sent as events, so the hover state does not depend on where the real
    // pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), named.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&named, &enter);
    EXPECT_TRUE(named.isHovering());
    EXPECT_NE(named.currentColor(), QColor(0, 0, 224));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&named, &leave);
    EXPECT_FALSE(named.isHovering());
    QTest::mouseClick(&named, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(opened, QStringList{QStringLiteral("Tarnwick")});
    // The opener refers to the local list above, so it must be removed before that list goes out
    // of scope.
    NaHyperLinkText::setOpener({});
}
