#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// One main for the view tests: OpenGL contexts and widgets need a real QApplication on the display
// that xvfb-run gives; the locale is fixed so that number formatting does not depend on the
// machine.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
