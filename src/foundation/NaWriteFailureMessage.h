#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NaSafeFileWriter;

// What the user is told when a file written through `file` did not reach its target, in the
// system's words and by what happened:
//   "ディスク容量が足りません。"              the disk, the user's quota or the file-size limit ran
//                                             out (while making the file or writing it)
//   "ファイルが書き込みモードで開けません。"  the file could not be made otherwise (a missing or
//                                             read-only folder, a folder or a device at the path,
//                                             a file the user may not write)
//   "ファイルの書き込み中にエラーが発生しました。"  any other failure after the file was made
// followed, whenever the writer has it, by a second line with the file and the system's reason
// ("/home/a/plan.vlm: Permission denied"), so that the user sees which file failed and why.
// `file` has failed: open() or commit() returned false, or the caller gave up writing.
std::wstring naWriteFailureMessage(const NaSafeFileWriter& file);

// The same for a writer that keeps the errno value of its first failure (`error`, 0 when the
// failure was not the file's, such as data that could not be prepared) and whether it made its
// file (`fileMade`): the second line is `path` and the text of `error` ("path: reason"), or the
// text alone without a path; none when `error` is 0.
std::wstring naWriteFailureMessage(int error, bool fileMade, const std::wstring& path = {});

// Writes `bytes` as the whole new content of `path` through the safe writer; false when that
// fails, `failure` (when given) then receiving the message for the user.
bool naWriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes,
                      std::wstring* failure = nullptr);
