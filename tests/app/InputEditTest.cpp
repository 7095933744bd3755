#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include "app/CTalvixApp.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"

namespace {

NaInputEditLogic kind(int k) {
    NaInputEditLogic l;
    l.valueKind = k;
    return l;
}

}  // namespace

TEST(InputEditLogic, TypedCharactersAreFilteredByKind) {
    struct Case {
        int kind;
        const char* text;
        int selStart, selEnd;
        char ch;
        bool accepted;
    } cases[] = {
        {2, "5", 1, 1, '-', false},  // no sign in non-negative kinds
        {2, "5", 1, 1, '7', true},
        {1, "-12", 0, 0, '7', false},  // nothing before a leading minus
        {1, "-12", 0, 0, '-', false},
        {1, "-12", 0, 3, '-', true},  // replacing the whole text
        {1, "12", 1, 1, '-', false},  // minus only at the start
        {1, "12", 0, 0, '-', true},
        {3, "1.5", 1, 2, '.', false},  // even when the existing dot is selected
        {3, "15", 1, 1, '.', true},
        {4, "2", 1, 1, '.', true},
        {4, "2", 0, 0, '-', false},
        {1, "123456789", 9, 9, '0', true},  // 10 characters at most for integers
        {1, "1234567890", 10, 10, '1', false},
        {1, "1234567890", 0, 10, '1', true},
        {3, "1234567890123456789", 19, 19, '5', true},  // 20 for reals
        {3, "12345678901234567890", 20, 20, '5', false},
        {1, "1", 1, 1, 'e', false},  // integers have no exponent
        {3, "1", 1, 1, '+', false},
        {3, "1", 1, 1, ' ', false},
    };
    for (const Case& c : cases) {
        NaInputEditLogic l = kind(c.kind);
        EXPECT_EQ(
            l.acceptsChar(QString::fromLatin1(c.text), c.selStart, c.selEnd, QLatin1Char(c.ch)),
            c.accepted)
            << "kind " << c.kind << " text '" << c.text << "' char '" << c.ch << "'";
    }
}

// Reals are shown in the exponent form ("1e-07", "1e+08"), so they take it as typed: one e or E
// after a digit of the number, then a sign and digits.
TEST(InputEditLogic, RealsTakeTheExponentFormTheyAreShownIn) {
    struct Case {
        int kind;
        const char* text;
        int selStart, selEnd;
        char ch;
        bool accepted;
    } cases[] = {
        {3, "1", 1, 1, 'e', true},
        {4, "2.5", 3, 3, 'E', true},
        {3, "12", 1, 1, 'e', true},   // inside the digits: "1e2"
        {3, "1e5", 1, 2, 'E', true},  // replacing the letter
        {3, "1e", 2, 2, '-', true},   // the exponent's sign
        {4, "1e", 2, 2, '-', true},   // in non-negative kinds too: 1e-07 is positive
        {3, "1e", 2, 2, '+', true},
        {3, "1e-", 3, 3, '7', true},
        {3, "-1e-7", 0, 5, '-', true},  // replacing the whole text
        {2, "1", 1, 1, 'e', false},     // integers have none
        {3, "", 0, 0, 'e', false},      // no digit before it
        {3, "-.", 2, 2, 'e', false},
        {3, "1e5", 3, 3, 'e', false},  // one exponent
        {3, "1e5", 0, 0, 'e', false},
        {3, "1.5", 1, 1, 'e', false},  // no point in the exponent
        {3, "1e5", 3, 3, '.', false},
        {3, "1e-5", 2, 2, '3', false},  // nothing between the letter and its sign
        {3, "1e-5", 2, 2, '-', false},
        {3, "1e-5", 3, 3, '-', false},  // one sign
        {3, "15", 1, 1, '+', false},    // a sign elsewhere
        {3, "1e5", 1, 1, '-', false},
        {4, "1", 0, 0, '+', false},
    };
    for (const Case& c : cases) {
        NaInputEditLogic l = kind(c.kind);
        EXPECT_EQ(
            l.acceptsChar(QString::fromLatin1(c.text), c.selStart, c.selEnd, QLatin1Char(c.ch)),
            c.accepted)
            << "kind " << c.kind << " text '" << c.text << "' at " << c.selStart << " char '"
            << c.ch << "'";
    }
}

TEST(InputEditLogic, SteppingUsesModifiersRangesAndLimits) {
    struct Case {
        int kind;
        const char* text;
        double notches;
        NaInputEditLogic::Step step;
        bool withRange;  // 0..10 for integers
        bool wheel;
        const char* expected;
    } cases[] = {
        {2, "0", -1, NaInputEditLogic::Plain, false, false, "0"},  // never below 0
        {1, "0", -1, NaInputEditLogic::Plain, false, false, "-1"},
        {1, "9", 1, NaInputEditLogic::Shift, true, false, "10"},
        {1, "9", 1, NaInputEditLogic::ShiftCtrl, true, false, "10"},
        {1, "5", 1, NaInputEditLogic::Ctrl, false, false, "6"},  // Ctrl steps integers by 1
        {3, "1", 1, NaInputEditLogic::Ctrl, false, false, "1.1"},
        {3, "1", -2, NaInputEditLogic::Ctrl, false, true, "0.8"},
        {3, "0.1", -1, NaInputEditLogic::Ctrl, false, true, "0"},
        {3, "99999999", 1, NaInputEditLogic::ShiftCtrl, false, false, "100000000"},
        {4, "0.5", -1, NaInputEditLogic::Plain, false, false, "0"},
        {1, "abc", 1, NaInputEditLogic::Shift, false, false, "10"},
    };
    for (const Case& c : cases) {
        NaInputEditLogic l = kind(c.kind);
        if (c.withRange) {
            ASSERT_TRUE(l.setIntRange(0, true, 10, true));
        }
        EXPECT_EQ(l.stepped(QString::fromLatin1(c.text), c.notches, c.step, c.wheel).toStdString(),
                  c.expected)
            << "kind " << c.kind << " text " << c.text;
    }
}

TEST(InputEditLogic, QuickArithmetic) {
    struct Case {
        int kind;
        const char* text;
        char op;
        int digit;
        bool done;
        const char* expected;
    } cases[] = {
        {1, "7", '/', 2, true, "4"},  // ceiling of 3.5
        {1, "-7", '/', 2, true, "-3"},
        {3, "2.5", '*', 3, true, "7.5"},
        {3, "2.5", '/', 0, false, ""},  // division by 0 is ignored
        {4, "3", '*', 0, true, "0"},
        {2, "60000000", '*', 9, true, "100000000"},
        // Any number the text may hold stays in the edit's range, never beyond an integer's.
        {1, "1e35", '*', 9, true, "100000000"},
        {1, "-1e35", '/', 1, true, "-100000000"},
        {2, "1e999", '*', 2, true, "100000000"},
        {1, "1e999", '*', 0, true, "0"},
        {3, "1e999", '*', 2, true, "1e+08"},
        {4, "-1e300", '*', 9, true, "0"},
    };
    for (const Case& c : cases) {
        NaInputEditLogic l = kind(c.kind);
        QString out;
        EXPECT_EQ(l.arithmetic(QString::fromLatin1(c.text), QLatin1Char(c.op), c.digit, out),
                  c.done)
            << c.text;
        if (c.done) {
            EXPECT_EQ(out.toStdString(), c.expected) << c.text;
        }
    }
}

TEST(InputEditLogic, NormalisedTexts) {
    struct Case {
        int kind;
        const char* text;
        double min;  // NaN: no minimum
        const char* expected;
    } cases[] = {
        {4, "0", 0.5, "0.5"},
        {3, "1e-10", NAN, "0"},
        {3, "123456789", NAN, "1e+08"},
        {3, "-0", NAN, "0"},
        {3, "0.1", NAN, "0.1"},
        {3, "2.999999999999", NAN, "3"},
        {3, "-1.23456789", NAN, "-1.2345679"},
        {4, "-5", NAN, "0"},
        {1, "  -42abc", NAN, "-42"},
        {1, "999999999", NAN, "100000000"},
        {2, "-3", NAN, "0"},
        {0, " free text ", NAN, " free text "},
    };
    for (const Case& c : cases) {
        NaInputEditLogic l = kind(c.kind);
        if (!std::isnan(c.min)) {
            ASSERT_TRUE(l.setRealRange(c.min, true, 0, false));
        }
        EXPECT_EQ(l.normalized(QString::fromLatin1(c.text)).toStdString(), c.expected) << c.text;
    }
    // A pasted text of 3000 characters is cut to 2048 before it is parsed.
    NaInputEditLogic l = kind(3);
    EXPECT_EQ(l.normalized(QString(3000, QLatin1Char('1'))), QStringLiteral("1e+08"));
}

// Real texts settle to eight digits after a nudge away from zero that lets a 5 typed in the
// ninth place round up. The nudge scales with the value below 1, so that small values settle as
// typed; ordinary values settle as they always have (the table's texts for them are those the
// edit gave before the nudge scaled, halves the binary value misses included).
TEST(InputEditLogic, RealsSettleAsTypedAtEverySize) {
    struct Case {
        const char* typed;
        const char* signedReal;    // kind 3
        const char* positiveReal;  // kind 4
    } cases[] = {
        // Ordinary values.
        {"1.5", "1.5", "1.5"},
        {"0.25", "0.25", "0.25"},
        {"100", "100", "100"},
        {"-0.5", "-0.5", "0"},
        {"0.001", "0.001", "0.001"},
        {"0.00001", "1e-05", "1e-05"},
        {"3.14159265", "3.1415927", "3.1415927"},
        {"1.00000005", "1.0000001", "1.0000001"},
        {"-1.00000005", "-1.0000001", "0"},
        {"0.123456785", "0.12345679", "0.12345679"},
        {"123.456785", "123.45679", "123.45679"},
        {"2342.49135", "2342.4913", "2342.4913"},
        {"12345678.5", "12345679", "12345679"},
        {"-21724484.5", "-21724485", "0"},
        {"99999999.5", "1e+08", "1e+08"},
        {"0.000012345675", "1.2345675e-05", "1.2345675e-05"},
        // Small values, once given an eighth digit that was never typed (1.0000005e-07).
        {"0.0000001", "1e-07", "1e-07"},
        {"-0.0000001", "-1e-07", "0"},
        {"0.0000001234567", "1.234567e-07", "1.234567e-07"},
        {"0.00000005", "5e-08", "5e-08"},
        {"0.0000000025", "2.5e-09", "2.5e-09"},
        {"0.000000001", "1e-09", "1e-09"},
        // A 5 in the ninth place still rounds up there, where the binary value lies below it.
        {"0.000000110000005", "1.1000001e-07", "1.1000001e-07"},
    };
    const NaInputEditLogic signedReal = kind(3), positiveReal = kind(4);
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(signedReal.normalized(typed).toStdString(), c.signedReal) << c.typed;
        EXPECT_EQ(positiveReal.normalized(typed).toStdString(), c.positiveReal) << c.typed;
    }
}

TEST(InputEditLogic, RangesAndTooltips) {
    NaInputEditLogic l = kind(1);
    ASSERT_TRUE(l.setIntRange(0, true, 10, true));
    EXPECT_FALSE(l.setIntRange(5, true, 3, true));  // refused, previous range stays
    EXPECT_EQ(l.stepped(QStringLiteral("10"), 1, NaInputEditLogic::Plain, false),
              QStringLiteral("10"));
    EXPECT_FALSE(l.setRealRange(0, true, 1, true));  // wrong kind

    const QString labels[3] = {QStringLiteral("文字列"), QStringLiteral("整数"),
                               QStringLiteral("小数")};
    const QString patterns[3] = {QStringLiteral(" %.9lg以上の値"), QStringLiteral(" %.9lg以下の値"),
                                 QStringLiteral(" %.9lg以上 %.9lg以下の値")};
    EXPECT_EQ(l.tooltipText(labels, patterns), QStringLiteral("整数 0以上 10以下の値"));
    NaInputEditLogic r = kind(3);
    r.setRealRange(0, true, 0, false);
    EXPECT_EQ(r.tooltipText(labels, patterns), QStringLiteral("小数 0以上の値"));
    EXPECT_EQ(kind(2).tooltipText(labels, patterns), QStringLiteral("整数"));
    EXPECT_EQ(kind(0).tooltipText(labels, patterns), QStringLiteral("文字列"));
}

// The widget: keys typed, stepped and computed reach the text, and focus loss settles it.
TEST(InputEditWidget, KeysWheelAndFocus) {
    QWidget host;
    auto* edit = new Na3DViewInputEdit(&host);
    auto* other = new QLineEdit(&host);
    other->move(0, 40);
    edit->setValueKind(NaInputEditLogic::UnsignedInt);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    edit->setFocus();
    QApplication::processEvents();

    edit->setText(QStringLiteral("5"));
    edit->setCursorPosition(1);
    QTest::keyClicks(edit, QStringLiteral("-x3"));
    EXPECT_EQ(edit->text(), QStringLiteral("53"));
    for (int i = 0; i < 60; ++i) QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    QTest::keyClick(edit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("10"));
    QTest::keyClicks(edit, QStringLiteral("*7"));
    EXPECT_EQ(edit->text(), QStringLiteral("70"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("70"));

    QWheelEvent wheel(QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(edit, &wheel);
    EXPECT_EQ(edit->text(), QStringLiteral("68"));

    edit->setValueKind(NaInputEditLogic::SignedReal);
    edit->setText(QStringLiteral("123456789"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("1e+08"));
}

// Texts typed key by key as a user types them keep every character and settle as typed: the
// exponent form the field shows, and small values written out in full.
TEST(InputEditWidget, TypedTextsKeepTheirValue) {
    struct Case {
        int kind;
        const char* typed;
        const char* settled;
    } cases[] = {
        {3, "1e-7", "1e-07"},
        {4, "1E-7", "1e-07"},
        {3, "-2.5e+3", "-2500"},
        {4, "1e+08", "1e+08"},
        {3, "0.00000012345678", "1.2345678e-07"},  // 16 characters
        {3, "-0.00000000123456789", "-1.2345679e-09"},
        {4, "12345678.123456789", "12345678"},
    };
    QWidget host;
    auto* edit = new Na3DViewInputEdit(&host);
    auto* other = new QLineEdit(&host);
    other->move(0, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    for (const Case& c : cases) {
        edit->setValueKind(c.kind);
        edit->clear();
        edit->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text().toStdString(), c.typed);
        other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(edit->text().toStdString(), c.settled) << c.typed;
    }
    // A character past the twentieth is refused.
    edit->setValueKind(3);
    edit->clear();
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("-0.000000001234567891"));
    EXPECT_EQ(edit->text(), QStringLiteral("-0.00000000123456789"));
}

TEST(InputEditWidget, FocusSuspendsMainAccelerators) {
    CTalvixApp app;
    QWidget host;
    auto* edit = new Na3DViewInputEdit(&host);
    auto* other = new QLineEdit(&host);
    other->move(0, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QApplication::setActiveWindow(&host);
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(app.mainAcceleratorsEnabled());
    edit->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(app.mainAcceleratorsEnabled());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(app.mainAcceleratorsEnabled());
}

// A panel closed, or an edit deleted, while the edit has the focus sends it no focus-out event:
// the accelerators it suspended come back all the same.
TEST(InputEditWidget, AcceleratorsReturnWhenTheFocusedEditIsHiddenOrDeleted) {
    CTalvixApp app;
    for (bool deleteIt : {false, true}) {
        auto* panel = new QWidget;
        auto* edit = new Na3DViewInputEdit(panel);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        QApplication::setActiveWindow(panel);
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_FALSE(app.mainAcceleratorsEnabled());
        if (deleteIt)
            delete edit;
        else
            panel->hide();
        QApplication::processEvents();
        EXPECT_TRUE(app.mainAcceleratorsEnabled()) << (deleteIt ? "deleted" : "hidden");
        delete panel;
    }
}

// A value the program puts in a real field shows as typed values settle (eight significant
// digits) and reads back whole until the user changes the text.
TEST(InputEditWidget, ProgramValuesShowEightDigitsAndReadBackWhole) {
    struct Case {
        int kind;
        double value;
        const char* shown;
        double readBack;
    } cases[] = {
        {3, 20.3298866633862, "20.329887", 20.3298866633862},
        {3, -0.000123456789012, "-0.00012345679", -0.000123456789012},
        {3, 1e-10, "0", 1e-10},                   // shown as 0, kept as it is
        {3, 123456789.0, "1e+08", 1e8},           // beyond the kind's limit: kept as shown
        {4, -3.0, "0", 0.0},                      // a non-negative field cannot hold it
        {0, 1.0 / 3.0, "0.33333333", 1.0 / 3.0},  // a text field shows it as a real
    };
    for (const Case& c : cases) {
        Na3DViewInputEdit edit;
        edit.setValueKind(c.kind);
        edit.showReal(c.value);
        EXPECT_EQ(edit.text().toStdString(), c.shown) << c.value;
        EXPECT_DOUBLE_EQ(edit.exactReal(), c.readBack) << c.value;
        // Settling the text on focus loss keeps it, and the value with it.
        edit.normalizeText();
        EXPECT_DOUBLE_EQ(edit.exactReal(), c.readBack) << c.value;
    }
    // A text the user changed reads as typed.
    Na3DViewInputEdit edit;
    edit.setValueKind(3);
    edit.showReal(2.0 / 3.0);
    edit.setText(QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(edit.exactReal(), 0.5);
    edit.setText(QStringLiteral("0.66666667"));
    EXPECT_DOUBLE_EQ(edit.exactReal(), 2.0 / 3.0) << "the shown text again";
}
