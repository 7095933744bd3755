#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

// One main for the view-manager tests: views need OpenGL contexts and widgets on the display that
// xvfb-run gives; the locale is fixed so that number formatting does not depend on the machine.
int main(int argc, char** argv) {
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
