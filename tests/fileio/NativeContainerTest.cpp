// The container and the chunk stream: block chain, size patching across buffer flushes, the value
// encodings, embedded images, and saving that never harms the previous file.
#include <QDir>
#include <QFile>
#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "NativeTestSupport.h"

using namespace nt;

namespace {

constexpr uint32_t B = NaBqtFileIO::kBlockSize;

uint8_t patternByte(size_t i) {
    return static_cast<uint8_t>((i * 31 + (i >> 9)) & 0xFF);
}

// Writes a raw stream of `n` pattern bytes and returns the file.
Bytes rawFile(const Folder& folder, size_t n) {
    const std::wstring path = folder.file("raw.vlm");
    NaBqtFileIO io;
    io.openChunkFile();
    Bytes data(n);
    for (size_t i = 0; i < n; ++i) data[i] = patternByte(i);
    io.putBytes(data.data(), data.size());
    io.finishStream(path);
    return readAll(path);
}

std::vector<uint32_t> inflatedBlockSizes(const Bytes& file) {
    std::vector<uint32_t> sizes;
    size_t at = 12;
    while (at + 4 <= file.size()) {
        const uint32_t n = get32(file.data() + at);
        Bytes out(B);
        uLongf len = B;
        EXPECT_EQ(uncompress(out.data(), &len, file.data() + at + 4, n), Z_OK);
        sizes.push_back(static_cast<uint32_t>(len));
        at += 4 + n;
    }
    return sizes;
}

}  // namespace

TEST(NativeContainer, BlocksHoldTheBlockSizeAndTheLastHoldsTheRest) {
    struct Case {
        size_t stream;
        std::vector<uint32_t> blocks;
    };
    const Case cases[] = {{1, {1}},
                          {B, {B}},
                          {size_t(B) + 1, {B, 1}},
                          {2 * size_t(B), {B, B}},
                          {2 * size_t(B) + 7, {B, B, 7}}};
    Folder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        const Bytes file = rawFile(folder, c.stream);
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "vlm");
        EXPECT_EQ(file[3], 1);
        EXPECT_LE(get32(file.data() + 4), 32767u) << "the random word keeps a C runtime's range";
        EXPECT_EQ(get32(file.data() + 8), B);
        EXPECT_EQ(inflatedBlockSizes(file), c.blocks);

        // The reader hands the bytes back across the block boundaries, and nothing more.
        NaBqtFileIO reader;
        reader.openForReading(folder.file("raw.vlm"));
        Bytes back(c.stream);
        ASSERT_TRUE(reader.readBytes(back.data(), back.size()));
        for (size_t i = 0; i < back.size(); ++i)
            if (back[i] != patternByte(i)) FAIL() << "byte " << i;
        uint8_t extra;
        EXPECT_FALSE(reader.readBytes(&extra, 1));
    }
}

TEST(NativeContainer, ASizeFieldCutByABufferFlushIsPatchedInBothPlaces) {
    Folder folder;
    // The size field starts 4, 3, 2 and 1 bytes before the flush and right after it.
    for (int before : {6, 4, 3, 2, 1, 0}) {
        SCOPED_TRACE(before);
        NaBqtFileIO io;
        io.openChunkFile();
        Bytes filler(B - 2 - before, 0xEE);
        io.putBytes(filler.data(), filler.size());
        io.beginChunk(0x7001);
        Bytes payload(300, 0x42);
        io.putBytes(payload.data(), payload.size());
        io.beginChunk(0x7002);  // nested: the outer size counts the inner chunk whole
        io.putInt(5);
        io.endChunk();
        io.endChunk();
        io.finishStream(folder.file("patch.vlm"));
        const Bytes stream = streamOf(readAll(folder.file("patch.vlm")));
        const size_t at = filler.size();
        ASSERT_EQ(get16(stream.data() + at), 0x7001);
        EXPECT_EQ(get32(stream.data() + at + 2), 300u + 6 + 4);
        EXPECT_EQ(get16(stream.data() + at + 306), 0x7002);
        EXPECT_EQ(get32(stream.data() + at + 308), 4u);
    }
}

// Blocks go into the file as they fill, on one thread or several, before the chunks around them
// end. The file holds the stream exactly, with every size patched wherever its field fell (at a
// block's start or end, across a boundary, in the first block of a file of many); a block that
// holds no size field at all is exactly what `compress` makes of it.
TEST(NativeContainer, BlocksGoOutAsTheyFillAndOpenSizesArePatchedInTheFile) {
    struct Case {
        size_t lead;        // bytes before the outer chunk
        size_t innerField;  // stream position of the inner chunk's size field
    };
    const size_t b = B;
    const Case cases[] = {{0, 12}, {0, b - 4}, {0, b - 2}, {0, b}, {0, 2 * b - 1},
                          {b - 3, b + 20}, {b - 6, 2 * b - 3}, {b - 2, 3 * b - 4}};
    const int threadsBefore = NaBqtFileIO::compressionThreads();
    Folder folder;
    for (int threads : {1, 4}) {
        NaBqtFileIO::setCompressionThreads(threads);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << threads << " threads, lead " << c.lead
                                            << ", inner size at " << c.innerField);
            const size_t middle = c.innerField - 2 - (c.lead + 6);
            Bytes lead(c.lead), before(middle), payload(2 * b + 5), after(777), tail(b / 2);
            for (size_t i = 0; i < lead.size(); ++i) lead[i] = patternByte(i);
            for (size_t i = 0; i < before.size(); ++i) before[i] = patternByte(i + 11);
            for (size_t i = 0; i < payload.size(); ++i) payload[i] = patternByte(3 * i);
            for (size_t i = 0; i < after.size(); ++i) after[i] = patternByte(i + 5);
            for (size_t i = 0; i < tail.size(); ++i) tail[i] = patternByte(7 * i);
            const std::wstring path = folder.file("open.vlm");
            NaBqtFileIO io;
            if (threads == 1)
                io.openChunkFile();
            else
                io.openChunkFile(path);
            io.putBytes(lead.data(), lead.size());
            io.beginChunk(0x7001);
            io.putBytes(before.data(), before.size());
            io.beginChunk(0x7002);
            io.putBytes(payload.data(), payload.size());
            io.endChunk();
            io.putBytes(after.data(), after.size());
            io.endChunk();
            io.putBytes(tail.data(), tail.size());
            io.finishStream(path);

            const Bytes want =
                cat({lead, chunk(0x7001, cat({before, chunk(0x7002, payload), after})), tail});
            const Bytes file = readAll(path);
            ASSERT_EQ(streamOf(file), want);
            // Block by block: one that holds neither size field is compress's own output.
            const size_t outerField = c.lead + 2;
            size_t at = 12;
            for (size_t k = 0; at < file.size(); ++k) {
                const uint32_t n = get32(file.data() + at);
                const size_t begin = k * b, end = std::min(want.size(), begin + b);
                auto holds = [&](size_t field) { return field < end && field + 4 > begin; };
                if (!holds(outerField) && !holds(c.innerField)) {
                    uLongf len = compressBound(static_cast<uLong>(end - begin));
                    Bytes z(len);
                    ASSERT_EQ(compress2(z.data(), &len, want.data() + begin, end - begin,
                                        Z_DEFAULT_COMPRESSION),
                              Z_OK);
                    z.resize(len);
                    EXPECT_EQ(Bytes(file.begin() + at + 4, file.begin() + at + 4 + n), z)
                        << "block " << k;
                }
                at += 4 + n;
            }
        }
    }
    NaBqtFileIO::setCompressionThreads(threadsBefore);
}

TEST(NativeValues, StringsAreUtf16WithoutTerminator) {
    Folder folder;
    NaBqtFileIO io;
    io.openChunkFile();
    io.putString(L"");
    io.putString(L"a\x1D11E漢");  // a character beyond the 16-bit plane takes a surrogate pair
    io.finishStream(folder.file("s.vlm"));
    const Bytes stream = streamOf(readAll(folder.file("s.vlm")));
    const Bytes want = cat({chunk(0x0510, {}),
                            chunk(0x0510, {0x61, 0, 0x34, 0xD8, 0x1E, 0xDD, 0x22, 0x6F})});
    EXPECT_EQ(stream, want);

    NaBqtFileIO reader;
    reader.openForReading(folder.file("s.vlm"));
    std::wstring s = L"x";
    ASSERT_TRUE(reader.readString(s));
    EXPECT_EQ(s, L"");
    ASSERT_TRUE(reader.readString(s));
    EXPECT_EQ(s, L"a\x1D11E漢");
    EXPECT_FALSE(reader.readString(s)) << "the end of the stream is no string";
}

TEST(NativeValues, ReadersTakeOnlyWhatTheFormatSays) {
    Folder folder;
    // A bool byte of 2, a string cut at its first zero unit, a string of an odd length.
    const Bytes stream =
        cat({Bytes{2, 1}, chunk(0x0510, {'a', 0, 0, 0, 'b', 0}), chunk(0x0510, {'c', 0, 'd'}),
             pointb(1, 2, 3)});
    writeAll(folder.file("v.vlm"), fileOfStream(stream));
    NaBqtFileIO r;
    r.openForReading(folder.file("v.vlm"));
    EXPECT_FALSE(r.boolean());
    EXPECT_TRUE(r.boolean());
    EXPECT_EQ(r.string(), L"a");
    EXPECT_EQ(r.string(), L"cd");
    float x, y, z;
    // A point where a direction was expected.
    try {
        r.readDirection(x, y, z);
        FAIL() << "a point read as a direction";
    } catch (const NaException<int>& e) {
        std::wstring m;
        e.getMessage(m);
        EXPECT_EQ(m, L"ファイルが壊れています。");
    }
}

TEST(NativeValues, EmbeddedImagesStoreRowDifferences) {
    Folder folder;
    NaBmp column(1, 3);
    column.setPixel(10, 20, 30, 0, 0);
    column.setPixel(200, 100, 50, 0, 2);
    NaBmp flat(4, 2);
    flat.fillRect(9, 8, 7, 0, 3, 0, 1);
    NaBmp noisy(33, 17);
    for (uint32_t y = 0; y < 17; ++y)
        for (uint32_t x = 0; x < 33; ++x) noisy.setPixel(x * y, x + 5 * y, 255 - x, x, y);

    NaBqtFileIO io;
    io.openChunkFile();
    for (const NaBmp* b : {&column, &flat, &noisy}) io.putImage(*b);
    io.finishStream(folder.file("i.vlm"));
    const Bytes stream = streamOf(readAll(folder.file("i.vlm")));

    // Every pixel of a one-pixel-wide image as it is; every pixel equal to its left neighbour
    // after the first as zeros.
    auto inflated = [&stream](size_t at, size_t n) {
        Bytes out(n);
        uLongf len = n;
        EXPECT_EQ(uncompress(out.data(), &len, stream.data() + at + 4, get32(stream.data() + at)),
                  Z_OK);
        EXPECT_EQ(len, n);
        return out;
    };
    EXPECT_EQ(inflated(0, 9), (Bytes{30, 20, 10, 0, 0, 0, 50, 100, 200}));
    const size_t second = 4 + get32(stream.data());
    EXPECT_EQ(inflated(second, 24), (Bytes{7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           7, 8, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    NaBqtFileIO r;
    r.openForReading(folder.file("i.vlm"));
    for (const NaBmp* b : {&column, &flat, &noisy}) {
        NaBmp back;
        r.readImage(back, b->width, b->height);
        expectSameImage(back, *b);
    }
}

namespace {

// A document big enough to span several blocks (a mesh of many triangles).
void fillLargeDocument(CTalvixDoc& doc) {
    auto* solid = new NaTPolyMesh;
    for (int i = 0; i < 60000; ++i) {
        const double x = i % 300, y = i / 300;
        solid->addTriangle(Na3DTriangle(Na3DPoint(x, y, 0.3 * x), Na3DPoint(x + 1, y, 0.1 * y),
                                        Na3DPoint(x, y + 1, 0.2)),
                           0);
    }
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(doc.m_materials[0]);
    doc.m_figures.push_back(mesh);
}

int filesIn(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
}

}  // namespace

TEST(NativeSaving, AFailedSaveLeavesThePreviousFileAsItWas) {
    Folder folder;
    const std::wstring path = folder.file("doc.vlm");
    CTalvixDoc small;
    save(small, path);
    const Bytes before = readAll(path);
    ASSERT_FALSE(before.empty());

    CTalvixDoc large;
    fillLargeDocument(large);
    // The file system refuses to let any file grow beyond 64 KiB during the save.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    int code = -1;
    try {
        save(large, path);
    } catch (const NaException<int>& e) {
        e.getCode(code);
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 2) << "a save that could not be written is reported";
    EXPECT_EQ(readAll(path), before) << "the previous file is untouched";
    EXPECT_EQ(filesIn(folder.dir.path()), 1) << "no temporary file stays beside it";

    // A target that is a folder is refused before anything is written.
    const std::wstring dirPath = folder.file("a-folder.vlm");
    QDir().mkpath(QString::fromStdWString(dirPath));
    EXPECT_THROW(save(small, dirPath), NaException<int>);
    EXPECT_TRUE(QFileInfo(QString::fromStdWString(dirPath)).isDir());

    // With room again the same save succeeds and reads back.
    save(large, path);
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, path));
    ASSERT_EQ(back.m_figures.size(), 1u);
    EXPECT_EQ(static_cast<Na3DViewTPolyMesh*>(back.m_figures[0])->getTriangleCount(),
              static_cast<Na3DViewTPolyMesh*>(large.m_figures[0])->getTriangleCount());
}

// Saving over another user's file (as root may, or a user in a shared folder) leaves the file that
// user's, with its permissions: the new file takes the old one's owner and mode.
TEST(NativeSaving, TheFileKeepsItsOwnerAndPermissions) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can save over another user's file";
    constexpr uid_t kOther = 65534;
    Folder folder;
    const std::wstring path = folder.file("users.vlm");
    CTalvixDoc doc;
    save(doc, path);
    const QByteArray name = QFile::encodeName(QString::fromStdWString(path));
    ASSERT_EQ(::chown(name.constData(), kOther, kOther), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);

    doc.m_figures.push_back(cubeMesh(doc.m_materials[0], 3));
    save(doc, path);
    struct stat st {};
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kOther);
    EXPECT_EQ(st.st_gid, kOther);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    CTalvixDoc back;
    ASSERT_TRUE(openInto(back, path));
    EXPECT_EQ(back.m_figures.size(), 1u);
}

namespace {

// In this (forked) process, no thread can start from now on, as when the system has no memory
// left for a thread's stack: every new thread would need a stack of 64 GiB, and the address space
// may grow by 1 GiB at most. False when that could not be set up.
bool refuseNewThreads() {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    const bool huge = pthread_attr_setstacksize(&attr, size_t(64) << 30) == 0 &&
                      pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
    if (!huge) return false;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    rlim_t used = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:")) used = line.mid(7).trimmed().split(' ')[0].toULongLong() << 10;
    rlimit as{};
    getrlimit(RLIMIT_AS, &as);
    as.rlim_cur = used + (rlim_t(1) << 30);
    if (used == 0 || setrlimit(RLIMIT_AS, &as) != 0) return false;
    try {
        std::thread probe([] {});
        probe.join();
        return false;  // a thread started after all
    } catch (const std::system_error&) {
        return true;
    }
}

}  // namespace

// Where the system gives the save no thread to compress on (memory for threads has run out), the
// save compresses on its own thread: the file is written, and is the file the workers would have
// written. Reading it back, which inflates ahead on threads of its own, does without them too.
TEST(NativeSaving, ASaveWhoseWorkersCannotStartCompressesOnItsOwnThread) {
    Folder folder;
    CTalvixDoc large;
    fillLargeDocument(large);
    const int threadsBefore = NaBqtFileIO::compressionThreads();
    NaBqtFileIO::setCompressionThreads(4);
    save(large, folder.file("workers.vlm"));
    const Bytes withWorkers = readAll(folder.file("workers.vlm"));
    ASSERT_GE(inflatedBlockSizes(withWorkers).size(), 3u) << "too small to be read ahead";

    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(120);  // a save that waits for workers that never came fails, not hangs
        if (!refuseNewThreads()) ::_exit(10);
        try {
            save(large, folder.file("alone.vlm"));
        } catch (...) {
            ::_exit(11);
        }
        CTalvixDoc back;
        if (!openInto(back, folder.file("alone.vlm")) || back.m_figures.size() != 1) ::_exit(12);
        const auto* mesh = static_cast<Na3DViewTPolyMesh*>(back.m_figures[0]);
        ::_exit(mesh->getTriangleCount() ==
                        static_cast<Na3DViewTPolyMesh*>(large.m_figures[0])->getTriangleCount()
                    ? 0
                    : 13);
    }
    NaBqtFileIO::setCompressionThreads(threadsBefore);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the save ended the process with signal "
                                      << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 10) << "threads could not be refused here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: the save failed, 12: it did not read back, "
                                         "13: it read back otherwise";
    // The same bytes as the workers wrote, but for the header's random word.
    Bytes alone = readAll(folder.file("alone.vlm"));
    ASSERT_EQ(alone.size(), withWorkers.size());
    std::copy(withWorkers.begin() + 4, withWorkers.begin() + 8, alone.begin() + 4);
    EXPECT_TRUE(alone == withWorkers);
    EXPECT_EQ(filesIn(folder.dir.path()), 2) << "no temporary file stays";
}
