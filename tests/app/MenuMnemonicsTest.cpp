// The letters the menus show in parentheses are their mnemonics: over the whole menu table, and
// on the keyboard, where Alt+F and then R reach 読み込み.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include "app/CMainFrame.h"
#include "app/NaCommandMap.h"
#include "app/NaCommandRoute.h"
#include "resources/NaMenuTable.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace menu_mnemonics_test_file {

namespace {

// The letter a menu text shows in parentheses, "(R)" or "(&R)" (null when it shows none).
QChar shownLetter(const QString& text) {
    static const QRegularExpression letter(QStringLiteral("\\(&?([^)&])\\)"));
    const QRegularExpressionMatch m = letter.match(text);
    return m.hasMatch() ? m.captured(1).front() : QChar();
}

QKeySequence altKey(QChar letter) {
    return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(letter.toUpper().unicode())));
}

}  // namespace

TEST(MenuMnemonics, EveryLetterShownInParenthesesIsTheMnemonic) {
    int shown = 0;
    for (const NaMenuItem& item : NaMenuTable::mainMenu()) {
        if (!item.text) continue;
        const QString text = QString::fromUtf8(item.text);
        const QChar letter = shownLetter(text);
        if (letter.isNull()) continue;
        ++shown;
        EXPECT_EQ(QKeySequence::mnemonic(text).toString().toStdString(),
                  altKey(letter).toString().toStdString())
            << item.text;
        // Shown as the text stands: the mark takes no place of its own.
        EXPECT_EQ(QString(text)
                      .remove(QLatin1Char('&'))
                      .count(QLatin1Char('(') + letter + QLatin1Char(')')),
                  1)
            << item.text;
    }
    EXPECT_GT(shown, 0);
}

// A user on the keyboard alone: Alt+F opens the file menu, R runs 読み込み.
TEST(MenuMnemonics, TheShownLetterRunsTheItem) {
    CMainFrame frame;
    NaCommandMap document;
    std::vector<unsigned> ran;
    document.on(32776, [&ran](unsigned id) { ran.push_back(id); });
    frame.route().setTarget(NaCommandRoute::Stop::Document, &document);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::setActiveWindow(&frame);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

    QMenu* file = nullptr;
    for (QAction* a : frame.menuBar()->actions())
        if (a->text() == QStringLiteral("ファイル(&F)")) file = a->menu();
    ASSERT_NE(file, nullptr);
    QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, 3000));
    QTest::keyClick(file, Qt::Key_R);
    EXPECT_TRUE(QTest::qWaitFor([&ran] { return !ran.empty(); }, 3000));
    EXPECT_EQ(ran, std::vector<unsigned>{32776});
    EXPECT_FALSE(file->isVisible());
}

}  // namespace menu_mnemonics_test_file
