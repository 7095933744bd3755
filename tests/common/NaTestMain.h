#pragma once

// The main of the test executables that have their own (a folder with a test_main.cpp gets no
// gtest_main). Every one runs its tests inside a real QApplication on the display xvfb-run gives,
// with the C locale so that number formatting does not depend on the machine; the options say
// what else the folder's tests need.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <optional>

struct NaTestMainOptions {
    // A private HOME and configuration folder, with the application's organisation and name, so
    // that the settings and registry values the tests write never touch the user's.
    bool privateHome = true;
    // A private temporary folder (TMP) inside that HOME, for the auto-save copies and the
    // clipboard's files.
    bool privateTemp = false;
    // Registers the folders above the shell as the program's main() does; null for none.
    void (*registerModules)() = nullptr;
    // Runs after the set-up, just before the tests; an exit code it gives is returned instead of
    // running them (a test executable that also serves as a helper program of its tests).
    std::optional<int> (*beforeTests)() = nullptr;
};

inline int naRunTestMain(int argc, char** argv, const NaTestMainOptions& options) {
    std::optional<QTemporaryDir> home;
    if (options.privateHome) {
        home.emplace();
        qputenv("HOME", home->path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home->path() + QStringLiteral("/config")).toLocal8Bit());
        QDir().mkpath(home->path() + QStringLiteral("/config"));
        if (options.privateTemp) {
            QDir().mkpath(home->path() + QStringLiteral("/tmp"));
            qputenv("TMP", (home->path() + QStringLiteral("/tmp")).toLocal8Bit());
        }
    }
    QLocale::setDefault(QLocale::c());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (options.privateHome) {
        QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QApplication::setApplicationName(QStringLiteral("Velmora"));
    }
    if (options.registerModules) options.registerModules();
    if (options.beforeTests)
        if (const std::optional<int> code = options.beforeTests()) return *code;
    return RUN_ALL_TESTS();
}
