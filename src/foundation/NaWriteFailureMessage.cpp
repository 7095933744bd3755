#include "foundation/NaWriteFailureMessage.h"

#include <QString>
#include <cerrno>
#include <cstring>

#include "platform/NaSafeFileWriter.h"

namespace {

bool diskRanOut(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

const wchar_t* const kDiskFull = L"ディスク容量が足りません。";
const wchar_t* const kCannotMakeFile = L"ファイルが書き込みモードで開けません。";
const wchar_t* const kWritingFailed = L"ファイルの書き込み中にエラーが発生しました。";

// The first line: what happened to the file.
std::wstring firstLine(int error, bool fileMade) {
    if (diskRanOut(error)) return kDiskFull;
    if (!fileMade) return kCannotMakeFile;
    return kWritingFailed;
}

}  // namespace

std::wstring naWriteFailureMessage(const NaSafeFileWriter& file) {
    std::wstring text = firstLine(file.error(), file.wasOpened());
    // The writer's own account names the file and gives the system's reason.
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

std::wstring naWriteFailureMessage(int error, bool fileMade, const std::wstring& path) {
    std::wstring text = firstLine(error, fileMade);
    if (error == 0) return text;
    text += L"\n";
    if (!path.empty()) text += path + L": ";
    // The system's words, as the writer gives them for its own failures.
    return text + QString::fromLocal8Bit(std::strerror(error)).toStdWString();
}
