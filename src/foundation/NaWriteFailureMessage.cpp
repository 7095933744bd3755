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

bool naWriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes,
                      std::wstring* failure) {
    NaSafeFileWriter file(QString::fromStdWString(path));
    const auto size = static_cast<qint64>(bytes.size());
    // Every write is checked: a file that is not complete is never reported as saved.
    if (file.open(QIODevice::WriteOnly) &&
        file.write(reinterpret_cast<const char*>(bytes.data()), size) == size && file.commit())
        return true;
    if (failure) *failure = naWriteFailureMessage(file);
    return false;
}

std::wstring naWriteFailureMessage(int error, bool fileMade) {
    if (diskRanOut(error)) return kDiskFull;
    if (!fileMade) return kCannotMakeFile;
    std::wstring text = kWritingFailed;
    if (error != 0) text += L"\n" + qt_error_string(error).toStdWString();
    return text;
}
