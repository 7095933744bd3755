#include "foundation/NaParseLine.h"

#include <cwchar>

NaParseLine::NaParseLine(const std::wstring& separators) {
    m_separators = new wchar_t[separators.size() + 1];
    separators.copy(m_separators, separators.size());
    m_separators[separators.size()] = L'\0';
}

NaParseLine::~NaParseLine() {
    delete[] m_separators;
}

void NaParseLine::parse(std::vector<std::wstring>& tokens, const std::wstring& line) const {
    if (line.empty()) return;
    std::vector<wchar_t> buffer(line.begin(), line.end());
    buffer.push_back(L'\0');
    parse(tokens, buffer.data());
}

void NaParseLine::parse(std::vector<std::wstring>& tokens, wchar_t* line) const {
    if (!line) return;
    // The reentrant form keeps its position in our own state, so tokenising never disturbs
    // (or is disturbed by) another tokenisation on the same thread.
    wchar_t* state = nullptr;
    for (wchar_t* token = std::wcstok(line, m_separators, &state); token != nullptr;
         token = std::wcstok(nullptr, m_separators, &state)) {
        tokens.emplace_back(token);
    }
}
