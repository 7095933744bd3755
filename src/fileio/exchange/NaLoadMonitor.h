#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fileio/exchange/NaArcImportChoice.h"

class NaViewCamera;

// What a format reader sees of the load running it: where to report progress and whether the
// user has asked it to stop. The default monitor reports nowhere and never stops (tests, fuzzing).
class NaLoadMonitor {
public:
    virtual ~NaLoadMonitor() = default;
    // 0 to 100.
    virtual void setPos(int percent) { (void)percent; }
    virtual void setSubText(const std::wstring& text) { (void)text; }
    virtual bool stopRequested() const { return false; }
    // Asks the user how the curved segments of polylines are to be read, with `choice` (the
    // remembered defaults) offered; the answer replaces it. False when nobody can be asked:
    // `choice` then stays as offered.
    virtual bool askArcImport(NaArcImportChoice& choice) {
        (void)choice;
        return false;
    }

    // Runs `work` on the user-interface thread, where the document and the views may be changed,
    // and returns once it has run: true. False, with `work` not run, when the load was stopped
    // before it could run. The default runs it at once on the calling thread (no other thread
    // touches the document meanwhile).
    virtual bool runOnUserThread(const std::function<void()>& work) {
        work();
        return true;
    }
    // Asked from inside runOnUserThread: a copy of the main view's camera (false, nothing
    // written, without views), and texture display switched on in every view.
    virtual bool getMainViewCamera(NaViewCamera& camera) const {
        (void)camera;
        return false;
    }
    virtual void showTextures() {}
};

// Reports "p / size バイト" and the percentage whenever the read position passes the next
// threshold, which then moves on by 100000 bytes; the first call always reports.
class NaByteProgress {
public:
    NaByteProgress(NaLoadMonitor& monitor, std::int64_t fileSize)
        : m_monitor(monitor), m_fileSize(fileSize) {}
    void advanceTo(std::int64_t position);

private:
    NaLoadMonitor& m_monitor;
    std::int64_t m_fileSize;
    std::int64_t m_threshold = 0;
    bool m_first = true;
};
