// The document's animation time and its numbered auto-save copies.
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaDocumentViewHooks.h"
#include "platform/NaUserFolder.h"

NaChangeAnimationTimeCommand* CTalvixDoc::SetAnimationTime(float t) {
    if (!(t >= 0.0f && t <= 1.0f)) return nullptr;
    if (m_viewHooks) {
        m_viewHooks->animationTimeChanging();
        m_viewHooks->beginUpdate();
    }
    auto* command = new NaChangeAnimationTimeCommand(this);
    m_animationTime = t;
    for (Na3DViewFigureGroup* g : m_groups) g->applyAnimationAt(command, t);
    if (m_viewHooks) m_viewHooks->endUpdate();
    return command;
}

namespace {

namespace fs = std::filesystem;

// A path as the file system takes it (UTF-8 bytes, whatever the process's locale).
fs::path localPath(const std::wstring& w) {
    return fs::path(QFile::encodeName(QString::fromStdWString(w)).toStdString());
}

std::wstring numbered(const std::wstring& base, int n) {
    return base + L"~" + std::to_wstring(n) + L".vlm";
}

// Whether the name is taken, by anything: a link counts as itself and is never followed.
bool nameTaken(const std::wstring& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(localPath(p), ec)) && !ec;
}

}  // namespace

std::wstring CTalvixDoc::AutoSaveFolder() {
    return NaUserFolder::location().toStdWString();
}

std::wstring CTalvixDoc::AutoSaveBaseName(const std::wstring& title) {
    std::wstring name = title;
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

bool CTalvixDoc::PrepareAutoSavePath(std::wstring& path) {
    path.clear();
    const std::wstring folder = NaUserFolder::prepare().toStdWString();
    if (folder.empty()) return false;
    std::error_code ec;
    const std::wstring base = folder + L"/" + AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    int free = count + 1;
    for (int n = count; n >= 1; --n)
        if (!nameTaken(numbered(base, n))) free = n;
    if (free == count + 1) {
        // Every copy exists: the oldest goes and the others move down one number, so the highest
        // number is always the newest copy.
        if (count > 1) {
            fs::remove(localPath(numbered(base, 1)), ec);
            for (int n = 2; n <= count; ++n)
                fs::rename(localPath(numbered(base, n)), localPath(numbered(base, n - 1)), ec);
        }
        free = count;
    }
    m_autoSaveUsed = true;
    path = numbered(base, free);
    return true;
}

void CTalvixDoc::DeleteAutoSaveFiles() {
    // Only in the user's own folder: names in anyone else's are not the user's copies.
    if (NaUserFolder::check(NaUserFolder::location(), ::geteuid()) != NaUserFolder::State::Usable)
        return;
    const std::wstring base = AutoSaveFolder() + L"/" + AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    std::error_code ec;
    for (int n = 1; n <= count; ++n) fs::remove(localPath(numbered(base, n)), ec);
}
