#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// One main for the shell's tests: a real QApplication on the display xvfb-run gives, with a fixed
// locale so that number formatting does not depend on the machine.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
