// The animation output: the AVI file as a RIFF reader of the tests' own and an independent
// decoder (ffprobe/ffmpeg) read it, the stream's time base, the names of numbered images, TGA
// files, the fit of a capture to the output size, and the failures (a folder that cannot take
// the file, a full disk, the 1 GiB of RIFF 1.0).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

#include "RiffReader.h"
#include "fileio/animation/NaAnimationImages.h"
#include "fileio/animation/NaAnimationOutput.h"
#include "fileio/animation/NaAviWriter.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"

namespace {

// A picture whose every pixel tells its frame and place: red = frame * 20, green = x, blue = y.
NaBmp patterned(uint32_t w, uint32_t h, int frame) {
    NaBmp b(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) b.setPixel(frame * 20, int(x), int(y), x, y);
    return b;
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// Lowers the file-size limit of the process for its lifetime: writes past it fail with EFBIG,
// as on a full disk.
struct FileSizeLimit {
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    rlimit old{};
    void (*previous)(int) = nullptr;
};

}  // namespace

TEST(AviOutput, TimeBaseComesFromTheIntervalRoundedInDouble) {
    struct Case {
        double interval;
        uint32_t scale, rate;
    };
    const Case cases[] = {{0.1, 1, 10},        {0.04, 4, 100},  {double(0.04f), 4, 100},
                          {double(0.1f), 1, 10}, {0.125, 125, 1000}, {0.25, 25, 100},
                          {2.0, 2, 1},          {0.00001, 1, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        uint32_t scale = 0, rate = 0;
        ASSERT_TRUE(NaAviWriter::scaleAndRate(c.interval, scale, rate));
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(rate, c.rate);
    }
    uint32_t s, r;
    EXPECT_FALSE(NaAviWriter::scaleAndRate(0, s, r));
    EXPECT_FALSE(NaAviWriter::scaleAndRate(-1, s, r));
    EXPECT_FALSE(NaAviWriter::scaleAndRate(std::nan(""), s, r));
}

TEST(AviOutput, TheFileIsARiffAviThatAReaderWalks) {
    QTemporaryDir dir;
    // Width 5: rows of 15 bytes padded to 16.
    const std::string path = utf8(dir.filePath(QStringLiteral("move.avi")));
    NaAviWriter writer;
    ASSERT_TRUE(writer.open(std::wstring(path.begin(), path.end()), 0.25, 5, 3));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path))) << "nothing at the path until closed";
    for (int f = 0; f < 3; ++f) ASSERT_EQ(writer.writeFrame(patterned(5, 3, f)), NaAviWriter::Result::Ok);
    ASSERT_TRUE(writer.close());

    RiffFile avi(path);
    ASSERT_TRUE(avi.ok);
    ASSERT_EQ(avi.root.children.size(), 1u);
    const RiffChunk& riff = avi.root.children[0];
    EXPECT_EQ(riff.id, "RIFF");
    EXPECT_EQ(riff.type, "AVI ");
    EXPECT_EQ(uint64_t(riff.size) + 8, avi.bytes.size());

    const RiffChunk* avih = avi.find({"AVI ", "hdrl", "avih"});
    ASSERT_NE(avih, nullptr);
    ASSERT_EQ(avih->size, 56u);
    const uint64_t h = RiffFile::data(*avih);
    EXPECT_EQ(avi.u32(h), 250000u) << "microseconds per frame";
    EXPECT_EQ(avi.u32(h + 12), 0x10u) << "AVIF_HASINDEX";
    EXPECT_EQ(avi.u32(h + 16), 3u) << "total frames";
    EXPECT_EQ(avi.u32(h + 24), 1u) << "streams";
    EXPECT_EQ(avi.u32(h + 32), 5u);
    EXPECT_EQ(avi.u32(h + 36), 3u);

    const RiffChunk* strh = avi.find({"AVI ", "hdrl", "strl", "strh"});
    ASSERT_NE(strh, nullptr);
    const uint64_t s = RiffFile::data(*strh);
    EXPECT_EQ(avi.tag(s), "vids");
    EXPECT_EQ(avi.tag(s + 4), "DIB ");
    EXPECT_EQ(avi.u32(s + 20), 25u) << "scale";
    EXPECT_EQ(avi.u32(s + 24), 100u) << "rate";
    EXPECT_EQ(avi.u32(s + 32), 3u) << "length";
    EXPECT_EQ(avi.u32(s + 40), 0xFFFFFFFFu) << "quality";
    EXPECT_EQ(avi.u16(s + 52), 5u);
    EXPECT_EQ(avi.u16(s + 54), 3u);

    const RiffChunk* strf = avi.find({"AVI ", "hdrl", "strl", "strf"});
    ASSERT_NE(strf, nullptr);
    const uint64_t f = RiffFile::data(*strf);
    EXPECT_EQ(avi.u32(f), 40u);
    EXPECT_EQ(avi.u32(f + 4), 5u);
    EXPECT_EQ(avi.u32(f + 8), 3u) << "positive: bottom-up rows";
    EXPECT_EQ(avi.u16(f + 12), 1u);
    EXPECT_EQ(avi.u16(f + 14), 24u);
    EXPECT_EQ(avi.u32(f + 16), 0u) << "BI_RGB";
    const RiffChunk* strn = avi.find({"AVI ", "hdrl", "strl", "strn"});
    ASSERT_NE(strn, nullptr);
    EXPECT_EQ(std::string(avi.bytes.data() + RiffFile::data(*strn)), "video");

    const RiffChunk* movi = avi.find({"AVI ", "movi"});
    ASSERT_NE(movi, nullptr);
    ASSERT_EQ(movi->children.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const RiffChunk& frame = movi->children[k];
        EXPECT_EQ(frame.id, "00db");
        ASSERT_EQ(frame.size, 16u * 3);
        const NaBmp want = patterned(5, 3, k);
        EXPECT_EQ(std::memcmp(avi.bytes.data() + RiffFile::data(frame), want.pixels, 48), 0);
    }
    const RiffChunk* idx1 = avi.find({"AVI ", "idx1"});
    ASSERT_NE(idx1, nullptr);
    ASSERT_EQ(idx1->size, 3u * 16);
    const uint64_t moviTag = movi->offset + 8;
    for (int k = 0; k < 3; ++k) {
        const uint64_t e = RiffFile::data(*idx1) + 16 * k;
        EXPECT_EQ(avi.tag(e), "00db");
        EXPECT_EQ(avi.u32(e + 4), 0x10u) << "AVIIF_KEYFRAME";
        EXPECT_EQ(moviTag + avi.u32(e + 8), movi->children[k].offset) << "offset from 'movi'";
        EXPECT_EQ(avi.u32(e + 12), 48u);
    }
}

TEST(AviOutput, AnIndependentDecoderReadsTheFrames) {
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffprobe.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffprobe and ffmpeg are not installed (Debian package ffmpeg)";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("decoded.avi"));
    NaAnimationOutput out;
    NaAnimationOutput::Settings settings;
    settings.path = path.toStdWString();
    settings.interval = 0.04f;
    settings.width = 33;  // rows of 99 bytes padded to 100
    settings.height = 20;
    ASSERT_TRUE(out.open(settings));
    std::wstring message;
    for (int f = 0; f < 10; ++f)
        ASSERT_EQ(out.writePicture(patterned(33, 20, f), f + 1, message), NaAnimationOutput::kWritten);
    ASSERT_TRUE(out.close(message));

    QProcess probe;
    probe.start(ffprobe, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                          QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                          QStringLiteral("-show_entries"),
                          QStringLiteral("stream=width,height,nb_read_frames,r_frame_rate"),
                          QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"), path});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QString report = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("width=33"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("height=20"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("nb_read_frames=10"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("r_frame_rate=25/1"))) << report.toStdString();

    // The decoded pixels, top row first: frame k's red is 20 k, green x, blue the row from the
    // bottom.
    QProcess decode;
    decode.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                          QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                          QStringLiteral("rgb24"), QStringLiteral("-")});
    ASSERT_TRUE(decode.waitForFinished(60000));
    const QByteArray raw = decode.readAllStandardOutput();
    ASSERT_EQ(raw.size(), 10 * 33 * 20 * 3);
    for (int k = 0; k < 10; ++k) {
        const auto* frame = reinterpret_cast<const uint8_t*>(raw.data()) + k * 33 * 20 * 3;
        // Top-left pixel: x 0, bottom-up row 19.
        EXPECT_EQ(frame[0], k * 20);
        EXPECT_EQ(frame[1], 0);
        EXPECT_EQ(frame[2], 19);
        // Bottom-right pixel: x 32, row 0.
        const uint8_t* last = frame + (19 * 33 + 32) * 3;
        EXPECT_EQ(last[0], k * 20);
        EXPECT_EQ(last[1], 32);
        EXPECT_EQ(last[2], 0);
    }
}

TEST(AviOutput, FailuresLeaveNoHalfFile) {
    QTemporaryDir dir;
    NaAviWriter writer;
    // A folder that does not exist: the file cannot be created.
    EXPECT_FALSE(writer.open(dir.filePath(QStringLiteral("none/x.avi")).toStdWString(), 0.1, 4, 4));
    EXPECT_FALSE(writer.isOpen());

    // Past the size limit: the frame is refused, the frames before it make a complete file.
    const QString limited = dir.filePath(QStringLiteral("limited.avi"));
    ASSERT_TRUE(writer.open(limited.toStdWString(), 0.1, 16, 16));
    const uint64_t frame = 8 + 16 * 48;
    writer.setSizeLimit(NaAviWriter::kFirstFrameOffset + 2 * frame + 8 + 2 * 16);
    EXPECT_EQ(writer.writeFrame(patterned(16, 16, 0)), NaAviWriter::Result::Ok);
    EXPECT_EQ(writer.writeFrame(patterned(16, 16, 1)), NaAviWriter::Result::Ok);
    EXPECT_EQ(writer.writeFrame(patterned(16, 16, 2)), NaAviWriter::Result::TooLarge);
    ASSERT_TRUE(writer.close());
    RiffFile two(limited.toStdString());
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.find({"AVI ", "movi"})->children.size(), 2u);
    EXPECT_EQ(two.bytes.size(), NaAviWriter::kFirstFrameOffset + 2 * frame + 8 + 2 * 16);

    // A full disk in the middle: the recording fails and neither a half file nor the loss of the
    // file that was there before.
    const QString full = dir.filePath(QStringLiteral("full.avi"));
    {
        QFile old(full);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    NaAnimationOutput out;
    NaAnimationOutput::Settings settings;
    settings.path = full.toStdWString();
    settings.width = settings.height = 64;
    ASSERT_TRUE(out.open(settings));
    std::wstring message;
    int result = 0;
    {
        FileSizeLimit limit(NaAviWriter::kFirstFrameOffset + 3 * (8 + 64 * 64 * 3));
        for (int f = 0; f < 5 && result == 0; ++f)
            result = out.writePicture(patterned(64, 64, f), f + 1, message);
    }
    EXPECT_EQ(result, NaAnimationOutput::kWriteFailed);
    EXPECT_EQ(message, L"ディスク容量が足りません。\n" + settings.path + L": " +
                           QString::fromLocal8Bit(std::strerror(EFBIG)).toStdWString());
    out.abandon();
    QFile kept(full);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")),
              QStringList()) << "no temporary file is left";

    // A frame that fails for another reason than room is not called a full disk.
    ASSERT_TRUE(out.open(settings));
    EXPECT_EQ(out.writePicture(NaBmp(), 1, message), NaAnimationOutput::kWriteFailed);
    EXPECT_EQ(message, L"ファイルの書き込み中にエラーが発生しました。");
    out.abandon();
}

TEST(AnimationImages, NamesComeFromTheFileNameAlone) {
    struct Case {
        const wchar_t* path;
        bool avi;
        const wchar_t* second;  // the file of frame 2 of a numbered recording
    };
    const Case cases[] = {
        {L"anim", true, nullptr},
        {L"anim.AVI", true, nullptr},
        {L"/out/anim.avi", true, nullptr},
        {L"/out/my.dir/anim", true, nullptr},  // the folder's dot does not count
        {L"anim.gif", false, L"anim2.bmp"},
        {L"/out/walk.png", false, L"/out/walk2.png"},
        {L"/out/my.dir/walk.png", false, L"/out/my.dir/walk2.png"},
        {L"shot.JPG", false, L"shot2.JPG"},
        {L"frame.tga", false, L"frame2.tga"},
        {L"a.b.bmp", false, L"a.b2.bmp"},
        {L"x.jpeg", false, L"x2.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(QString::fromWCharArray(c.path).toStdString()));
        EXPECT_EQ(naIsAviOutputPath(c.path), c.avi);
        if (c.second) {
            EXPECT_EQ(naAnimationImagePath(c.path, 2), c.second);
        }
    }
}

TEST(AnimationImages, TgaFilesAreUncompressedBottomUp) {
    QTemporaryDir dir;
    const NaBmp picture = patterned(3, 2, 4);
    const std::string bytes = naEncodeTga(picture);
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 3);
    EXPECT_EQ(bytes[2], 2) << "uncompressed true colour";
    EXPECT_EQ(uint8_t(bytes[12]), 3);
    EXPECT_EQ(uint8_t(bytes[14]), 2);
    EXPECT_EQ(bytes[16], 24);
    EXPECT_EQ(bytes[17], 0) << "bottom-left origin";
    // Pixel (2, 1): blue 1, green 2, red 80, in the row of y = 1 (the second).
    EXPECT_EQ(uint8_t(bytes[18 + 9 + 6]), 1);
    EXPECT_EQ(uint8_t(bytes[18 + 9 + 7]), 2);
    EXPECT_EQ(uint8_t(bytes[18 + 9 + 8]), 80);

    const QString path = dir.filePath(QStringLiteral("walk1.tga"));
    naWriteAnimationImage(picture, path.toStdWString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), bytes);

    // A numbered recording through the output: frames 1 and 2 as TGA files.
    NaAnimationOutput out;
    NaAnimationOutput::Settings settings;
    settings.path = dir.filePath(QStringLiteral("seq.tga")).toStdWString();
    settings.isAvi = false;
    ASSERT_TRUE(out.open(settings));
    std::wstring message;
    EXPECT_EQ(out.writePicture(picture, 1, message), NaAnimationOutput::kWritten);
    EXPECT_EQ(out.writePicture(picture, 2, message), NaAnimationOutput::kWritten);
    EXPECT_TRUE(out.close(message));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("seq1.tga"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("seq2.tga"))));
    // A folder that is not there: the writer's message comes back.
    for (const char* name : {"none/seq.png", "none/seq.tga"}) {
        settings.path = dir.filePath(QString::fromLatin1(name)).toStdWString();
        ASSERT_TRUE(out.open(settings));
        EXPECT_EQ(out.writePicture(picture, 1, message), NaAnimationOutput::kWriteFailed);
        // The words, then the numbered file and the system's reason.
        EXPECT_EQ(message.substr(0, message.find(L'\n')), L"ファイルが書き込みモードで開けません。")
            << name;
        EXPECT_NE(message.find(L"/none/seq1."), std::wstring::npos) << name;
    }
}

TEST(AnimationImages, ACaptureIsScaledToCoverAndCutInTheMiddle) {
    // 640 x 480 with red telling the column: fitted to 320 x 320 it is scaled to 426 x 320 and
    // columns 53..372 of that are kept.
    NaBmp capture(640, 480);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) capture.setPixel(int(x * 255 / 639), 0, 0, x, y);
    NaBmp out;
    ASSERT_TRUE(naFitFrame(out, capture, 320, 320));
    ASSERT_EQ(out.width, 320u);
    ASSERT_EQ(out.height, 320u);
    uint8_t r, g, b;
    out.getPixel(r, g, b, 0, 100);
    EXPECT_NEAR(r, 53 * 1.5 * 255 / 639, 3);
    out.getPixel(r, g, b, 319, 100);
    EXPECT_NEAR(r, 372 * 1.5 * 255 / 639, 3);
    // The same size is copied.
    ASSERT_TRUE(naFitFrame(out, capture, 640, 480));
    EXPECT_EQ(std::memcmp(out.pixels, capture.pixels, capture.rowBytes * 480), 0);
    EXPECT_FALSE(naFitFrame(out, NaBmp(), 10, 10));
}
