// Feeds arbitrary bytes to the native document reader, as a file opened as the document and as a
// file merged into one: it must refuse what does not fit with its message, never read past what
// it holds, allocate by a size the file cannot back, or crash.
#include <unistd.h>

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/CTalvixDoc.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/native/NaNativeSettings.h"

// Text records measure their text with the platform's fonts, which need an application object.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-vlm-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    const std::wstring wpath(path.begin(), path.end());

    static CTalvixDoc* doc = new CTalvixDoc();
    {
        NaNativeReadTarget target;
        naPrepareOpen(*doc, target, NaNativeSettings());
        if (naReadNativeFile(wpath, target).ok()) naCommitOpen(*doc, target);
    }
    {
        NaNativeReadTarget target;
        naPrepareInsert(*doc, target);
        if (naReadNativeFile(wpath, target).ok()) naCommitInsert(*doc, target);
    }
    // Keep the document small between inputs.
    if (doc->m_figures.size() > 1000) {
        delete doc;
        doc = new CTalvixDoc();
    }
    return 0;
}
