#include "foundation/NaWriteFailureMessage.h"

#include <cerrno>

#include "platform/NaSafeFileWriter.h"

std::wstring naWriteFailureMessage(const NaSafeFileWriter& file) {
    switch (file.error()) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return L"ディスク容量が足りません。";
        default:
            break;
    }
    if (!file.wasOpened()) return L"ファイルが書き込みモードで開けません。";
    std::wstring text = L"ファイルの書き込み中にエラーが発生しました。";
    if (file.hasFailed()) text += L"\n" + file.errorString().toStdWString();
    return text;
}
