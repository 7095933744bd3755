// Entry points of the fuzz targets whose readers measure text (text figures, text records): that
// needs the platform's fonts and so an application object, without a display.
#include <QGuiApplication>

#include <cstdlib>

// The font library keeps its matcher's caches until the process ends and LeakSanitizer reports
// them at exit: not ours, and it would fail every long run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}
