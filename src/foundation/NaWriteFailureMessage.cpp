#include "foundation/NaWriteFailureMessage.h"

#include <QString>
#include <cerrno>

#include "platform/NaSafeFileWriter.h"

namespace {

bool diskRanOut(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

const wchar_t* const kDiskFull = L"ディスク容量が足りません。";
const wchar_t* const kCannotMakeFile = L"ファイルが書き込みモードで開けません。";
const wchar_t* const kWritingFailed = L"ファイルの書き込み中にエラーが発生しました。";

}  // namespace

std::wstring naWriteFailureMessage(const NaSafeFileWriter& file) {
    if (diskRanOut(file.error())) return kDiskFull;
    if (!file.wasOpened()) return kCannotMakeFile;
    std::wstring text = kWritingFailed;
    if (file.hasFailed()) text += L"\n" + file.errorString().toStdWString();
    return text;
}

std::wstring naWriteFailureMessage(int error, bool fileMade) {
    if (diskRanOut(error)) return kDiskFull;
    if (!fileMade) return kCannotMakeFile;
    std::wstring text = kWritingFailed;
    if (error != 0) text += L"\n" + qt_error_string(error).toStdWString();
    return text;
}
