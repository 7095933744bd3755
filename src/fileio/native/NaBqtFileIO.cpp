// The container (header, compressed blocks, temporary chunk file), the chunk stream and the
// value encodings of native documents.
#include "fileio/native/NaBqtFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>

#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeTargetFile.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"

namespace {

constexpr char kMagic[3] = {'v', 'l', 'm'};
constexpr uint8_t kVersion = 1;
// The largest picture an embedded image may hold (the image reader's cap).
constexpr uint64_t kMaxImagePixels = uint64_t(1) << 28;
// No zlib stream inflates to more than about 1032 times its length; a claimed image size beyond
// that cannot come from the stored bytes, and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1100;

std::atomic<int> g_compressionThreads{
    static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))};

[[noreturn]] void throwCode(const wchar_t* message, int code) {
    throw NaException<int>(message, code);
}

// The random word of the header: ignored by readers, kept in the range a C runtime's rand gives.
uint32_t randomWord() {
    static uint32_t x = static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ 0x5bd1e995u);
    x = x * 214013u + 2531011u;
    return (x >> 16) & 0x7FFFu;
}

std::filesystem::path temporaryFolder() {
    if (const char* tmp = std::getenv("TMP"); tmp && *tmp) return std::filesystem::path(tmp);
    std::error_code ec;
    std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : p;
}

bool preadAll(int fd, void* dst, size_t n, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(dst);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
    return true;
}

bool pwriteAll(int fd, const void* src, size_t n, uint64_t offset) {
    const auto* p = static_cast<const uint8_t*>(src);
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, p, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
        offset += static_cast<uint64_t>(r);
    }
    return true;
}

void putLE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

bool finite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

uint32_t getLE32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

NaBqtFileIO::NaBqtFileIO() = default;

void NaBqtFileIO::setCompressionThreads(int threads) {
    g_compressionThreads = std::max(1, threads);
}

int NaBqtFileIO::compressionThreads() {
    return g_compressionThreads;
}

void NaBqtFileIO::throwBroken() {
    throwCode(L"ファイルが壊れています。", 1);
}

void NaBqtFileIO::throwCancelled() {
    throwCode(L"", 5);
}

// ---- writing: the compressor ------------------------------------------------------------------

// Compresses blocks of the chunk file on worker threads as the writer hands them over, and
// appends each compressed block to an anonymous file of its own, remembering where it went.
// Every worker holds one block and its compressed form; nothing else of the stream is in memory.
struct NaBqtFileIO::Compressor {
    explicit Compressor(int chunkFd) : chunkFd(chunkFd) {}
    ~Compressor() { stop(); if (outFd >= 0) ::close(outFd); }

    int chunkFd;
    int outFd = -1;
    uint64_t outSize = 0;
    std::mutex mutex;
    std::condition_variable wake, idle;
    std::deque<std::pair<uint64_t, size_t>> queue;  // block, byte count
    std::vector<std::pair<uint64_t, uint32_t>> placed;  // per block: offset, length
    std::vector<std::thread> workers;
    int busy = 0;
    int error = 0;  // 0 none, 1 compression, 2 file
    bool stopping = false;

    void open(const std::string& folder) {
        outFd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (outFd < 0) {
            std::string pattern = folder + "/velmora-blocks-XXXXXX";
            outFd = ::mkstemp(pattern.data());
            if (outFd >= 0) ::unlink(pattern.c_str());
        }
        if (outFd < 0) throwCode(L"can't open file", 2);
    }

    // Compresses one block and appends it; returns the failure (0 none).
    int compressBlock(uint64_t block, size_t n, std::vector<uint8_t>& in,
                      std::vector<uint8_t>& out) {
        if (!preadAll(chunkFd, in.data(), n, block * kBlockSize)) return 2;
        uLongf length = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &length, in.data(), n, Z_DEFAULT_COMPRESSION) != Z_OK) return 1;
        uint64_t at;
        {
            std::lock_guard<std::mutex> lock(mutex);
            at = outSize;
            outSize += length;
            if (placed.size() <= block) placed.resize(block + 1, {0, 0});
            placed[block] = {at, static_cast<uint32_t>(length)};
        }
        return pwriteAll(outFd, out.data(), length, at) ? 0 : 2;
    }

    void start(int threads) {
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this] {
                std::vector<uint8_t> in(kBlockSize), out(compressBound(kBlockSize));
                std::unique_lock<std::mutex> lock(mutex);
                for (;;) {
                    wake.wait(lock, [this] { return stopping || !queue.empty(); });
                    if (queue.empty()) return;
                    const auto job = queue.front();
                    queue.pop_front();
                    ++busy;
                    lock.unlock();
                    const int failure = error ? 0 : compressBlock(job.first, job.second, in, out);
                    lock.lock();
                    if (failure && !error) error = failure;
                    --busy;
                    if (queue.empty() && busy == 0) idle.notify_all();
                }
            });
    }

    void submit(uint64_t block, size_t n) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (placed.size() <= block) placed.resize(block + 1, {0, 0});
            queue.emplace_back(block, n);
        }
        wake.notify_one();
    }

    // Waits until every submitted block is compressed; the failure (0 none).
    int finish() {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return queue.empty() && busy == 0; });
        return error;
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            queue.clear();
        }
        wake.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
    }
};

NaBqtFileIO::~NaBqtFileIO() {
    // The workers read the chunk file: they stop before it closes.
    m_compressor.reset();
    if (m_chunkFd >= 0) ::close(m_chunkFd);
    if (m_fd >= 0) ::close(m_fd);
}

// ---- writing: the temporary chunk file --------------------------------------------------------

void NaBqtFileIO::openChunkFile() {
    const std::string folder = temporaryFolder().string();
    // An anonymous file: it is gone whatever happens to the save, even a crash.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string pattern = folder + "/velmora-chunks-XXXXXX";
        fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::unlink(pattern.c_str());
    }
    if (fd < 0) throwCode(L"can't open file", 2);
    m_chunkFd = fd;
    m_streamSize = 0;
    m_buffer.assign(kBlockSize, 0);
    m_bufferPos = 0;
    m_chunkStack.clear();
    m_deferredBlocks.clear();
    m_compressor = std::make_unique<Compressor>(fd);
    m_compressor->open(folder);
}

bool NaBqtFileIO::blockHasPendingField(uint64_t block) const {
    const uint64_t begin = block * kBlockSize, end = begin + kBlockSize;
    for (uint64_t p : m_chunkStack)
        if (p < end && p + 4 > begin) return true;
    return false;
}

void NaBqtFileIO::blockWritten(uint64_t block) {
    if (blockHasPendingField(block)) {
        m_deferredBlocks.push_back(block);
        return;
    }
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(kBlockSize, m_streamSize - block * kBlockSize));
    // Workers start with the first whole block, so a document of one block makes no thread.
    const bool last = n < kBlockSize;
    if (m_compressor->workers.empty() && !last && compressionThreads() > 1)
        m_compressor->start(compressionThreads());
    if (!m_compressor->workers.empty()) {
        m_compressor->submit(block, n);
        return;
    }
    // No worker threads: compress here.
    std::vector<uint8_t> in(kBlockSize), out(compressBound(kBlockSize));
    if (const int failure = m_compressor->compressBlock(block, n, in, out))
        throwCode(failure == 1 ? L"zlib Error" : L"can't write file", failure == 1 ? 0 : 2);
}

void NaBqtFileIO::flushBuffer() {
    if (m_bufferPos == 0) return;
    const uint64_t at = m_streamSize - m_bufferPos;
    writeChunkFileAt(at, m_buffer.data(), m_bufferPos);
    m_bufferPos = 0;
    // Only whole blocks go now; the last, partial block goes when the stream is finished.
    if (m_streamSize - at == kBlockSize) blockWritten(at / kBlockSize);
}

void NaBqtFileIO::writeChunkFileAt(uint64_t offset, const void* bytes, size_t n) {
    if (!pwriteAll(m_chunkFd, bytes, n, offset)) throwCode(L"can't write file", 2);
}

void NaBqtFileIO::putBytesSlow(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Fill the buffer, write it as one piece, then whole pieces straight from the caller; the
    // remainder waits in the buffer.
    const size_t first = kBlockSize - m_bufferPos;
    std::memcpy(m_buffer.data() + m_bufferPos, p, first);
    m_bufferPos = kBlockSize;
    m_streamSize += first;
    flushBuffer();
    p += first;
    n -= first;
    while (n >= kBlockSize) {
        writeChunkFileAt(m_streamSize, p, kBlockSize);
        m_streamSize += kBlockSize;
        blockWritten(m_streamSize / kBlockSize - 1);
        p += kBlockSize;
        n -= kBlockSize;
    }
    std::memcpy(m_buffer.data(), p, n);
    m_bufferPos = n;
    m_streamSize += n;
}

void NaBqtFileIO::beginChunk() {
    m_chunkStack.push_back(m_streamSize);
    putInt(0);
}

void NaBqtFileIO::endChunk() {
    const uint64_t p = m_chunkStack.back();
    m_chunkStack.pop_back();
    const uint64_t size = m_streamSize - p - 4;
    // Sizes are u32: a chunk of 4 GiB or more cannot be stored.
    if (size > 0xFFFFFFFFu) throwCode(L"the document is too large", 0);
    uint8_t field[4];
    putLE32(field, static_cast<uint32_t>(size));
    const uint64_t s = m_streamSize - m_bufferPos;  // stream position of the first buffered byte
    if (p >= s) {
        std::memcpy(m_buffer.data() + (p - s), field, 4);
        return;
    }
    // Some of the field has gone to the file already, in blocks that have waited for it.
    const size_t k = static_cast<size_t>(std::min<uint64_t>(4, s - p));
    writeChunkFileAt(p, field, k);
    if (k < 4) std::memcpy(m_buffer.data(), field + k, 4 - k);
    for (size_t i = 0; i < m_deferredBlocks.size();) {
        const uint64_t b = m_deferredBlocks[i];
        if (!blockHasPendingField(b)) {
            m_deferredBlocks.erase(m_deferredBlocks.begin() + static_cast<long>(i));
            blockWritten(b);
        } else {
            ++i;
        }
    }
}

// ---- writing: compressing into the target -----------------------------------------------------

void NaBqtFileIO::finishStream(const std::wstring& path) {
    // The last, partial block (or nothing when the stream is a whole number of blocks).
    if (m_bufferPos > 0) {
        const uint64_t at = m_streamSize - m_bufferPos;
        writeChunkFileAt(at, m_buffer.data(), m_bufferPos);
        m_bufferPos = 0;
        blockWritten(at / kBlockSize);
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    const uint64_t blocks = (m_streamSize + kBlockSize - 1) / kBlockSize;
    const int error = m_compressor->finish();
    m_compressor->stop();
    if (error) throwCode(error == 1 ? L"zlib Error" : L"can't write file", error == 1 ? 0 : 2);
    if (!m_deferredBlocks.empty() || m_compressor->placed.size() < blocks)
        throwCode(L"can't write file", 2);

    NaNativeTargetFile target(path);
    if (!target.open()) throwCode(L"can't open file", 2);
    uint8_t header[12] = {'v', 'l', 'm', kVersion};
    putLE32(header + 4, randomWord());
    putLE32(header + 8, kBlockSize);
    target.write(header, sizeof header);
    std::vector<uint8_t> copy(compressBound(kBlockSize) + 4);
    for (uint64_t k = 0; k < blocks; ++k) {
        const auto [at, length] = m_compressor->placed[k];
        putLE32(copy.data(), length);
        if (!preadAll(m_compressor->outFd, copy.data() + 4, length, at)) {
            target.cancel();
            throwCode(L"can't write file", 2);
        }
        if (!target.write(copy.data(), length + 4)) break;
    }
    m_compressor.reset();
    ::close(m_chunkFd);
    m_chunkFd = -1;
    if (!target.commit()) throwCode(L"can't write file", 2);
}

// ---- writing: values -------------------------------------------------------------------------

void NaBqtFileIO::putColor(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t v[5] = {uint8_t(NaTag::Color & 0xFF), uint8_t(NaTag::Color >> 8), r, g, b};
    putBytes(v, 5);
}

void NaBqtFileIO::putTriple(uint16_t type, double x, double y, double z) {
    putShort(type);
    const float v[3] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    putBytes(v, 12);
}

void NaBqtFileIO::putQuad(double a, double b, double c, double d) {
    putShort(NaTag::Quad);
    const float v[4] = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                        static_cast<float>(d)};
    putBytes(v, 16);
}

void NaBqtFileIO::putPair(double a, double b) {
    putShort(NaTag::Pair);
    const float v[2] = {static_cast<float>(a), static_cast<float>(b)};
    putBytes(v, 8);
}

void NaBqtFileIO::putString(const std::wstring& s) {
    beginChunk(NaTag::String);
    // wchar_t holds UTF-32 here; files hold UTF-16.
    std::vector<char16_t> units;
    units.reserve(s.size());
    for (wchar_t wc : s) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
        }
    }
    putBytes(units.data(), units.size() * 2);
    endChunk();
}

void NaBqtFileIO::putMaterialNumber(uint32_t n) {
    putIntChunk(NaTag::MaterialNumber, n);
}

void NaBqtFileIO::putGroupNumber(uint32_t n) {
    putIntChunk(NaTag::GroupNumber, n);
}

void NaBqtFileIO::putShown(bool shown) {
    putBoolChunk(NaTag::Shown, shown);
}

void NaBqtFileIO::putIntChunk(uint16_t tag, uint32_t v) {
    beginChunk(tag);
    putInt(v);
    endChunk();
}

void NaBqtFileIO::putBoolChunk(uint16_t tag, bool v) {
    beginChunk(tag);
    putBool(v);
    endChunk();
}

void NaBqtFileIO::putFloatChunk(uint16_t tag, double v) {
    beginChunk(tag);
    putFloat(v);
    endChunk();
}

void NaBqtFileIO::putStringChunk(uint16_t tag, const std::wstring& s) {
    beginChunk(tag);
    putString(s);
    endChunk();
}

void NaBqtFileIO::putImage(const NaBmp& image) {
    const uint64_t w = image.width, h = image.height;
    const uint64_t row = w * 3;
    std::vector<uint8_t> coded(static_cast<size_t>(row * h));
    for (uint64_t y = 0; y < h && image.pixels; ++y) {
        const uint8_t* src = image.pixels + y * image.rowBytes;
        uint8_t* dst = coded.data() + y * row;
        // Every byte after the first pixel as its difference from the same byte of the pixel
        // before it: smooth pictures become runs of small numbers that compress well.
        for (uint64_t i = 0; i < row; ++i)
            dst[i] = static_cast<uint8_t>(i < 3 ? src[i] : src[i] - src[i - 3]);
    }
    uLongf length = compressBound(static_cast<uLong>(coded.size()));
    std::vector<uint8_t> out(length);
    if (compress2(out.data(), &length, coded.data(), static_cast<uLong>(coded.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
        throwCode(L"zlib Error", 0);
    putInt(static_cast<uint32_t>(length));
    putBytes(out.data(), length);
}

// ---- reading: the container -------------------------------------------------------------------

void NaBqtFileIO::openForReading(const std::wstring& path) {
    const QByteArray p = QFile::encodeName(QString::fromStdWString(path));
    m_fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        throwCode(L"ファイルが開けません。", 2);
    m_fileSize = static_cast<uint64_t>(st.st_size);
    uint8_t header[12] = {};
    const size_t got = static_cast<size_t>(std::min<uint64_t>(12, m_fileSize));
    if (got < 3 || !preadAll(m_fd, header, got, 0) || std::memcmp(header, kMagic, 3) != 0)
        throwBroken();
    if (got < 4) throwBroken();
    if (header[3] != kVersion) throwCode(L"このバージョンのファイルは読み込めません。", 1);
    if (got < 12) throwBroken();
    m_blockCapacity = getLE32(header + 8);
    if (m_blockCapacity == 0 || m_blockCapacity > kMaxBlockSize) throwBroken();

    // Walk the chain without inflating: every length must lie inside the file, and no block may
    // be longer than the largest stream its block size can compress into.
    const uint64_t maxLength = compressBound(m_blockCapacity);
    uint64_t pos = 12;
    m_blockCount = 0;
    while (pos < m_fileSize) {
        uint8_t field[4];
        if (m_fileSize - pos < 4 || !preadAll(m_fd, field, 4, pos)) throwBroken();
        const uint32_t length = getLE32(field);
        if (length == 0 || length > maxLength || length > m_fileSize - pos - 4) throwBroken();
        pos += 4 + length;
        ++m_blockCount;
    }
    if (m_blockCount == 0) throwBroken();
    m_expectedTotal = uint64_t(m_blockCount) * m_blockCapacity;
    if (::lseek(m_fd, 12, SEEK_SET) != 12) throwBroken();
    m_block.resize(m_blockCapacity);
    m_pos = m_len = 0;
    m_blocksRead = 0;
    m_consumed = 0;
    m_nextProgress = m_progress ? 0 : std::numeric_limits<uint64_t>::max();
    m_ends.clear();
}

bool NaBqtFileIO::readBlock() {
    if (m_blocksRead >= m_blockCount) return false;
    uint8_t field[4];
    auto readAll = [this](void* dst, size_t n) {
        auto* p = static_cast<uint8_t*>(dst);
        while (n > 0) {
            const ssize_t r = ::read(m_fd, p, n);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            p += r;
            n -= static_cast<size_t>(r);
        }
        return true;
    };
    // The chain was walked when the file was opened; a file that changed since is broken.
    if (!readAll(field, 4)) throwBroken();
    const uint32_t length = getLE32(field);
    if (length == 0 || length > compressBound(m_blockCapacity)) throwBroken();
    if (m_compressed.size() < length) m_compressed.resize(length);
    if (!readAll(m_compressed.data(), length)) throwBroken();
    uLongf out = m_blockCapacity;
    uLong in = length;
    const int rc = uncompress2(m_block.data(), &out, m_compressed.data(), &in);
    // Every block but the last holds exactly the block size; a stream that inflates short, long
    // or leaves bytes unused is broken.
    const bool last = m_blocksRead + 1 == m_blockCount;
    if (rc != Z_OK || in != length || out == 0 || (!last && out != m_blockCapacity))
        throwBroken();
    m_len = out;
    m_pos = 0;
    ++m_blocksRead;
    return true;
}

void NaBqtFileIO::releaseBlockBuffer() {
    m_block.clear();
    m_block.shrink_to_fit();
    m_compressed.clear();
    m_compressed.shrink_to_fit();
    m_pos = m_len = 0;
}

bool NaBqtFileIO::readBytesSlow(void* destination, size_t n) {
    auto* dst = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < n) {
        if (m_pos == m_len && !readBlock()) {
            m_consumed += done;
            return false;
        }
        const size_t k = std::min(n - done, m_len - m_pos);
        std::memcpy(dst + done, m_block.data() + m_pos, k);
        m_pos += k;
        done += k;
    }
    m_consumed += n;
    if (m_cancel && m_cancel->load(std::memory_order_relaxed)) throwCancelled();
    if (m_consumed > m_nextProgress) reportProgress();
    return true;
}

void NaBqtFileIO::reportProgress() {
    if (!m_progress) {
        m_nextProgress = std::numeric_limits<uint64_t>::max();
        return;
    }
    m_progress->report(std::min(m_consumed, m_expectedTotal), m_expectedTotal);
    m_nextProgress = (m_consumed / 50000 + 1) * 50000;
}

void NaBqtFileIO::skipBytes(uint64_t n) {
    while (n > 0) {
        if (m_pos == m_len && !readBlock()) throwBroken();
        const size_t k = static_cast<size_t>(std::min<uint64_t>(n, m_len - m_pos));
        m_pos += k;
        m_consumed += k;
        n -= k;
    }
    if (m_cancel && m_cancel->load(std::memory_order_relaxed)) throwCancelled();
    if (m_consumed > m_nextProgress) reportProgress();
}

// ---- reading: values ------------------------------------------------------------------------

uint8_t NaBqtFileIO::byte() {
    uint8_t v;
    if (!readBytes(&v, 1)) throwBroken();
    return v;
}

uint16_t NaBqtFileIO::u16() {
    uint16_t v;
    if (!readBytes(&v, 2)) throwBroken();
    return v;
}

uint32_t NaBqtFileIO::u32() {
    uint32_t v;
    if (!readBytes(&v, 4)) throwBroken();
    return v;
}

float NaBqtFileIO::f32() {
    float v;
    if (!readBytes(&v, 4) || !std::isfinite(v)) throwBroken();
    return v;
}

double NaBqtFileIO::f64() {
    double v;
    if (!readBytes(&v, 8) || !std::isfinite(v)) throwBroken();
    return v;
}

bool NaBqtFileIO::readColor(uint8_t& r, uint8_t& g, uint8_t& b) {
    uint16_t code;
    if (!readBytes(&code, 2)) return false;
    if (code != NaTag::Color) throwBroken();
    uint8_t v[3];
    if (!readBytes(v, 3)) throwBroken();
    r = v[0];
    g = v[1];
    b = v[2];
    return true;
}

bool NaBqtFileIO::readTriple(uint16_t type, float& x, float& y, float& z) {
    uint16_t code;
    if (!readBytes(&code, 2)) return false;
    if (code != type) throwBroken();
    float v[3];
    if (!readBytes(v, 12) || !finite(v, 3)) throwBroken();
    x = v[0];
    y = v[1];
    z = v[2];
    return true;
}

bool NaBqtFileIO::readQuad(float& a, float& b, float& c, float& d) {
    uint16_t code;
    if (!readBytes(&code, 2)) return false;
    if (code != NaTag::Quad) throwBroken();
    float v[4];
    if (!readBytes(v, 16) || !finite(v, 4)) throwBroken();
    a = v[0];
    b = v[1];
    c = v[2];
    d = v[3];
    return true;
}

bool NaBqtFileIO::readPair(float& a, float& b) {
    uint16_t code;
    if (!readBytes(&code, 2)) return false;
    if (code != NaTag::Pair) throwBroken();
    float v[2];
    if (!readBytes(v, 8) || !finite(v, 2)) throwBroken();
    a = v[0];
    b = v[1];
    return true;
}

void NaBqtFileIO::color(uint8_t rgb[3]) {
    if (!readColor(rgb[0], rgb[1], rgb[2])) throwBroken();
}

uint32_t NaBqtFileIO::packedColor() {
    uint8_t c[3];
    color(c);
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

void NaBqtFileIO::point(double xyz[3]) {
    float v[3];
    if (!readPoint(v[0], v[1], v[2])) throwBroken();
    for (int i = 0; i < 3; ++i) xyz[i] = v[i];
}

void NaBqtFileIO::direction(double xyz[3]) {
    float v[3];
    if (!readDirection(v[0], v[1], v[2])) throwBroken();
    for (int i = 0; i < 3; ++i) xyz[i] = v[i];
}

bool NaBqtFileIO::readString(std::wstring& out) {
    uint16_t tag;
    if (!readBytes(&tag, 2)) return false;
    if (tag != NaTag::String) throwBroken();
    const uint32_t n = u32();
    if (n > left()) throwBroken();
    std::vector<uint8_t> bytes(n + size_t(2), 0);
    if (n > 0 && !readBytes(bytes.data(), n)) throwBroken();
    // UTF-16LE up to the first zero unit; pairs of surrogates become one character.
    out.clear();
    const size_t units = (size_t(n) + 1) / 2;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = bytes[2 * i] | uint32_t(bytes[2 * i + 1]) << 8;
        if (u == 0) break;
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            const uint32_t v = bytes[2 * i + 2] | uint32_t(bytes[2 * i + 3]) << 8;
            if (v >= 0xDC00 && v < 0xE000) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)));
                ++i;
                continue;
            }
        }
        out.push_back(static_cast<wchar_t>(u));
    }
    return true;
}

std::wstring NaBqtFileIO::string() {
    std::wstring s;
    if (!readString(s)) throwBroken();
    return s;
}

void NaBqtFileIO::readImage(NaBmp& image, uint32_t width, uint32_t height) {
    const uint32_t length = u32();
    if (length > left()) throwBroken();
    const uint64_t pixels = uint64_t(width) * height;
    const uint64_t expected = pixels * 3;
    if (pixels > kMaxImagePixels || expected > uint64_t(length) * kMaxInflateRatio + 64)
        throwBroken();
    std::vector<uint8_t> compressed(length);
    if (length > 0 && !readBytes(compressed.data(), length)) throwBroken();
    if (expected == 0) {
        image.resize(0, 0);
        image.attach(0, 0, nullptr, false);
        return;
    }
    std::vector<uint8_t> rows(static_cast<size_t>(expected));
    uLongf out = static_cast<uLongf>(expected);
    uLong in = length;
    if (uncompress2(rows.data(), &out, compressed.data(), &in) != Z_OK || out != expected ||
        in != length)
        throwBroken();
    NaBmp decoded(width, height);
    const size_t row = size_t(width) * 3;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* r = rows.data() + y * row;
        for (size_t i = 3; i < row; ++i) r[i] = static_cast<uint8_t>(r[i] + r[i - 3]);
        std::memcpy(decoded.pixels + size_t(y) * decoded.rowBytes, r, row);
    }
    image = decoded;
}

void NaBqtFileIO::readSizedImage(NaBmp& image) {
    const uint32_t w = u32();
    const uint32_t h = u32();
    readImage(image, w, h);
}

// ---- reading: chunk walking -----------------------------------------------------------------

uint64_t NaBqtFileIO::left() const {
    if (m_ends.empty()) return std::numeric_limits<uint64_t>::max();
    return m_ends.back() > m_consumed ? m_ends.back() - m_consumed : 0;
}

void NaBqtFileIO::requireItems(uint64_t count, uint64_t bytesEach) {
    const uint64_t room = left();
    if (bytesEach == 0) bytesEach = 1;
    if (count > room / bytesEach) throwBroken();
}

void NaBqtFileIO::enterChunk() {
    enterChunk(u32());
}

void NaBqtFileIO::enterChunk(uint32_t size) {
    if (size > left()) throwBroken();
    m_ends.push_back(m_consumed + size);
}

void NaBqtFileIO::leaveChunk() {
    const uint64_t end = m_ends.back();
    if (m_consumed > end) throwBroken();
    skipBytes(end - m_consumed);
    m_ends.pop_back();
}

void NaBqtFileIO::skipChunk() {
    const uint32_t size = u32();
    if (size > left()) throwBroken();
    skipBytes(size);
}

bool NaBqtFileIO::nextChild(uint16_t& tag) {
    const uint64_t end = m_ends.back();
    if (m_consumed == end) return false;
    if (m_consumed > end || end - m_consumed < 2) throwBroken();
    tag = u16();
    return true;
}

bool NaBqtFileIO::nextTopLevel(uint16_t& tag) {
    if (m_pos == m_len && m_blocksRead == m_blockCount) return false;
    tag = u16();
    return true;
}
