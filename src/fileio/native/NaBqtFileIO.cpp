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
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "fileio/native/NaNativeHooks.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "foundation/NaBmp.h"
#include "foundation/NaException.h"
#include "platform/NaSafeFileWriter.h"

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

// Compresses the blocks of the chunk stream, on worker threads when there are several, and appends
// them in stream order to the file being written (the temporary beside the target, or memory until
// a target is named). Nothing of the stream is staged anywhere else: a save needs room only where
// the file goes.
//
// A block is handed over as soon as it is full, even when it still holds the size fields of
// chunks that are open. Those bytes (holes) are compressed as stored pieces of their own, each
// after a full flush, so that no later bytes refer back across them and their place in the file
// is known: when the chunk ends, its size is written straight into the file and the block's
// Adler-32 trailer is brought up to date. A block without holes is compressed exactly as
// `compress` at the default level would.
struct NaBqtFileIO::Compressor {
    struct Hole {
        uint32_t at = 0;  // position in the block
        uint32_t n = 0;   // 1 to 4 bytes
    };
    struct Job {
        uint64_t block = 0;
        std::vector<uint8_t> data;
        size_t n = 0;
        std::vector<Hole> holes;
    };
    // A compressed block: the u32 length and the zlib stream, as it goes into the file.
    struct Done {
        std::vector<uint8_t> bytes;
        std::vector<Hole> holes;
        std::vector<uint32_t> holeAt;  // where each hole's bytes lie in `bytes`
        uint32_t adler = 0;
        size_t n = 0;
    };
    // A written block with holes: where it lies in the file, for the patches.
    struct Placed {
        uint64_t offset = 0;  // of its u32 length
        uint32_t size = 0;    // of its u32 length and zlib stream
        size_t n = 0;
        uint32_t adler = 0;
        std::vector<Hole> holes;
        std::vector<uint32_t> holeAt;
    };

    Compressor(NaSafeFileWriter* target, int threads) : target(target), threads(threads) {}
    ~Compressor() { stop(); }

    NaSafeFileWriter* target;  // null: the file collects in `memory`
    std::vector<uint8_t> memory;
    int threads;
    uint64_t fileSize = 12;  // the header comes first
    std::mutex mutex;
    std::condition_variable wake, room;
    std::deque<Job> queue;
    std::map<uint64_t, Done> done;
    std::vector<std::vector<uint8_t>> spare;
    std::map<uint64_t, Placed> placed;
    std::vector<std::pair<uint64_t, uint8_t>> patches;  // stream position, byte
    std::vector<std::thread> workers;
    uint64_t submitted = 0;
    uint64_t nextWrite = 0;
    int busy = 0;
    bool writing = false;
    int error = 0;  // 0 none, 1 compression, 2 file
    bool stopping = false;

    static bool compressBlock(const uint8_t* data, size_t n, const std::vector<Hole>& holes,
                              Done& out) {
        out.n = n;
        out.holes = holes;
        if (holes.empty()) {
            uLongf length = compressBound(static_cast<uLong>(n));
            out.bytes.resize(4 + length);
            if (compress2(out.bytes.data() + 4, &length, data, static_cast<uLong>(n),
                          Z_DEFAULT_COMPRESSION) != Z_OK)
                return false;
            out.bytes.resize(4 + length);
            putLE32(out.bytes.data(), static_cast<uint32_t>(length));
            return true;
        }
        z_stream z{};
        if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
        out.bytes.resize(4 + compressBound(static_cast<uLong>(n)) + 32 * (holes.size() + 1));
        uint8_t* const begin = out.bytes.data() + 4;
        z.next_out = begin;
        z.avail_out = static_cast<uInt>(out.bytes.size() - 4);
        size_t pos = 0;
        bool ok = true;
        for (size_t k = 0; k < holes.size() && ok; ++k) {
            const Hole& h = holes[k];
            // The bytes before the hole, flushed so that nothing after refers back to them.
            if (h.at > pos || k == 0) {
                z.next_in = const_cast<Bytef*>(data + pos);
                z.avail_in = static_cast<uInt>(h.at - pos);
                ok = deflate(&z, Z_FULL_FLUSH) == Z_OK && z.avail_in == 0 && z.avail_out > 16;
            }
            if (!ok) break;
            // The hole as a stored block: type 00 on a byte boundary, LEN, NLEN, the bytes.
            uint8_t* o = z.next_out;
            o[0] = 0;
            o[1] = static_cast<uint8_t>(h.n);
            o[2] = 0;
            o[3] = static_cast<uint8_t>(~h.n);
            o[4] = 0xFF;
            std::memcpy(o + 5, data + h.at, h.n);
            out.holeAt.push_back(static_cast<uint32_t>(o + 5 - out.bytes.data()));
            z.next_out += 5 + h.n;
            z.avail_out -= 5 + h.n;
            pos = h.at + h.n;
        }
        if (ok) {
            z.next_in = const_cast<Bytef*>(data + pos);
            z.avail_in = static_cast<uInt>(n - pos);
            ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
        }
        const size_t length = static_cast<size_t>(z.next_out - begin);
        deflateEnd(&z);
        if (!ok) return false;
        // zlib's trailer counts only the bytes it saw; the stream's must count the holes too.
        out.adler = static_cast<uint32_t>(adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(n)));
        uint8_t* trailer = begin + length - 4;
        trailer[0] = static_cast<uint8_t>(out.adler >> 24);
        trailer[1] = static_cast<uint8_t>(out.adler >> 16);
        trailer[2] = static_cast<uint8_t>(out.adler >> 8);
        trailer[3] = static_cast<uint8_t>(out.adler);
        out.bytes.resize(4 + length);
        putLE32(out.bytes.data(), static_cast<uint32_t>(length));
        return true;
    }

    bool append(const uint8_t* bytes, size_t n) {
        if (!target) {
            memory.insert(memory.end(), bytes, bytes + n);
            return true;
        }
        const auto size = static_cast<qint64>(n);
        return target->write(reinterpret_cast<const char*>(bytes), size) == size;
    }

    bool writeAt(uint64_t offset, const uint8_t* bytes, size_t n) {
        if (!target) {
            if (offset + n > memory.size()) return false;
            std::memcpy(memory.data() + offset, bytes, n);
            return true;
        }
        return target->writeAt(static_cast<qint64>(offset), reinterpret_cast<const char*>(bytes),
                               static_cast<qint64>(n));
    }

    // Writes the finished blocks that are next in order. One thread writes at a time; the lock is
    // held on entry and on return.
    void drain(std::unique_lock<std::mutex>& lock) {
        if (writing) return;
        writing = true;
        for (auto it = done.find(nextWrite); it != done.end(); it = done.find(nextWrite)) {
            Done d = std::move(it->second);
            done.erase(it);
            const uint64_t at = fileSize;
            const bool failedBefore = error != 0;
            lock.unlock();
            const bool ok = failedBefore || append(d.bytes.data(), d.bytes.size());
            lock.lock();
            if (!ok && !error) error = 2;
            if (!d.holes.empty())
                placed[nextWrite] = {at, static_cast<uint32_t>(d.bytes.size()), d.n, d.adler,
                                     std::move(d.holes), std::move(d.holeAt)};
            fileSize += d.bytes.size();
            ++nextWrite;
            room.notify_all();
        }
        writing = false;
    }

    void finished(uint64_t block, Done&& d, bool ok, std::unique_lock<std::mutex>& lock) {
        if (!ok && !error) error = 1;
        done.emplace(block, std::move(d));
        drain(lock);
    }

    // Starts the workers. Where the system refuses a thread (no memory for its stack, too many
    // threads), those already running do the work; without any, the blocks are compressed on the
    // calling thread as a document of one block is.
    void start() {
        try {
            workers.reserve(static_cast<size_t>(threads));  // no throw once a worker runs
            for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        threads = std::max(1, static_cast<int>(workers.size()));
    }

    // A worker: compresses the queued blocks until stop() ends it.
    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            Job job = std::move(queue.front());
            queue.pop_front();
            ++busy;
            lock.unlock();
            Done d;
            bool ok = false;
            try {
                ok = compressBlock(job.data.data(), job.n, job.holes, d);
            } catch (const std::bad_alloc&) {
            }
            lock.lock();
            spare.push_back(std::move(job.data));
            --busy;
            finished(job.block, std::move(d), ok, lock);
            room.notify_all();
        }
    }

    // Takes a block over; `data` comes back as an empty buffer to fill next. Waits while enough
    // blocks are in flight that more would only cost memory.
    void submit(std::vector<uint8_t>& data, size_t n, std::vector<Hole>&& holes) {
        const uint64_t block = submitted++;
        // Workers start with the first whole block, so a document of one block makes no thread.
        if (workers.empty() && threads > 1 && n == kBlockSize) start();
        if (workers.empty()) {
            Done d;
            const bool ok = compressBlock(data.data(), n, holes, d);
            std::unique_lock<std::mutex> lock(mutex);
            finished(block, std::move(d), ok, lock);
            return;
        }
        std::vector<uint8_t> next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            const size_t limit = 2 * static_cast<size_t>(threads) + 2;
            room.wait(lock, [&] {
                return error != 0 || queue.size() + static_cast<size_t>(busy) + done.size() < limit;
            });
            queue.push_back({block, std::move(data), n, std::move(holes)});
            if (!spare.empty()) {
                next = std::move(spare.back());
                spare.pop_back();
            }
        }
        wake.notify_one();
        data = std::move(next);
    }

    int failure() {
        std::lock_guard<std::mutex> lock(mutex);
        return error;
    }

    // Waits until every block is in the file; the failure (0 none).
    int finish() {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return error != 0 || nextWrite == submitted; });
        return error;
    }

    // Writes the sizes that were still open when their blocks went out, and the blocks' new
    // trailers. False when a write failed.
    bool applyPatches() {
        std::map<uint64_t, uint32_t> trailers;
        for (const auto& [position, byte] : patches) {
            const auto it = placed.find(position / kBlockSize);
            if (it == placed.end()) return false;
            Placed& p = it->second;
            const uint32_t i = static_cast<uint32_t>(position % kBlockSize);
            size_t k = 0;
            while (k < p.holes.size() && !(i >= p.holes[k].at && i < p.holes[k].at + p.holes[k].n))
                ++k;
            if (k == p.holes.size()) return false;
            if (!writeAt(p.offset + p.holeAt[k] + (i - p.holes[k].at), &byte, 1)) return false;
            // The byte was 0: Adler-32's sums grow by it, the second by it once per byte from
            // here to the end of the block.
            constexpr uint32_t kBase = 65521;
            uint32_t a = p.adler & 0xFFFF, b = p.adler >> 16;
            a = (a + byte) % kBase;
            b = static_cast<uint32_t>((b + uint64_t(p.n - i) * byte) % kBase);
            p.adler = a | b << 16;
            trailers[it->first] = p.adler;
        }
        for (const auto& [block, adler] : trailers) {
            const Placed& p = placed[block];
            const uint8_t t[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                                  static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
            if (!writeAt(p.offset + p.size - 4, t, 4)) return false;
        }
        return true;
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
    m_compressor.reset();
    m_targetFile.reset();
    // The workers read the file: they stop before it closes.
    m_inflater.reset();
    if (m_fd >= 0) ::close(m_fd);
}

// ---- writing: the chunk stream ----------------------------------------------------------------

void NaBqtFileIO::throwFileFailure(const NaSafeFileWriter* file, const wchar_t* message) {
    if (file) {
        m_fileError = file->error();
        m_fileMade = file->wasOpened();
    }
    throwCode(message, 2);
}

std::unique_ptr<NaSafeFileWriter> NaBqtFileIO::makeTarget(const std::wstring& path) const {
    return std::make_unique<NaSafeFileWriter>(QString::fromStdWString(path),
                                              m_privateCopy ? NaSafeFileWriter::Target::PrivateCopy
                                                            : NaSafeFileWriter::Target::UserFile);
}

void NaBqtFileIO::openChunkFile(const std::wstring& path) {
    m_targetFile = makeTarget(path);
    if (!m_targetFile->open(QIODevice::WriteOnly)) {
        m_fileError = m_targetFile->error();
        m_targetFile.reset();
        throwCode(L"can't open file", 2);
    }
    m_fileMade = true;
    startStream();
}

void NaBqtFileIO::openChunkFile() {
    m_targetFile.reset();
    startStream();
}

void NaBqtFileIO::startStream() {
    m_streamSize = 0;
    m_buffer.assign(kBlockSize, 0);
    m_bufferPos = 0;
    m_chunkStack.clear();
    m_compressor = std::make_unique<Compressor>(m_targetFile.get(), compressionThreads());
    uint8_t header[12] = {'v', 'l', 'm', kVersion};
    putLE32(header + 4, randomWord());
    putLE32(header + 8, kBlockSize);
    if (!m_compressor->append(header, sizeof header))
        throwFileFailure(m_targetFile.get(), L"can't write file");
}

void NaBqtFileIO::handOffBlock() {
    const uint64_t begin = m_streamSize - m_bufferPos;
    const uint64_t end = m_streamSize;
    // The size fields of the chunks still open that lie in this block stay holes to patch.
    std::vector<Compressor::Hole> holes;
    for (uint64_t p : m_chunkStack) {
        if (p >= end || p + 4 <= begin) continue;
        const uint64_t lo = std::max(p, begin), hi = std::min(p + 4, end);
        holes.push_back({static_cast<uint32_t>(lo - begin), static_cast<uint32_t>(hi - lo)});
    }
    m_compressor->submit(m_buffer, m_bufferPos, std::move(holes));
    if (const int error = m_compressor->failure()) {
        if (error == 1) throwCode(L"zlib Error", 0);
        throwFileFailure(m_targetFile.get(), L"can't write file");
    }
    if (m_buffer.size() < kBlockSize) m_buffer.resize(kBlockSize);
    m_bufferPos = 0;
}

void NaBqtFileIO::putBytesSlow(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    // A full buffer waits for the next byte before it goes, so that a chunk ending exactly at
    // the block's end still patches its size in memory.
    while (n > 0) {
        if (m_bufferPos == kBlockSize) handOffBlock();
        const size_t k = std::min(n, kBlockSize - m_bufferPos);
        std::memcpy(m_buffer.data() + m_bufferPos, p, k);
        m_bufferPos += k;
        m_streamSize += k;
        p += k;
        n -= k;
    }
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
    // Some of the field has gone out with its block already: it is patched in the file.
    for (uint64_t k = 0; k < 4; ++k) {
        if (p + k >= s)
            m_buffer[p + k - s] = field[k];
        else
            m_compressor->patches.emplace_back(p + k, field[k]);
    }
}

// ---- writing: finishing the file --------------------------------------------------------------

void NaBqtFileIO::finishStream(const std::wstring& path) {
    // The last block: the rest of the stream, or a whole one when the stream is a whole number of
    // blocks.
    if (m_bufferPos > 0) handOffBlock();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    const int error = m_compressor->finish();
    m_compressor->stop();
    if (error == 1) throwCode(L"zlib Error", 0);
    if (error) throwFileFailure(m_targetFile.get(), L"can't write file");
    if (!m_chunkStack.empty()) throwCode(L"can't write file", 2);
    if (!m_compressor->applyPatches()) throwFileFailure(m_targetFile.get(), L"can't write file");
    if (!m_targetFile) {
        // A stream written to memory goes to its target now.
        const std::unique_ptr<NaSafeFileWriter> target = makeTarget(path);
        if (!target->open(QIODevice::WriteOnly)) throwFileFailure(target.get(), L"can't open file");
        m_fileMade = true;
        const auto size = static_cast<qint64>(m_compressor->memory.size());
        if (target->write(reinterpret_cast<const char*>(m_compressor->memory.data()), size) != size ||
            !target->commit())
            throwFileFailure(target.get(), L"can't write file");
        m_written = target->writtenFile();
        m_compressor.reset();
        return;
    }
    m_compressor.reset();
    if (!m_targetFile->commit()) throwFileFailure(m_targetFile.get(), L"can't write file");
    m_written = m_targetFile->writtenFile();
    m_targetFile.reset();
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
    // An empty name has no units to copy (and no buffer to copy them from).
    if (!units.empty()) putBytes(units.data(), units.size() * 2);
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
    m_inflater.reset();
    m_blockOffsets.clear();
    while (pos < m_fileSize) {
        uint8_t field[4];
        if (m_fileSize - pos < 4 || !preadAll(m_fd, field, 4, pos)) throwBroken();
        const uint32_t length = getLE32(field);
        if (length == 0 || length > maxLength || length > m_fileSize - pos - 4) throwBroken();
        m_blockOffsets.push_back(pos);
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

// ---- reading: inflating ahead ------------------------------------------------------------------

// Inflates the blocks that come next on worker threads while the chunk readers work through the
// current one. Each block is read from its place in the file (the chain was walked when the file
// was opened) and checked as readBlock checks it; a failure is reported only when the readers
// reach that block, so reading stops where it would have stopped without the workers. At most a
// few blocks are ahead at any time.
struct NaBqtFileIO::Inflater {
    struct Result {
        std::vector<uint8_t> data;
        size_t n = 0;
        bool ok = false;
    };

    // Starts up to `threads` workers: where the system refuses one, those already running do the
    // work (none: running() is false, and the caller reads on its own thread).
    Inflater(int fd, const std::vector<uint64_t>& offsets, uint32_t capacity, int threads)
        : fd(fd), offsets(offsets), capacity(capacity), window(static_cast<size_t>(threads) + 2) {
        try {
            workers.reserve(static_cast<size_t>(threads));  // no throw once a worker runs
            for (int i = 0; i < threads; ++i) workers.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
    }
    bool running() const { return !workers.empty(); }
    ~Inflater() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& t : workers) t.join();
    }

    const int fd;
    const std::vector<uint64_t>& offsets;
    const uint32_t capacity;
    const size_t window;
    std::mutex mutex;
    std::condition_variable wake, ready;
    std::map<uint32_t, Result> results;
    std::vector<std::vector<uint8_t>> spare;
    uint32_t nextJob = 0;   // the next block a worker takes
    uint32_t consumer = 0;  // the next block the readers take
    bool stopping = false;
    std::vector<std::thread> workers;

    void run() {
        std::vector<uint8_t> compressed;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] {
                return stopping || (nextJob < offsets.size() && nextJob < consumer + window);
            });
            if (stopping) return;
            const uint32_t block = nextJob++;
            std::vector<uint8_t> data;
            if (!spare.empty()) {
                data = std::move(spare.back());
                spare.pop_back();
            }
            lock.unlock();
            Result r;
            try {
                if (data.size() < capacity) data.resize(capacity);
                r.ok = inflateBlock(block, compressed, data, r.n);
            } catch (const std::bad_alloc&) {
                r.ok = false;
            }
            r.data = std::move(data);
            lock.lock();
            results[block] = std::move(r);
            ready.notify_all();
        }
    }

    bool inflateBlock(uint32_t block, std::vector<uint8_t>& compressed, std::vector<uint8_t>& out,
                      size_t& n) {
        uint8_t field[4];
        if (!preadAll(fd, field, 4, offsets[block])) return false;
        const uint32_t length = getLE32(field);
        if (length == 0 || length > compressBound(capacity)) return false;
        if (compressed.size() < length) compressed.resize(length);
        if (!preadAll(fd, compressed.data(), length, offsets[block] + 4)) return false;
        uLongf inflated = capacity;
        uLong in = length;
        const int rc = uncompress2(out.data(), &inflated, compressed.data(), &in);
        const bool last = block + 1 == offsets.size();
        n = inflated;
        return rc == Z_OK && in == length && inflated != 0 && (last || inflated == capacity);
    }

    // The next block in order: its bytes swap with `buffer` (whose old bytes are reused); false
    // when it is broken.
    bool take(std::vector<uint8_t>& buffer, size_t& n) {
        std::unique_lock<std::mutex> lock(mutex);
        const uint32_t block = consumer;
        ready.wait(lock, [&] { return results.count(block) != 0; });
        Result r = std::move(results[block]);
        results.erase(block);
        ++consumer;
        if (!buffer.empty()) spare.push_back(std::move(buffer));
        buffer = std::move(r.data);
        n = r.n;
        lock.unlock();
        wake.notify_all();
        return r.ok;
    }
};

void NaBqtFileIO::startInflatingAhead(int threads) {
    if (threads < 1 || m_blockCount < 3 || m_inflater) return;
    m_inflater = std::make_unique<Inflater>(m_fd, m_blockOffsets, m_blockCapacity, threads);
    if (!m_inflater->running()) m_inflater.reset();
}

bool NaBqtFileIO::readBlock() {
    if (m_blocksRead >= m_blockCount) return false;
    if (m_inflater) {
        size_t n = 0;
        if (!m_inflater->take(m_block, n)) throwBroken();
        m_len = n;
        m_pos = 0;
        ++m_blocksRead;
        return true;
    }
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
    m_inflater.reset();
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
