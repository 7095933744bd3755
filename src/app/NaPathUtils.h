#pragma once

#include <string>

// Path helpers shared by the file dialogs, the settings file and the auto-save names. Paths use
// '/' as separator.

// The part of the path before its last separator; empty when there is none.
std::wstring getFolderOfPath(const std::wstring& path);

// The file name after the last separator, without the extension after its last dot (a dot in a
// folder name does not count).
std::wstring getFileTitleOfPath(const std::wstring& path);

// The folder of the running executable.
std::wstring getExeFolder();
