/*
 * Splits paths by plain string search, without touching the file system.
 */
#include "app/NaPathUtils.h"

#include <QCoreApplication>

std::wstring getFolderOfPath(const std::wstring& path) {
    const auto pos = path.rfind(L'/');
    return pos == std::wstring::npos ? std::wstring() : path.substr(0, pos);
}

std::wstring getFileTitleOfPath(const std::wstring& path) {
    const auto slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // Searched after the folder is cut off: "a.b/model.tar.gz" gives "model.tar", and "a.b/model"
    // stays "model".
    const auto dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring getExeFolder() {
    return QCoreApplication::applicationDirPath().toStdWString();
}
