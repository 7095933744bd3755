// File costs: what the safe replacement of a file adds (the syncs, the sweep of what killed
// writers left), the image writers and readers through it, and the settings file's streaming
// reader on a real file and on a damaged one.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QFile>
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

// A PNG of one pixel whose text chunk claims 2 GB, in a file of some 70 bytes: refused before
// the decoder takes room for the chunk.
void BM_ImageRefuseHugeChunkClaim(benchmark::State& state) {
    auto be32 = [](std::string& s, uint32_t v) {
        for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto chunk = [&be32](const char* type, const std::string& data, uint32_t claimed) {
        std::string c;
        be32(c, claimed);
        const std::string body = std::string(type, 4) + data;
        c += body;
        be32(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
        return c;
    };
    std::string ihdr;
    be32(ihdr, 1);
    be32(ihdr, 1);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr, 13) +
                              chunk("tEXt", std::string("Comment\0x", 9), 0x7FFFFFFF);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("claims.png"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) state.SkipWithError("cannot write");
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    for (auto _ : state) {
        NaBmp target;
        try {
            readImageFile(target, path.toStdWString());
            state.SkipWithError("read");
        } catch (...) {
        }
    }
}
BENCHMARK(BM_ImageRefuseHugeChunkClaim)->Unit(benchmark::kMicrosecond);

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

// Damaged files the reader refuses: 100,000 nested elements (0) and 100,000 side by side (1).
void BM_SettingsRefuseHostileFile(benchmark::State& state) {
    QByteArray bytes = "<?xml version=\"1.0\"?><ApplicationState>";
    for (int i = 0; i < 100000; ++i) bytes += state.range(0) == 0 ? "<a>" : "<Unknown/>";
    if (state.range(0) == 0)
        for (int i = 0; i < 100000; ++i) bytes += "</a>";
    bytes += "</ApplicationState>";
    for (auto _ : state) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        QDomDocument doc;
        if (NaSettingsFile::parse(in, doc)) state.SkipWithError("not refused");
    }
    state.SetLabel(state.range(0) == 0 ? "nested" : "side by side");
}
BENCHMARK(BM_SettingsRefuseHostileFile)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
