// The document's animation time and its numbered auto-save copies.
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "document/NaDocumentViewHooks.h"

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

fs::path temporaryFolder() {
    if (const char* tmp = std::getenv("TMP"); tmp && *tmp) return fs::path(tmp);
    std::error_code ec;
    fs::path p = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : p;
}

fs::path numbered(const fs::path& base, int n) {
    fs::path p = base;
    p += L"~" + std::to_wstring(n) + L".vlm";
    return p;
}

bool fileExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec) && !ec;
}

}  // namespace

std::wstring CTalvixDoc::AutoSaveFolder() {
    return (temporaryFolder() / L"Velmora").wstring();
}

std::wstring CTalvixDoc::AutoSaveBaseName(const std::wstring& title) {
    std::wstring name = title;
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

void CTalvixDoc::PrepareAutoSavePath(std::wstring& path) {
    const fs::path folder = AutoSaveFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path base = folder / AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    int free = count + 1;
    for (int n = count; n >= 1; --n)
        if (!fileExists(numbered(base, n))) free = n;
    if (free == count + 1) {
        // Every copy exists: the oldest goes and the others move down one number, so the highest
        // number is always the newest copy.
        if (count > 1) {
            fs::remove(numbered(base, 1), ec);
            for (int n = 2; n <= count; ++n) fs::rename(numbered(base, n), numbered(base, n - 1), ec);
        }
        free = count;
    }
    m_autoSaveUsed = true;
    path = numbered(base, free).wstring();
}

void CTalvixDoc::DeleteAutoSaveFiles() {
    const fs::path base = fs::path(AutoSaveFolder()) / AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    std::error_code ec;
    for (int n = 1; n <= count; ++n) fs::remove(numbered(base, n), ec);
}
