// The document's animation time and its numbered auto-save copies.
#include <cstdint>
#include <cstdlib>
#include <string>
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

// File names are UTF-8 bytes here; the conversions of the C++ library follow the process's locale
// (often "C"), which cannot hold a Japanese title.
std::string utf8(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        const uint32_t c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring widen(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        uint32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += static_cast<wchar_t>(c);
        i += n;
    }
    return out;
}

std::wstring temporaryFolder() {
    if (const char* tmp = std::getenv("TMP"); tmp && *tmp) return widen(tmp);
    std::error_code ec;
    const fs::path p = fs::temp_directory_path(ec);
    return ec ? std::wstring(L"/tmp") : widen(p.string());
}

std::wstring numbered(const std::wstring& base, int n) {
    return base + L"~" + std::to_wstring(n) + L".vlm";
}

bool fileExists(const std::wstring& p) {
    std::error_code ec;
    return fs::exists(fs::path(utf8(p)), ec) && !ec;
}

}  // namespace

std::wstring CTalvixDoc::AutoSaveFolder() {
    std::wstring folder = temporaryFolder();
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    return folder + L"Velmora";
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
    const std::wstring folder = AutoSaveFolder();
    std::error_code ec;
    fs::create_directories(fs::path(utf8(folder)), ec);
    const std::wstring base = folder + L"/" + AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    int free = count + 1;
    for (int n = count; n >= 1; --n)
        if (!fileExists(numbered(base, n))) free = n;
    if (free == count + 1) {
        // Every copy exists: the oldest goes and the others move down one number, so the highest
        // number is always the newest copy.
        if (count > 1) {
            fs::remove(fs::path(utf8(numbered(base, 1))), ec);
            for (int n = 2; n <= count; ++n)
                fs::rename(fs::path(utf8(numbered(base, n))), fs::path(utf8(numbered(base, n - 1))),
                           ec);
        }
        free = count;
    }
    m_autoSaveUsed = true;
    path = numbered(base, free);
}

void CTalvixDoc::DeleteAutoSaveFiles() {
    const std::wstring base = AutoSaveFolder() + L"/" + AutoSaveBaseName(m_title);
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    std::error_code ec;
    for (int n = 1; n <= count; ++n) fs::remove(fs::path(utf8(numbered(base, n))), ec);
}
