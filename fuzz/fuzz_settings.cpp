// Feeds arbitrary bytes to the settings file reader: the file must be refused or applied with
// every value in its range, and what is written back must read again, settling after one round
// (the file's "%f" texts may round a value once).
#include <QBuffer>
#include <QDomDocument>
#include <cmath>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "app/NaAppSettings.h"
#include "app/NaSettingsFile.h"

namespace {

bool readBack(QByteArray bytes, NaAppSettings& s, bool versionChanged) {
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    QDomDocument doc;
    if (!NaSettingsFile::parse(in, doc)) return false;
    s.resetToDefaults(4);
    NaSettingsFile::apply(doc, s, versionChanged);
    return true;
}

}  // namespace

// The decoders' complaints about broken input would only slow the run down.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NaAppSettings s;
    if (!readBack(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), s,
                  (size & 1) != 0))
        return 0;
    if (s.cameraWindows.size() > size_t(NaSettingsRange::MiniViewMax)) __builtin_trap();
    if (s.app.pointSize < 1 || s.app.pointSize > NaSettingsRange::PointSizeMax) __builtin_trap();
    if (s.display.viewMode < 1 || s.display.viewMode > 4) __builtin_trap();
    for (const NaCameraWindowState& c : s.cameraWindows)
        for (double v : c.eyeDirection)
            if (!std::isfinite(v)) __builtin_trap();

    const QByteArray first = NaSettingsFile::build(s);
    NaAppSettings s2, s3;
    if (!readBack(first, s2, false)) __builtin_trap();
    const QByteArray second = NaSettingsFile::build(s2);
    if (!readBack(second, s3, false)) __builtin_trap();
    if (NaSettingsFile::build(s3) != second) __builtin_trap();
    return 0;
}
