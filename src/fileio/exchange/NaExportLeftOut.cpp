#include "fileio/exchange/NaExportLeftOut.h"

#include "document/Na3DViewFigureBase.h"

std::wstring naExportLeftOutMessage(const std::wstring& format, const NaExportLeftOut& leftOut) {
    if (leftOut.empty()) return std::wstring();
    std::wstring text = L"次の図形は" + format + L"で表せないため、書き出されていません。";
    for (const auto& [type, count] : leftOut)
        text += L"\n" + figureTypeName(type) + L"：" + std::to_wstring(count) + L"個";
    return text;
}
