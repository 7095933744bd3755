/*
 * Writes an AVI file front to back while its length is still unknown. open() puts down a header
 * block of fixed size with zero counts, writeFrame() appends chunks at m_size and notes each in
 * m_index, and close() appends the index and writes the header block again with the final counts.
 * After a failed write m_failed blocks further writes, and close() then gives the file up. The
 * first failure's number and text outlive the file object, so callers can still ask for them.
 */
#include "fileio/animation/NaAviWriter.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/NaBmp.h"
#include "platform/NaSafeFileWriter.h"

namespace {

constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;

struct Bytes {
    std::vector<uint8_t> b;
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    void u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    void tag(const char* t) { b.insert(b.end(), t, t + 4); }
};

}  // namespace

NaAviWriter::NaAviWriter() = default;

NaAviWriter::~NaAviWriter() {
    abandon();
}

bool NaAviWriter::scaleAndRate(double interval, uint32_t& scale, uint32_t& rate) {
    if (!(interval > 0) || !std::isfinite(interval)) return false;
    double power = 1;
    // Tries ever finer decimal fractions. For 0.04 the scale rounds to 0 at rates 1 and 10, and
    // rate 100 gives 4/100; 1/15 s needs 667/10000. At k = 8 the value is taken without the 0.1 %
    // test, but a scale of 0 or one beyond 32 bits is refused.
    for (int k = 0; k <= 8; ++k, power *= 10) {
        // Rounded, not truncated: an interval kept as a float (0.04 reads 0.0399999991) still
        // gives its plain fraction.
        const double s = std::floor(interval * power + 0.5);
        if (k == 8 || (s >= 1 && std::fabs(interval - s / power) < 0.001 * interval)) {
            if (s < 1 || s > 4294967295.0) return false;
            scale = static_cast<uint32_t>(s);
            rate = static_cast<uint32_t>(power);
            return true;
        }
    }
    return false;
}

bool NaAviWriter::open(const std::wstring& path, double interval, int width, int height) {
    abandon();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return false;
    if (!scaleAndRate(interval, m_scale, m_rate)) return false;
    m_width = m_formatWidth = width;
    m_height = m_formatHeight = height;
    m_frameBytes = NaBmp::rowBytesFor(uint32_t(width)) * uint32_t(height);
    m_index.clear();
    m_failed = false;
    m_error = 0;
    m_errorText.clear();
    m_size = kFirstFrameOffset;
    m_file = std::make_unique<NaSafeFileWriter>(QString::fromStdWString(path));
    if (!m_file->open(QIODevice::WriteOnly) || !writeHeaders()) {
        // Must come before abandon(), which drops the file object that the error is read from.
        noteFileFailure();
        abandon();
        return false;
    }
    return true;
}

bool NaAviWriter::writeAt(uint64_t offset, const void* bytes, size_t n) {
    if (!m_file || m_failed) return false;
    if (!m_file->writeAt(qint64(offset), static_cast<const char*>(bytes), qint64(n))) {
        m_failed = true;
        noteFileFailure();
        return false;
    }
    return true;
}

// Only the first failure is kept; later ones usually just follow from it. A failure that was not
// the file's leaves both fields alone.
void NaAviWriter::noteFileFailure() {
    if (m_error != 0 || !m_file || !m_file->hasFailed()) return;
    m_error = m_file->error();
    m_errorText = m_file->errorString().toStdWString();
}

// Runs once in open() and again in close(), and fills the same 238 bytes each time, so the frames
// after them stay untouched. With one 320 x 240 frame of 230400 bytes m_size is 230646, the 'movi'
// size 230412 and the RIFF size 230662, which includes the 24 bytes of index.
bool NaAviWriter::writeHeaders() {
    const uint32_t frames = static_cast<uint32_t>(m_index.size());
    // The 'movi' list holds its tag and the frame chunks; the RIFF chunk everything after its
    // own header, the index included.
    const uint64_t moviSize = m_size - kMoviTagOffset;
    const uint64_t riffSize = m_size + (frames ? 8 + 16 * uint64_t(frames) : 0) - 8;
    const double microseconds = 1e6 * double(m_scale) / double(m_rate);
    const uint32_t suggested = m_frameBytes + 8;

    Bytes h;
    h.tag("RIFF");
    h.u32(uint32_t(riffSize));
    h.tag("AVI ");
    h.tag("LIST");
    // List sizes count from the list's own tag: 4 + (8 + 56) + (8 + 130) = 206 here, and 4 + (8 +
    // 56) + (8 + 40) + (8 + 6) = 130 for 'strl'. A changed header chunk changes both, and the two
    // offset constants in the class.
    h.u32(206);
    h.tag("hdrl");
    h.tag("avih");
    h.u32(56);
    h.u32(static_cast<uint32_t>(std::llround(microseconds)));
    h.u32(static_cast<uint32_t>(std::min<double>(4294967295.0,
                                                 double(m_frameBytes) * m_rate / m_scale)));
    h.u32(0);  // padding granularity
    h.u32(kAvifHasIndex);
    h.u32(frames);
    h.u32(0);  // initial frames
    h.u32(1);  // streams
    h.u32(suggested);
    h.u32(uint32_t(m_width));
    h.u32(uint32_t(m_height));
    for (int i = 0; i < 4; ++i) h.u32(0);
    h.tag("LIST");
    h.u32(130);
    h.tag("strl");
    h.tag("strh");
    h.u32(56);
    h.tag("vids");
    h.tag("DIB ");
    h.u32(0);  // flags
    h.u16(0);  // priority
    h.u16(0);  // language
    h.u32(0);  // initial frames
    h.u32(m_scale);
    h.u32(m_rate);
    h.u32(0);  // start
    h.u32(frames);
    h.u32(suggested);
    h.u32(0xFFFFFFFF);  // default quality
    h.u32(0);           // sample size: frames vary in principle
    h.u16(0);
    h.u16(0);
    h.u16(uint16_t(m_width));
    h.u16(uint16_t(m_height));
    h.tag("strf");
    h.u32(40);
    h.u32(40);
    h.u32(uint32_t(m_formatWidth));
    h.u32(uint32_t(m_formatHeight));  // positive: the rows run bottom-up
    h.u16(1);
    h.u16(24);
    for (int i = 0; i < 6; ++i) h.u32(0);  // BI_RGB, size, resolutions, colours
    h.tag("strn");
    h.u32(6);
    h.b.insert(h.b.end(), {'v', 'i', 'd', 'e', 'o', 0});
    h.tag("LIST");
    h.u32(uint32_t(moviSize));
    h.tag("movi");
    if (h.b.size() != kFirstFrameOffset) return false;
    return writeAt(0, h.b.data(), h.b.size());
}

NaAviWriter::Result NaAviWriter::writeFrame(const NaBmp& frame) {
    if (!m_file || m_failed) return Result::WriteFailed;
    if (!frame.pixels || frame.width == 0 || frame.height == 0 || frame.width > 0xFFFF ||
        frame.height > 0xFFFF)
        return Result::WriteFailed;
    // The DIB rows are the picture's own rows: both pad to 4 bytes, bottom row first.
    const uint64_t data = uint64_t(frame.rowBytes) * frame.height;
    const uint64_t padded = data + (data & 1);
    // The index that close() appends counts against the limit too.
    const uint64_t after = m_size + 8 + padded + 8 + 16 * (uint64_t(m_index.size()) + 1);
    // Tested before anything is written, so a refused frame leaves the file whole and close() can
    // still complete it with the earlier frames.
    if (after > m_limit || after > 0xFFFFFFFFull) return Result::TooLarge;
    // Only the stream format and the buffer sizes follow the first frame; the main header and the
    // stream's frame rectangle keep the size given to open().
    if (m_index.empty()) {
        m_formatWidth = int(frame.width);
        m_formatHeight = int(frame.height);
        m_frameBytes = uint32_t(data);
    }
    Bytes head;
    head.tag("00db");
    head.u32(uint32_t(data));
    const uint64_t at = m_size;
    if (!writeAt(at, head.b.data(), head.b.size()) || !writeAt(at + 8, frame.pixels, size_t(data)))
        return Result::WriteFailed;
    if (padded != data) {
        const uint8_t zero = 0;
        if (!writeAt(at + 8 + data, &zero, 1)) return Result::WriteFailed;
    }
    // Entered only once the whole chunk is written, so the index never names a partial frame.
    // Offsets count from the 'movi' tag: the first frame, at 238, gets 4.
    m_index.emplace_back(uint32_t(at - kMoviTagOffset), uint32_t(data));
    m_size = at + 8 + padded;
    return Result::Ok;
}

bool NaAviWriter::close() {
    if (!m_file) return false;
    if (m_failed || m_index.empty()) {
        abandon();
        return false;
    }
    Bytes index;
    index.tag("idx1");
    index.u32(uint32_t(16 * m_index.size()));
    for (const auto& [offset, size] : m_index) {
        index.tag("00db");
        index.u32(kAviifKeyFrame);
        index.u32(offset);
        index.u32(size);
    }
    // The order matters: the index goes where the last frame ended, the headers then take the
    // final counts, and commit() is reached only if both writes succeeded.
    const bool ok = writeAt(m_size, index.b.data(), index.b.size()) && writeHeaders() &&
                    m_file->commit();
    if (!ok) noteFileFailure();
    m_file.reset();
    return ok;
}

// Leaves m_error and m_errorText as they are, because open() calls this on failure and its caller
// reads them afterwards. Harmless to repeat when no file is open.
void NaAviWriter::abandon() {
    if (m_file) m_file->cancelWriting();
    m_file.reset();
    m_index.clear();
    m_failed = false;
}
