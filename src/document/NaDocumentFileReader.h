#pragma once

#include <string>

class CTalvixDoc;

// Reads a file as the document's new contents; the file layer implements it. The reader reads the
// whole file first and only then replaces the document's contents (ClearContents, then the file's
// items); false when the read failed, the reason reported to the user and the document unchanged.
class NaDocumentFileReader {
public:
    virtual ~NaDocumentFileReader() = default;
    virtual bool readFile(CTalvixDoc& document, const std::wstring& path) = 0;
};
