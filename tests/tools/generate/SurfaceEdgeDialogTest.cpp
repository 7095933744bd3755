// The surface-edge extrusion dialog: the offsets of an OK come back at the next use, those of a
// Cancel do not, and a field that is no number keeps the dialog open with the message.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/generate/ui/NaSweepSurfaceEdgeDlg.h"

namespace {

// Runs the dialog modally with `fill` acting on it once it shows.
int runDialog(const std::function<void(NaSweepSurfaceEdgeDlg&)>& fill,
              NaSweepSurfaceEdgeDlg& dialog) {
    QTimer::singleShot(0, &dialog, [&] { fill(dialog); });
    return dialog.exec();
}

void type(QLineEdit* e, const QString& text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

TEST(SurfaceEdgeDialog, RemembersWhatOkAccepted) {
    QStringList messages;
    const NaMessageBoxHook old = naSetMessageBoxHook([&](const NaMessageRequest& r) {
        messages.append(r.text);
        return QMessageBox::Ok;
    });
    {
        NaSweepSurfaceEdgeDlg first;
        EXPECT_EQ(first.inwardEdit->text(), QStringLiteral("0"));
        EXPECT_EQ(first.upwardEdit->text(), QStringLiteral("0"));
        const int result = runDialog(
            [](NaSweepSurfaceEdgeDlg& d) {
                type(d.inwardEdit, QStringLiteral("1.5"));
                type(d.upwardEdit, QStringLiteral("-2"));
                QTest::mouseClick(d.okButton, Qt::LeftButton);
            },
            first);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_FLOAT_EQ(first.inward(), 1.5f);
        EXPECT_FLOAT_EQ(first.upward(), -2.0f);
    }
    {
        NaSweepSurfaceEdgeDlg second;
        EXPECT_EQ(second.inwardEdit->text(), QStringLiteral("1.5"));
        EXPECT_EQ(second.upwardEdit->text(), QStringLiteral("-2"));
        runDialog(
            [](NaSweepSurfaceEdgeDlg& d) {
                d.inwardEdit->setText(QStringLiteral("x"));
                d.okButton->click();
                EXPECT_TRUE(d.isVisible()) << "a field that is no number keeps it open";
                type(d.inwardEdit, QStringLiteral("7"));
                d.cancelButton->click();
            },
            second);
    }
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last(), QStringLiteral("数字を入力してください。"));
    NaSweepSurfaceEdgeDlg third;
    EXPECT_EQ(third.inwardEdit->text(), QStringLiteral("1.5")) << "Cancel kept the earlier value";
    naSetMessageBoxHook(old);
}
