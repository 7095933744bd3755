#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include "modules/NaModules.h"

int runPastePeer(const QString& reportPath);

// One main for the file tests: a real QApplication on the display xvfb-run gives, a fixed locale,
// a private HOME, configuration folder and temporary folder (auto-save copies and the clipboard's
// files go there), and every folder above the shell registered as main() registers them.
int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QDir().mkpath(home.path() + QStringLiteral("/config"));
    QDir().mkpath(home.path() + QStringLiteral("/tmp"));
    qputenv("TMP", (home.path() + QStringLiteral("/tmp")).toLocal8Bit());
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    registerAllModules();
    // The second program of the clipboard test (NativeProgramRunTest.cpp).
    const QStringList args = QApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--paste-peer")) return runPastePeer(args[2]);
    return RUN_ALL_TESTS();
}
