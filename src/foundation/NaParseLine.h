#pragma once

#include <string>
#include <vector>

// Splits wide text lines into tokens at a fixed set of separator characters (for example
// L" \t," or L" \t"). Each maximal run of non-separators is one token; runs of separators,
// leading and trailing ones included, produce nothing, so no token is ever empty. Tokens are
// appended to the output, which is not cleared first.
class NaParseLine {
public:
    explicit NaParseLine(const std::wstring& separators);
    NaParseLine(const NaParseLine&) = delete;
    NaParseLine& operator=(const NaParseLine&) = delete;
    virtual ~NaParseLine();

    // Tokenises a copy of line; the caller's line is not changed. An empty line does nothing.
    void parse(std::vector<std::wstring>& tokens, const std::wstring& line) const;
    // Tokenises the zero-terminated buffer itself, overwriting separators with terminators.
    void parse(std::vector<std::wstring>& tokens, wchar_t* line) const;

private:
    wchar_t* m_separators = nullptr;
};
