#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class NaBmp;
class NaSafeFileWriter;

// A RIFF AVI 1.0 file with one video stream of uncompressed 24-bit bottom-up DIB frames, every
// frame a key frame, written as the frames come:
//
//   RIFF 'AVI '
//     LIST 'hdrl'
//       'avih'  MainAVIHeader (56 bytes): AVIF_HASINDEX, the frame count, one stream
//       LIST 'strl'
//         'strh'  stream header (56 bytes): 'vids' 'DIB ', scale and rate, the frame count,
//                 quality -1, rcFrame (0, 0, width, height)
//         'strf'  BITMAPINFOHEADER (40 bytes): the first frame's size, 1 plane, 24 bits, BI_RGB
//         'strn'  "video"
//     LIST 'movi'
//       '00db'  the frame's rows, bottom row first, each padded to 4 bytes  (one per frame)
//     'idx1'    one entry per frame: '00db', AVIIF_KEYFRAME, offset from the 'movi' tag, size
//
// Every chunk is padded to an even size. The counts and sizes the headers hold are written when
// the file is closed. The file goes through NaSafeFileWriter: nothing appears at the path until
// `close` has written a complete file, and a failed write leaves no file behind (an earlier file
// at the path stays as it was).
//
// One object writes one file, from one thread.
class NaAviWriter {
public:
    enum class Result { Ok, WriteFailed, TooLarge };

    NaAviWriter();
    ~NaAviWriter();
    NaAviWriter(const NaAviWriter&) = delete;
    NaAviWriter& operator=(const NaAviWriter&) = delete;

    // The stream's time base for a frame interval in seconds: rate = 10^k with the smallest k in
    // 0..7 for which scale / rate, scale = round(interval * 10^k), lies within 0.1 % of the
    // interval (k = 8 when none does), computed in double. False for an interval that is not
    // positive and finite.
    static bool scaleAndRate(double interval, uint32_t& scale, uint32_t& rate);

    // Creates the file for frames of the image size at `interval` seconds each; false when the
    // file cannot be created or the values make no stream (nothing is left behind).
    bool open(const std::wstring& path, double interval, int width, int height);
    bool isOpen() const { return m_file != nullptr; }
    // Appends a frame. The first frame sets the stream format's size. A frame that would take
    // the file past RIFF 1.0's 1 GiB is refused (TooLarge) and not written; the frames before it
    // stay. A failed write (WriteFailed) spoils the file: `close` then leaves none.
    Result writeFrame(const NaBmp& frame);
    // Completes the headers and the index and puts the file in place; false when the file could
    // not be completed (nothing is left behind then). Closing a file without frames leaves none.
    bool close();
    // Gives up the file: nothing is left behind.
    void abandon();

    int frameCount() const { return static_cast<int>(m_index.size()); }
    // The errno value of the file's first failure since `open` (0 when none, or when what failed
    // was not the file, such as a frame without pixels).
    int error() const { return m_error; }
    // The file writer's own account of that failure: the file and the system's reason (empty
    // while none).
    const std::wstring& errorText() const { return m_errorText; }
    uint64_t fileSize() const { return m_size; }
    // The largest file `writeFrame` lets grow (1 GiB unless set; tests set less).
    void setSizeLimit(uint64_t bytes) { m_limit = bytes; }

    // Offsets fixed by the layout above.
    static constexpr uint32_t kMoviTagOffset = 234;
    static constexpr uint32_t kFirstFrameOffset = 238;

private:
    bool writeAt(uint64_t offset, const void* bytes, size_t n);
    bool writeHeaders();
    // Keeps the file's first failure (its errno value and text).
    void noteFileFailure();

    std::unique_ptr<NaSafeFileWriter> m_file;
    uint32_t m_scale = 1, m_rate = 1;
    int m_width = 0, m_height = 0;
    int m_formatWidth = 0, m_formatHeight = 0;
    uint32_t m_frameBytes = 0;
    uint64_t m_size = 0;
    uint64_t m_limit = uint64_t(1) << 30;
    bool m_failed = false;
    int m_error = 0;
    std::wstring m_errorText;
    std::vector<std::pair<uint32_t, uint32_t>> m_index;  // offset from 'movi', size
};
