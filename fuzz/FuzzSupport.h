#pragma once

// Pieces the reader fuzz targets share. The targets that read text link FuzzFontApplication.cpp
// for their start-up.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/CTalvixDoc.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/native/NaNativeSettings.h"

// A file of this process's own in /tmp, made once, rewritten for each input and removed when the
// process ends (kept as a static of the target).
struct NaFuzzScratchFile {
    std::string path;
    explicit NaFuzzScratchFile(const std::string& stem) : path("/tmp/" + stem + "-XXXXXX") {
        const int fd = mkstemp(path.data());
        if (fd >= 0) close(fd);
    }
    ~NaFuzzScratchFile() { unlink(path.c_str()); }
};

inline bool naFuzzWriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// Opens the native file as a new document (a document the reader could not take is cleared),
// then merges the file into it again, the way both file commands use the reader. Each input
// gets its own document, so that a run leaves nothing behind: what it does not free is a leak,
// and a finding replays alone.
inline void naFuzzOpenAndInsert(const std::string& path) {
    const std::wstring wpath(path.begin(), path.end());
    CTalvixDoc doc;
    {
        NaNativeReadTarget target;
        naPrepareOpen(doc, target, NaNativeSettings());
        if (naReadNativeFile(wpath, target).ok() && !naCommitOpen(doc, target)) doc.ClearContents();
    }
    {
        NaNativeReadTarget target;
        naPrepareInsert(doc, target);
        if (naReadNativeFile(wpath, target).ok()) naCommitInsert(doc, target);
    }
}
