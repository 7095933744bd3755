#include "foundation/NaImageFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <QImage>
#include <QString>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <unistd.h>
#include <string>
#include <vector>

#include "support/NaDiskFailures.h"
#include "support/NaPeakMemory.h"

#include "foundation/NaBmp.h"
#include "foundation/NaException.h"

// All of this file in a namespace of its own: it compiles in a unity batch beside files that
// define the same file-local names.
namespace na_image_file_test_file {

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() /
                 ("velmora_img_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    std::wstring file(const std::string& name) const { return (m_path / name).wstring(); }
    std::string narrow(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs f and returns the message of the NaException<int> it throws (and checks code 0).
std::wstring thrownMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const NaException<int>& e) {
        std::wstring m;
        int code = -1;
        e.getMessage(m);
        e.getCode(code);
        EXPECT_EQ(code, 0);
        return m;
    }
    return L"(nothing thrown)";
}

const std::wstring kCannotOpen = L"ファイルが開けません。";
const std::wstring kWrongFormat = L"ファイルの形式が違います。";

NaBmp testImage(uint32_t w, uint32_t h) {
    NaBmp bmp(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            bmp.setPixel(int(x * 37 + y * 11), int(x * 5 + 100), int(y * 29 + 7), x, y);
    return bmp;
}

void expectSamePixels(const NaBmp& a, const NaBmp& b, int tolerance = 0) {
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    int worst = 0;
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = 0; x < a.width; ++x) {
            const uint8_t* p = a.pixels + y * a.rowBytes + 3 * x;
            const uint8_t* q = b.pixels + y * b.rowBytes + 3 * x;
            for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int(p[k]) - int(q[k])));
        }
    EXPECT_LE(worst, tolerance);
}

// ---- a small BMP builder for hand-made and broken files ----

void put16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A file with a 40-byte info header, `extra` bytes (palette or masks) after it, and the rows.
std::string makeBmp(int bits, int32_t w, int32_t h, const std::string& extra,
                    const std::string& rows, uint32_t compression = 0) {
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    const uint32_t offset = uint32_t(54 + extra.size());
    put32(s, 2, uint32_t(offset + rows.size()));
    put32(s, 10, offset);
    put32(s, 14, 40);
    put32(s, 18, uint32_t(w));
    put32(s, 22, uint32_t(h));
    put16(s, 26, 1);
    put16(s, 28, uint32_t(bits));
    put32(s, 30, compression);
    return s + extra + rows;
}

std::string paletteOf(std::initializer_list<uint32_t> rgb) {
    std::string p;
    for (uint32_t c : rgb) {
        p.push_back(char(c & 0xFF));          // blue
        p.push_back(char((c >> 8) & 0xFF));   // green
        p.push_back(char((c >> 16) & 0xFF));  // red
        p.push_back(0);
    }
    return p;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

Rgb at(const NaBmp& bmp, uint32_t x, uint32_t y) {
    uint8_t r = 0, g = 0, b = 0;
    EXPECT_TRUE(bmp.getPixel(r, g, b, x, y));
    return {r, g, b};
}

void decode(NaBmp& bmp, const std::string& bytes) {
    decodeBmp(bmp, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

TEST(NaImageFileTest, BmpWrittenLayout) {
    TempDir dir;
    NaBmp bmp(3, 2);
    bmp.setPixel(10, 20, 30, 0, 0);  // bottom-left: first pixel of the file
    bmp.setPixel(40, 50, 60, 2, 1);
    ASSERT_TRUE(writeBmpFile(bmp, dir.file("a.bmp"), false));
    const std::string s = readAll(dir.narrow("a.bmp"));
    ASSERT_EQ(s.size(), 78u);
    const unsigned char header[54] = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                      0,   0,   0,  3, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    EXPECT_EQ(std::memcmp(s.data(), header, 54), 0);
    EXPECT_EQ((unsigned char)s[54], 30);  // blue, green, red
    EXPECT_EQ((unsigned char)s[55], 20);
    EXPECT_EQ((unsigned char)s[56], 10);
    for (int i : {63, 64, 65, 75, 76, 77}) EXPECT_EQ(s[i], 0) << "padding at " << i;
    EXPECT_EQ((unsigned char)s[66 + 6], 60);

    ASSERT_TRUE(writeBmpFile(bmp, dir.file("g.bmp"), true));
    const std::string g = readAll(dir.narrow("g.bmp"));
    ASSERT_EQ(g.size(), 1086u);
    EXPECT_EQ((unsigned char)g[10], 0x36);  // 1078
    EXPECT_EQ((unsigned char)g[11], 0x04);
    EXPECT_EQ(g[28], 8);
    EXPECT_EQ((unsigned char)g[54 + 4 * 200], 200);  // grey palette entry (i, i, i, 0)
    EXPECT_EQ(g[54 + 4 * 200 + 3], 0);
    EXPECT_EQ((unsigned char)g[1078], 10);  // the red channel
    EXPECT_EQ(g[1081], 0);                  // one padding byte per row
    EXPECT_EQ((unsigned char)g[1082 + 2], 40);
}

TEST(NaImageFileTest, BmpRoundTripAndGrey) {
    TempDir dir;
    for (uint32_t w : {1u, 2u, 3u, 4u, 7u}) {
        const NaBmp src = testImage(w, 5);
        NaBmp back;
        writeImageFile(src, dir.file("rt.bmp"), false);
        readImageFile(back, dir.file("rt.bmp"));
        expectSamePixels(src, back);

        writeImageFile(src, dir.file("grey.bmp"), true);
        readImageFile(back, dir.file("grey.bmp"));
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const int red = at(src, x, y).r;
                EXPECT_EQ(at(back, x, y), (Rgb{red, red, red}));
            }
    }
}

TEST(NaImageFileTest, WrittenBmpOpensInQt) {
    // Qt's own BMP reader is an independent check that the header is standard.
    TempDir dir;
    const NaBmp src = testImage(5, 3);
    ASSERT_TRUE(writeBmpFile(src, dir.file("q.bmp"), false));
    QImage q(QString::fromStdString(dir.narrow("q.bmp")));
    ASSERT_FALSE(q.isNull());
    ASSERT_EQ(q.width(), 5);
    ASSERT_EQ(q.height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const Rgb c = at(src, uint32_t(x), uint32_t(2 - y));  // row 0 is the bottom
            EXPECT_EQ(qRed(q.pixel(x, y)), c.r);
            EXPECT_EQ(qBlue(q.pixel(x, y)), c.b);
        }
    ASSERT_TRUE(writeBmpFile(src, dir.file("qg.bmp"), true));
    QImage qg(QString::fromStdString(dir.narrow("qg.bmp")));
    ASSERT_FALSE(qg.isNull());
    EXPECT_EQ(qGreen(qg.pixel(4, 0)), at(src, 4, 2).r);
}

TEST(NaImageFileTest, ExtensionChoosesTheWay) {
    TempDir dir;
    const NaBmp src = testImage(4, 3);
    // Case of A-Z does not matter.
    for (const char* name : {"up.BMP", "mixed.Png", "pic.TIFF", "pic.Jpeg"}) {
        EXPECT_NO_THROW(writeImageFile(src, dir.file(name), false)) << name;
        NaBmp back;
        EXPECT_NO_THROW(readImageFile(back, dir.file(name))) << name;
        EXPECT_EQ(back.width, 4u) << name;
    }
    struct Refused {
        const char* name;
    } refused[] = {{"image.bmp.txt"}, {"nodot"}, {"a.webp"}, {"dir.png/x"}};
    for (const Refused& r : refused) {
        NaBmp back;
        EXPECT_EQ(thrownMessage([&] { readImageFile(back, dir.file(r.name)); }),
                  L"この形式のファイルは読み込めません。")
            << r.name;
        EXPECT_EQ(thrownMessage([&] { writeImageFile(src, dir.file(r.name), false); }),
                  L"この形式では書き出せません。")
            << r.name;
        EXPECT_FALSE(fs::exists(dir.narrow(r.name)));
    }
}

TEST(NaImageFileTest, BmpBitDepthsDecode) {
    struct Case {
        const char* what;
        std::string file;
        std::vector<Rgb> row0;  // expected pixels of buffer row 0
    } cases[] = {
        {"1-bit: bit 7 of the first byte is pixel 0",
         makeBmp(1, 3, 1, paletteOf({0x000000, 0xFF8040}), std::string("\xA0\0\0\0", 4)),
         {{255, 128, 64}, {0, 0, 0}, {255, 128, 64}}},
        {"4-bit: the high nibble is the left pixel",
         makeBmp(4, 3, 1, paletteOf({0x000000, 0x0000FF, 0x00FF00}) + std::string(13 * 4, '\0'),
                 std::string("\x21\x10\0\0", 4)),
         {{0, 255, 0}, {0, 0, 255}, {0, 0, 255}}},
        {"8-bit with colours used 2",
         [] {
             std::string f =
                 makeBmp(8, 2, 1, paletteOf({0x102030, 0x405060}), std::string("\x01\x00\0\0", 4));
             put32(f, 46, 2);
             return f;
         }(),
         {{0x40, 0x50, 0x60}, {0x10, 0x20, 0x30}}},
        {"8-bit index beyond the palette reads black",
         [] {
             std::string f =
                 makeBmp(8, 2, 1, paletteOf({0x102030, 0x405060}), std::string("\xC8\x01\0\0", 4));
             put32(f, 46, 2);
             return f;
         }(),
         {{0, 0, 0}, {0x40, 0x50, 0x60}}},
        {"16-bit: 0x7FFF is white, 0x0001 is blue 8",
         makeBmp(16, 2, 1, std::string(12, '\0'), std::string("\xFF\x7F\x01\x00", 4)),
         {{255, 255, 255}, {0, 0, 8}}},
        {"16-bit 565 masks",
         [] {
             std::string masks(12, '\0');
             put32(masks, 0, 0xF800);
             put32(masks, 4, 0x07E0);
             put32(masks, 8, 0x001F);
             return makeBmp(16, 2, 1, masks, std::string("\xFF\xFF\x20\x00", 4), 3);
         }(),
         {{255, 255, 255}, {0, 4, 0}}},
        {"24-bit", makeBmp(24, 1, 1, "", std::string("\x01\x02\x03\0", 4)), {{3, 2, 1}}},
        {"32-bit: the low three bytes",
         makeBmp(32, 1, 1, "", std::string("\x01\x02\x03\x04", 4)),
         {{3, 2, 1}}},
    };
    for (const Case& c : cases) {
        NaBmp bmp;
        ASSERT_NO_THROW(decode(bmp, c.file)) << c.what;
        ASSERT_EQ(bmp.width, c.row0.size()) << c.what;
        for (uint32_t x = 0; x < bmp.width; ++x) EXPECT_EQ(at(bmp, x, 0), c.row0[x]) << c.what;
    }
}

TEST(NaImageFileTest, BmpRowOrderAndOffsets) {
    // Bottom-up: the file's first row is buffer row 0. Top-down (negative height): reversed.
    const std::string rows = std::string("\x01\x01\x01\0", 4) + std::string("\x02\x02\x02\0", 4);
    NaBmp up, down;
    decode(up, makeBmp(24, 1, 2, "", rows));
    decode(down, makeBmp(24, 1, -2, "", rows));
    EXPECT_EQ(at(up, 0, 0).r, 1);
    EXPECT_EQ(at(down, 0, 0).r, 2);
    EXPECT_EQ(down.height, 2u);

    // A longer info header with a gap before the rows: the header's own offset is used.
    std::string f(138, '\0');
    f[0] = 'B';
    f[1] = 'M';
    put32(f, 10, 138);
    put32(f, 14, 124);
    put32(f, 18, 1);
    put32(f, 22, 1);
    put16(f, 26, 1);
    put16(f, 28, 24);
    f += std::string("\x09\x08\x07\0", 4);
    NaBmp v5;
    decode(v5, f);
    EXPECT_EQ(at(v5, 0, 0), (Rgb{7, 8, 9}));

    // An offset that points beyond the file falls back to rows right after the header.
    std::string lying = makeBmp(24, 1, 1, "", std::string("\x04\x05\x06\0", 4));
    put32(lying, 10, 0x7FFFFFF0);
    NaBmp fallback;
    decode(fallback, lying);
    EXPECT_EQ(at(fallback, 0, 0), (Rgb{6, 5, 4}));
}

TEST(NaImageFileTest, BrokenBmpIsRefusedAndTargetKept) {
    const std::string good = makeBmp(24, 2, 2, "", std::string(16, '\x05'));
    auto with = [&](size_t at, uint32_t v, bool wide = true) {
        std::string f = good;
        if (wide)
            put32(f, at, v);
        else
            put16(f, at, v);
        return f;
    };
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"empty file", ""},
        {"shorter than the headers", good.substr(0, 40)},
        {"not BM", "XM" + good.substr(2)},
        {"2 bits per pixel", with(28, 2, false)},
        {"rows cut short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 54)},
        {"zero width", with(18, 0)},
        {"negative width", with(18, uint32_t(-5))},
        {"zero height", with(22, 0)},
        {"most negative height", with(22, 0x80000000u)},
        {"width beyond the data", with(18, 1000)},
        {"width far beyond the data", with(18, 0x10000000)},
        {"height far beyond the data", with(22, 0x7FFFFFFF)},
        {"huge picture",
         [&] {
             std::string f = with(18, 100000);
             put32(f, 22, 100000);
             return f;
         }()},
        {"info header beyond the file", with(14, 0xFFFFFFF0u)},
        {"core header of 12 bytes", with(14, 12)},
        {"run-length compression", with(30, 1)},
        {"bit masks on 24 bits", with(30, 3)},
        {"palette beyond the file",
         makeBmp(8, 1, 1, paletteOf({1, 2}), std::string("\0\0\0\0", 4))},
        {"colours used beyond the file",
         [] {
             std::string f = makeBmp(8, 1, 1, paletteOf({1}), std::string("\0\0\0\0", 4));
             put32(f, 46, 0x40000000);
             return f;
         }()},
        {"bit masks beyond the file", makeBmp(16, 1, 1, "", std::string("\0\0\0\0", 4), 3)},
    };
    for (const Case& c : cases) {
        NaBmp target(1, 1);
        target.setPixel(11, 22, 33, 0, 0);
        EXPECT_EQ(thrownMessage([&] { decode(target, c.file); }), kWrongFormat) << c.what;
        EXPECT_EQ(target.width, 1u) << c.what;
        EXPECT_EQ(at(target, 0, 0), (Rgb{11, 22, 33})) << c.what;
    }
}

TEST(NaImageFileTest, BrokenBmpFileOnDisk) {
    TempDir dir;
    writeAll(dir.narrow("cut.bmp"), makeBmp(24, 4, 4, "", std::string(20, '\x01')));
    NaBmp target;
    EXPECT_EQ(thrownMessage([&] { readImageFile(target, dir.file("cut.bmp")); }), kWrongFormat);
    EXPECT_EQ(thrownMessage([&] { readBmpFile(target, dir.file("missing.bmp")); }), kCannotOpen);
    EXPECT_EQ(thrownMessage([&] { readImageByCodec(target, dir.file("missing.png")); }),
              kCannotOpen);
    EXPECT_EQ(thrownMessage([&] { readBmpFile(target, dir.file("")); }), kCannotOpen);
    EXPECT_EQ(target.width, 0u);
}

TEST(NaImageFileTest, CodecRoundTripsKeepRowOrder) {
    TempDir dir;
    const NaBmp src = testImage(6, 4);
    struct Case {
        const char* name;
        int tolerance;
    } cases[] = {{"c.png", 0}, {"c.tif", 0}, {"c.tiff", 0}, {"c.gif", 0}, {"c.jpg", 40}};
    for (const Case& c : cases) {
        ASSERT_NO_THROW(writeImageFile(src, dir.file(c.name), false)) << c.name;
        NaBmp back;
        ASSERT_NO_THROW(readImageFile(back, dir.file(c.name))) << c.name;
        SCOPED_TRACE(c.name);
        expectSamePixels(src, back, c.tolerance);
        // The picture's top row is buffer row height - 1.
        QImage q(QString::fromStdString(dir.narrow(c.name)));
        ASSERT_FALSE(q.isNull());
        if (c.tolerance == 0) {
            EXPECT_EQ(qRed(q.pixel(5, 0)), at(src, 5, 3).r);
            EXPECT_EQ(qBlue(q.pixel(0, 3)), at(src, 0, 0).b);
        }
    }
}

TEST(NaImageFileTest, GifOfManyColoursStaysClose) {
    // 64 x 64 with 4096 distinct colours: the palette must be reduced to 256.
    TempDir dir;
    NaBmp src(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            src.setPixel(int(x * 4), int(y * 4), int((x + y) * 2), x, y);
    writeImageFile(src, dir.file("many.gif"), false);
    NaBmp back;
    readImageFile(back, dir.file("many.gif"));
    ASSERT_EQ(back.width, 64u);
    double sum = 0;
    int worst = 0;
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const Rgb a = at(src, x, y), b = at(back, x, y);
            const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            sum += d;
            worst = std::max(worst, d);
        }
    EXPECT_LT(sum / 4096.0, 12.0);
    EXPECT_LT(worst, 60);
}

TEST(NaImageFileTest, BrokenCodecFilesAreRefused) {
    TempDir dir;
    const NaBmp src = testImage(160, 120);
    writeImageFile(src, dir.file("ok.png"), false);
    writeImageFile(src, dir.file("ok.jpg"), false);
    writeImageFile(src, dir.file("ok.gif"), false);
    writeImageFile(src, dir.file("ok.tif"), false);
    const std::string png = readAll(dir.narrow("ok.png"));
    const std::string jpg = readAll(dir.narrow("ok.jpg"));
    const std::string gif = readAll(dir.narrow("ok.gif"));
    const std::string tif = readAll(dir.narrow("ok.tif"));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage.png", std::string(300, '\x5A')},
        {"empty.png", ""},
        {"header-only.png", png.substr(0, 40)},
        {"signature.jpg", jpg.substr(0, 4)},
        {"garbage.jpg", std::string(300, '\x01')},
        {"half.jpg", jpg.substr(0, jpg.size() / 2)},
        {"half.png", png.substr(0, png.size() / 2)},
        {"half.gif", gif.substr(0, gif.size() / 2)},
        {"half.tif", tif.substr(0, tif.size() / 2)},
        {"wrong-type.png", "GIF89a" + std::string(20, '\0')},
        // A picture the platform could decode, but not of a format we read.
        {"netpbm.png", std::string("P6\n1 1\n255\n\x01\x02\x03", 14)},
        {"xpm.jpg", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n"},
    };
    for (const Case& c : cases) {
        writeAll(dir.narrow(c.name), c.bytes);
        NaBmp target(1, 1);
        target.setPixel(1, 2, 3, 0, 0);
        EXPECT_EQ(thrownMessage([&] { readImageFile(target, dir.file(c.name)); }), kCannotOpen)
            << c.name;
        EXPECT_EQ(at(target, 0, 0), (Rgb{1, 2, 3})) << c.name;
    }
}

TEST(NaImageFileTest, FailedWritesSayWhatHappenedAndKeepOldFile) {
    TempDir dir;
    const NaBmp src = testImage(64, 64);
    const std::wstring cannotOpen = L"ファイルが書き込みモードで開けません。";
    const std::wstring diskFull = L"ディスク容量が足りません。";
    const char* const extensions[] = {".bmp", ".png", ".jpg", ".gif", ".tif"};
    fs::create_directories(dir.narrow("locked"));
    NaDiskFailures::SmallTmpfs tiny(64 * 1024);
    for (const char* ext : extensions) {
        fs::create_directories(dir.narrow(std::string("folder") + ext));
        writeAll(dir.narrow(std::string("locked/x") + ext), "previous");
        writeAll(dir.narrow(std::string("limited") + ext), "previous");
        if (tiny.mounted()) writeAll(tiny.path() + "/x" + ext, "previous");
    }
    if (tiny.mounted()) tiny.fill("filler", 0);
    struct Case {
        const char* what;
        std::string folder;  // where the file goes; empty: the case cannot be made here
        const char* name;    // the file's name without its extension
        bool oldFile;        // a previous file is there, and must stay
        rlim_t sizeLimit;    // what a file may grow to
        std::wstring message;
    } cases[] = {
        {"missing folder", dir.narrow("no/such/dir"), "x", false, RLIM_INFINITY, cannotOpen},
        {"target is a folder", dir.narrow(""), "folder", false, RLIM_INFINITY, cannotOpen},
        {"read-only folder", dir.narrow("locked"), "x", true, RLIM_INFINITY, cannotOpen},
        {"a folder that takes no files", "/proc", "x", false, RLIM_INFINITY, cannotOpen},
        {"file-size limit", dir.narrow(""), "limited", true, 16, diskFull},
        {"full disk", tiny.mounted() ? tiny.path() : std::string(), "x", true, RLIM_INFINITY,
         diskFull},
    };
    ::chmod(dir.narrow("locked").c_str(), 0555);
    for (const Case& c : cases) {
        if (c.folder.empty()) continue;
        for (const char* ext : extensions) {
            const std::string path = c.folder + "/" + c.name + ext;
            std::wstring message;
            {
                NaDiskFailures::FileSizeLimit limit(c.sizeLimit);
                NaDiskFailures::NoPermissionOverride asUser;
                message =
                    thrownMessage([&] { writeImageFile(src, fs::path(path).wstring(), false); });
            }
            // The words, then the file and the system's reason.
            EXPECT_EQ(message.substr(0, message.find(L'\n')), c.message) << c.what << " " << ext;
            EXPECT_TRUE(message.find(L'\n') != std::wstring::npos &&
                        message.substr(message.find(L'\n') + 1)
                            .starts_with(fs::path(path).wstring() + L": "))
                << c.what << " " << ext;
            if (c.oldFile) {
                EXPECT_EQ(readAll(path), "previous") << c.what << " " << ext;
            }
        }
    }
    ::chmod(dir.narrow("locked").c_str(), 0755);
    EXPECT_TRUE(fs::is_directory(dir.narrow("folder.png")));
    EXPECT_FALSE(writeBmpFile(src, dir.file("no/such/dir/x.bmp"), false));
    EXPECT_FALSE(writeImageByCodec(src, dir.file("no/such/dir/x.png")));

    // An empty picture cannot be encoded: the existing file stays as it was.
    writeImageFile(src, dir.file("keep.png"), false);
    const std::string before = readAll(dir.narrow("keep.png"));
    EXPECT_EQ(thrownMessage([&] { writeImageFile(NaBmp(), dir.file("keep.png"), false); }),
              L"ディスク容量が足りません。");
    EXPECT_EQ(readAll(dir.narrow("keep.png")), before);
}

TEST(NaImageFileTest, MutatedBmpHeadersNeverReadOutside) {
    // Random damage to the header fields of valid files of every depth, and random truncation:
    // the decoder either gives a picture or refuses with the format message (AddressSanitizer
    // builds check that it never reads outside the data).
    std::vector<std::string> seeds = {
        makeBmp(1, 9, 3, paletteOf({0, 0xFFFFFF}), std::string(12, '\x5A')),
        makeBmp(4, 5, 2, paletteOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}),
                std::string(8, '\x31')),
        makeBmp(8, 3, 3, paletteOf({0x10, 0x20, 0x30}) + std::string(253 * 4, '\x01'),
                std::string(12, '\x02')),
        makeBmp(16, 3, 2, std::string(12, '\0'), std::string(16, '\x7F')),
        makeBmp(24, 3, 2, "", std::string(24, '\x40')),
        makeBmp(32, 2, 2, "", std::string(16, '\x11')),
    };
    std::mt19937 rng(1234);
    const size_t fields[] = {2, 10, 14, 18, 22, 26, 28, 30, 34, 46, 50, 54};
    int decoded = 0, refused = 0;
    for (int k = 0; k < 20000; ++k) {
        std::string f = seeds[size_t(k) % seeds.size()];
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = fields[rng() % std::size(fields)];
            const uint32_t values[] = {0u,
                                       1u,
                                       0xFFFFFFFFu,
                                       0x80000000u,
                                       uint32_t(rng()),
                                       uint32_t(rng() % 64),
                                       uint32_t(rng() % 4096)};
            const uint32_t v = values[rng() % std::size(values)];
            if (at + 4 <= f.size()) put32(f, at, v);
        }
        if (rng() % 4 == 0) f.resize(rng() % (f.size() + 1));
        NaBmp target;
        try {
            decode(target, f);
            ++decoded;
            ASSERT_GT(target.width, 0u);
            ASSERT_GT(target.height, 0u);
        } catch (const NaException<int>& ex) {
            std::wstring m;
            ex.getMessage(m);
            ASSERT_EQ(m, kWrongFormat);
            ++refused;
        }
    }
    EXPECT_GT(decoded, 100);
    EXPECT_GT(refused, 100);
}

namespace {

void putBe32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// One PNG chunk: length, type, data and its CRC.
std::string pngChunk(const char* type, const std::string& data, uint32_t claimedLength) {
    std::string c;
    putBe32(c, claimedLength);
    std::string body = std::string(type, 4) + data;
    c += body;
    putBe32(c, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return c;
}

std::string pngHeader(uint32_t w, uint32_t h) {
    std::string ihdr;
    putBe32(ihdr, w);
    putBe32(ihdr, h);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr, 13);
}

// A genuine RGB PNG of w x h black pixels, compressed row by row (the rows are never all held).
std::string blackPng(uint32_t w, uint32_t h) {
    z_stream z{};
    deflateInit(&z, 1);
    const std::string row(1 + 3 * size_t(w), '\0');  // filter byte 0, then the pixels
    std::string idat;
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y < h; ++y) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return pngHeader(w, h) + pngChunk("IDAT", idat, uint32_t(idat.size())) +
           pngChunk("IEND", "", 0);
}

}  // namespace

TEST(NaImageFileTest, PngChunkLengthsAreCheckedBeforeDecoding) {
    // A text chunk that claims 2 GB in a file of 73 bytes: refused at once, without the decoder
    // allocating (and clearing, for many seconds) room for data that never comes.
    TempDir dir;
    const std::string header = pngHeader(1, 1);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"huge-text.png", header + pngChunk("tEXt", "Comment\0x", 0x7FFFFFFF)},
        {"over-2g.png", header + pngChunk("tEXt", "a", 0x80000001)},
        {"cut-short.png", header + pngChunk("tEXt", "0123456789", 100)},
        {"no-end.png", header},
    };
    for (const Case& c : cases) {
        writeAll(dir.narrow(c.name), c.bytes);
        NaBmp target;
        const NaPeakMemory peak;
        EXPECT_EQ(thrownMessage([&] { readImageFile(target, dir.file(c.name)); }), kCannotOpen)
            << c.name;
        EXPECT_LT(peak.growthKiB(), 64 << 10) << c.name;
    }

    // The same walk accepts a written file.
    NaBmp back;
    writeImageFile(testImage(5, 3), dir.file("fine.png"), false);
    EXPECT_NO_THROW(readImageFile(back, dir.file("fine.png")));
}

TEST(NaImageFileTest, LargeGenuinePicturesWithinTheCapAreRead) {
    // 6000 x 6000 decodes to 144 MB, beyond the codec's own default limit of 128 MB but well
    // inside our cap of 2^28 pixels. A header that claims more than the cap is refused.
    TempDir dir;
    writeAll(dir.narrow("large.png"), blackPng(6000, 6000));
    NaBmp big;
    ASSERT_NO_THROW(readImageFile(big, dir.file("large.png")));
    EXPECT_EQ(big.width, 6000u);
    EXPECT_EQ(big.height, 6000u);
    EXPECT_EQ(at(big, 5999, 5999), (Rgb{0, 0, 0}));

    // Flat pictures compress the most: our own files of one colour still read in every format.
    const NaBmp flat(2000, 2000);
    for (const char* name : {"flat.png", "flat.jpg", "flat.gif", "flat.tif"}) {
        writeImageFile(flat, dir.file(name), false);
        NaBmp back;
        EXPECT_NO_THROW(readImageFile(back, dir.file(name))) << name;
        EXPECT_EQ(back.width, 2000u) << name;
    }

    // Beyond the cap; and within it, but far more than a file of 600 bytes can describe: the
    // JPEG decoder would make up 16000 x 16000 grey pixels for seconds and call it a success.
    const std::string smallIdat = blackPng(16000, 1).substr(33);  // IDAT and IEND of one row
    writeAll(dir.narrow("beyond.png"), pngHeader(20000, 20000) + smallIdat);
    writeImageFile(testImage(16, 16), dir.file("small.jpg"), false);
    std::string claims = readAll(dir.narrow("small.jpg"));
    const size_t sof = claims.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    for (size_t at : {sof + 5, sof + 7}) {  // height, width: big-endian 16000
        claims[at] = char(16000 >> 8);
        claims[at + 1] = char(16000 & 0xFF);
    }
    writeAll(dir.narrow("claims.jpg"), claims);
    // A GIF frame of 7 x 5 placed at (16000, 16000): the decoder's picture would cover the offset.
    writeImageFile(testImage(7, 5), dir.file("small.gif"), false);
    std::string offside = readAll(dir.narrow("small.gif"));
    const size_t frame = 13 + ((offside[10] & 0x80) ? 3u * (2u << (offside[10] & 7)) : 0u);
    ASSERT_EQ(offside[frame], '\x2C');
    for (size_t at : {frame + 1, frame + 3}) {  // left, top: little-endian 16000
        offside[at] = char(16000 & 0xFF);
        offside[at + 1] = char(16000 >> 8);
    }
    writeAll(dir.narrow("offside.gif"), offside);
    // Refused before a decoder takes memory for the picture the file claims.
    for (const char* name : {"beyond.png", "claims.jpg", "offside.gif"}) {
        NaBmp kept(1, 1);
        const NaPeakMemory peak;
        EXPECT_EQ(thrownMessage([&] { readImageFile(kept, dir.file(name)); }), kCannotOpen) << name;
        EXPECT_LT(peak.growthKiB(), 64 << 10) << name;
        EXPECT_EQ(kept.width, 1u) << name;
    }
}

TEST(NaImageFileTest, BmpUnderACodecNameIsReadByOurOwnDecoder) {
    // A BMP file named ".jpg" reads as the BMP it is; a damaged one claiming 16 million rows is
    // refused at once instead of being handed to a decoder that believes it.
    TempDir dir;
    const NaBmp src = testImage(5, 4);
    writeAll(dir.narrow("really-bmp.jpg"), encodeBmp(src, false));
    NaBmp back;
    ASSERT_NO_THROW(readImageFile(back, dir.file("really-bmp.jpg")));
    expectSamePixels(src, back);

    std::string lying = encodeBmp(src, false);
    put32(lying, 22, uint32_t(-16186889));
    writeAll(dir.narrow("lying.jpg"), lying);
    NaBmp kept(1, 1);
    EXPECT_EQ(thrownMessage([&] { readImageFile(kept, dir.file("lying.jpg")); }), kCannotOpen);
    EXPECT_EQ(kept.width, 1u);
}

// The Qt image of a picture shows its top row first, red, green and blue in place, whatever the
// buffer's row padding; an empty picture gives a null image.
TEST(NaImageFileTest, BmpToQImageIsTopRowFirst) {
    NaBmp bmp(3, 2);
    bmp.setPixel(200, 100, 50, 0, 1);  // top left
    bmp.setPixel(1, 2, 3, 2, 0);       // bottom right
    for (uint32_t y = 0; y < 2; ++y) bmp.pixels[y * bmp.rowBytes + 9] = 0xAB;  // padding
    const QImage image = bmpToQImage(bmp);
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(0, 0), qRgb(200, 100, 50));
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_TRUE(bmpToQImage(NaBmp()).isNull());
}

// A Qt image of any format comes back as the picture it shows: its top row at buffer row
// height - 1, alpha dropped; a null image gives an empty picture.
TEST(NaImageFileTest, BmpFromQImageUndoesBmpToQImage) {
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.setPixel(0, 0, qRgba(200, 100, 50, 255));  // top left
    argb.setPixel(1, 0, qRgba(10, 20, 30, 255));
    argb.setPixel(2, 0, qRgba(7, 8, 9, 255));
    for (int x = 0; x < 3; ++x) argb.setPixel(x, 1, qRgba(1, 2, 3 + x, 255));
    const NaBmp bmp = bmpFromQImage(argb);
    ASSERT_EQ(bmp.width, 3u);
    ASSERT_EQ(bmp.height, 2u);
    uint8_t r = 0, g = 0, b = 0;
    ASSERT_TRUE(bmp.getPixel(r, g, b, 0, 1));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{200, 100, 50}));
    ASSERT_TRUE(bmp.getPixel(r, g, b, 2, 0));
    EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 2, 5}));
    const QImage back = bmpToQImage(bmp);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), argb.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(bmpFromQImage(QImage()).width, 0u);
}

}  // namespace na_image_file_test_file
