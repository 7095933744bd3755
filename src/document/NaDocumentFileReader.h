#pragma once

#include <string>

class CTalvixDoc;

// Reads a file into the (cleared) document; the file layer implements it. False when the read
// failed (the reader has reported the reason to the user).
class NaDocumentFileReader {
public:
    virtual ~NaDocumentFileReader() = default;
    virtual bool readFile(CTalvixDoc& document, const std::wstring& path) = 0;
};
