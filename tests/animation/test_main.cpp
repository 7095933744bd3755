#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "modules/NaModules.h"

// One main for the animation tests: a real QApplication (the views draw through Mesa, the
// session tests drive the whole application), a fixed locale, a private HOME and configuration
// folder, and every folder above the shell registered as main() registers them.
int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    registerAllModules();
    return RUN_ALL_TESTS();
}
