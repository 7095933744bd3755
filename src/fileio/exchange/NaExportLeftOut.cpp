/*
 * Builds the note in one pass over the counts, sorting them into three texts, and then joins those
 * that are not empty.
 */
#include "fileio/exchange/NaExportLeftOut.h"

#include "document/Na3DViewFigureBase.h"

std::wstring naExportLeftOutMessage(const std::wstring& format, const NaExportLeftOut& leftOut) {
    std::wstring figures, faces, polylines;
    for (const auto& [type, count] : leftOut) {
        if (count <= 0) continue;
        if (type == kNaLeftOutCollapsedFaces)
            faces = L"つぶれて面積のない面" + std::to_wstring(count) + L"個は書き出されていません。";
        else if (type == kNaLeftOutLengthlessPolylines)
            polylines = L"点が重なって長さのないポリライン" + std::to_wstring(count) +
                        L"個は書き出されていません。";
        else
            figures += L"\n" + figureTypeName(type) + L"：" + std::to_wstring(count) + L"個";
    }
    std::wstring text;
    if (!figures.empty())
        text = L"次の図形は" + format + L"で表せないため、書き出されていません。" + figures;
    // The line break goes only between sentences: with collapsed faces alone, the note begins
    // directly with their sentence.
    for (const std::wstring* sentence : {&faces, &polylines})
        if (!sentence->empty()) text += (text.empty() ? L"" : L"\n") + *sentence;
    return text;
}
