// File costs: what the safe replacement of a file adds (the syncs, the sweep of what killed
// writers left), the image writers and readers through it, and the settings file's streaming
// reader on a real file and on a damaged one.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/NaAppSettings.h"
#include "app/NaSettingsFile.h"
#include "foundation/NaBmp.h"
#include "foundation/NaImageFile.h"
#include "platform/NaSafeFileWriter.h"
#include "platform/NaStaleTemporaries.h"

namespace {

NaBmp benchPicture(uint32_t w, uint32_t h) {
    NaBmp bmp(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            bmp.setPixel(int((x * 7) & 0xFF), int((y * 3) & 0xFF), int((x ^ y) & 0xFF), x, y);
    return bmp;
}

// Replacing a file of the given size in one piece: write, sync, rename, sync the folder.
void BM_SafeWriteWholeFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    const QByteArray bytes(qsizetype(state.range(0)), 'x');
    for (auto _ : state)
        if (!NaSafeFileWriter::writeWholeFile(path, bytes)) state.SkipWithError("write failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SafeWriteWholeFile)
    ->Arg(6 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond);

// A 1024 x 768 picture written and read in each format.
void BM_ImageWriteRead(benchmark::State& state) {
    static const char* const names[] = {"p.bmp", "p.png", "p.jpg", "p.gif", "p.tif"};
    const char* name = names[state.range(0)];
    QTemporaryDir dir;
    const std::wstring path = dir.filePath(QString::fromLatin1(name)).toStdWString();
    const NaBmp picture = benchPicture(1024, 768);
    NaBmp back;
    for (auto _ : state) {
        writeImageFile(picture, path, false);
        readImageFile(back, path);
    }
    state.SetLabel(name);
}
BENCHMARK(BM_ImageWriteRead)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_SettingsParseRealFile(benchmark::State& state) {
    NaAppSettings s;
    s.resetToDefaults(4);
    QByteArray bytes = NaSettingsFile::build(s);
    for (auto _ : state) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QDomDocument doc;
        benchmark::DoNotOptimize(NaSettingsFile::parse(in, doc));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_SettingsParseRealFile)->Unit(benchmark::kMicrosecond);

// A damaged file of 100,000 mini-view entries: read through, ten kept.
void BM_SettingsParseManyCameraEntries(benchmark::State& state) {
    QByteArray bytes = "<?xml version=\"1.0\"?><ApplicationState><CameraWindows>";
    for (int i = 1; i <= 100000; ++i)
        bytes += "<CameraWindowState><ID>" + QByteArray::number(i) +
                 "</ID><EyeDirection x=\"1\" y=\"2\" z=\"3\"/></CameraWindowState>";
    bytes += "</CameraWindows></ApplicationState>";
    for (auto _ : state) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QDomDocument doc;
        benchmark::DoNotOptimize(NaSettingsFile::parse(in, doc));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_SettingsParseManyCameraEntries)->Unit(benchmark::kMillisecond);

// A write into a folder where killed writers of its target left range(0) temporaries, an hour
// old and open nowhere: the write clears them all before it goes on.
void BM_SafeWriteSweepsLeftovers(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.bin"));
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    timespec hourAgo[2];
    for (auto _ : state) {
        state.PauseTiming();
        ::clock_gettime(CLOCK_REALTIME, &hourAgo[0]);
        hourAgo[0].tv_sec -= 3600;
        hourAgo[1] = hourAgo[0];
        for (int64_t i = 0; i < state.range(0); ++i) {
            std::string name;
            const int fd = naCreateTemporary(folder, ".out.bin.velmora-", name);
            if (fd < 0) {
                state.SkipWithError("cannot leave a temporary");
                break;
            }
            ::futimens(fd, hourAgo);
            ::close(fd);
        }
        state.ResumeTiming();
        if (!NaSafeFileWriter::writeWholeFile(path, "x")) state.SkipWithError("write failed");
    }
    if (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() != 1)
        state.SkipWithError("leftovers stayed");
}
BENCHMARK(BM_SafeWriteSweepsLeftovers)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
