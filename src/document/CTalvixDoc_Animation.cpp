// The document's animation time and its numbered auto-save copies.
#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>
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

// Whether `name` is a numbered copy (base~<digits>.vlm) of some base, and which.
bool isNumberedCopy(std::string_view name, std::string_view& base) {
    if (!name.ends_with(".vlm")) return false;
    const size_t tilde = name.rfind('~');
    if (tilde == std::string_view::npos) return false;
    const std::string_view number = name.substr(tilde + 1, name.size() - tilde - 1 - 4);
    if (number.empty() ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    base = name.substr(0, tilde);
    return true;
}

// The names in `folder` that are numbered copies of `base` (base~<digits>.vlm), whatever they are;
// both as the file system takes them.
std::vector<std::string> numberedCopiesIn(const std::string& folder, const std::string& base) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view of;
        if (isNumberedCopy(e->d_name, of) && of == base) found.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return found;
}

// The bases of which `folder` holds numbered copies, from one listing.
std::set<std::string, std::less<>> basesWithCopiesIn(const std::string& folder) {
    std::set<std::string, std::less<>> bases;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return bases;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view of;
        if (isNumberedCopy(e->d_name, of)) bases.emplace(of);
    }
    ::closedir(dir);
    return bases;
}

// How many names held by others the search for a document's name passes over before it gives up
// (names with copies there cost nothing and are not counted). More documents of one title than
// this do not run at once; where every name is refused (a lock emulated over a network file
// system that refuses each one), the search must end.
constexpr int kNamesHeldElsewhereAtMost = 64;

std::string autoSaveLocalName(const std::wstring& w) {
    return QFile::encodeName(QString::fromStdWString(w)).toStdString();
}

// The most bytes a name in `folder` may have: the file system's limit, 255 where it does not say.
size_t nameMaxIn(const std::string& folder) {
    const long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return most > 0 ? static_cast<size_t>(most) : 255;
}

// The bytes a copy's name has after its base, "~<n>.vlm", for every n up to `count`.
size_t copyNameTail(int count) {
    return 1 + std::to_string(count).size() + 4;
}

// The base of the copies' names that is the k-th name of `title` ("title", then "title(2)",
// "title(3)" ...), as the file system takes it. Where "<base>~<n>.vlm" would not fit into
// `nameMax` bytes for some n up to `count`, the title is cut, at the end of a whole character so
// that the name stays text; the number part stays whole.
std::string copyBase(const std::wstring& title, int k, int count, size_t nameMax) {
    const std::string number = k == 1 ? std::string() : "(" + std::to_string(k) + ")";
    const size_t tail = number.size() + copyNameTail(count);
    const size_t room = nameMax > tail ? nameMax - tail : 0;
    std::string base = autoSaveLocalName(title);
    if (base.size() > room) {
        base.clear();
        for (const wchar_t c : title) {
            const std::string bytes = autoSaveLocalName(std::wstring(1, c));
            if (base.size() + bytes.size() > room) break;
            base += bytes;
        }
    }
    return base + number;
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

bool CTalvixDoc::PrepareAutoSavePath(std::wstring& path, AutoSaveRefusal* refusal) {
    path.clear();
    if (refusal) *refusal = AutoSaveRefusal::NoFolder;
    const QString folder = NaUserFolder::prepare();
    if (folder.isEmpty()) return false;
    const std::string local = QFile::encodeName(folder).toStdString();
    const int count = m_autoSaveFileCount < 1 ? 1 : m_autoSaveFileCount;
    const size_t nameMax = nameMaxIn(local);
    // The base name for this document's copies: the title's, unless another document holds it
    // or copies of it are there already; then the first free of "title(2)", "title(3)" ...
    // Copies found under a name nobody holds are an ended instance's, kept to recover. The names
    // with copies are finite and the names held elsewhere are counted, so the search ends; when
    // it ends without a name, no copy is written. A name held already is taken anew where its
    // copies would no longer fit the file system's names (more copies are kept now).
    const std::wstring title = AutoSaveBaseName(m_title);
    if (!m_autoSaveName.holdsIn(local) || m_autoSaveNameFor != title ||
        m_autoSaveName.name().size() + copyNameTail(count) > nameMax) {
        m_autoSaveName.release();
        const auto withCopies = basesWithCopiesIn(local);
        int heldElsewhere = 0;
        for (int k = 1; !m_autoSaveName.held(); ++k) {
            const std::string base = copyBase(title, k, count, nameMax);
            if (withCopies.count(base)) continue;
            const NaNameClaim::Result r = m_autoSaveName.take(local, base);
            if (r == NaNameClaim::Result::Failed) return false;
            if (r == NaNameClaim::Result::HeldElsewhere &&
                ++heldElsewhere >= kNamesHeldElsewhereAtMost) {
                if (refusal) *refusal = AutoSaveRefusal::NoFreeName;
                return false;
            }
            // Copies that appeared since the listing: another's, that this one would not write.
            if (r == NaNameClaim::Result::Taken && !numberedCopiesIn(local, base).empty())
                m_autoSaveName.release();
        }
        m_autoSaveNameFor = title;
    }
    std::error_code ec;
    const std::wstring base =
        folder.toStdWString() + L"/" + QFile::decodeName(m_autoSaveName.name().c_str()).toStdWString();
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
    // Only while the name is this document's (a document that wrote no copies holds none; in a
    // folder made anew since, another may hold it now), and only in the user's own folder: names
    // in anyone else's are not the user's copies.
    const std::string folder = m_autoSaveName.folder();
    if (m_autoSaveName.holdsIn(folder) &&
        NaUserFolder::check(QFile::decodeName(folder.c_str()), ::geteuid()) ==
            NaUserFolder::State::Usable) {
        std::error_code ec;
        for (const std::string& name : numberedCopiesIn(folder, m_autoSaveName.name()))
            fs::remove(fs::path(folder) / name, ec);
    }
    m_autoSaveName.release();
}
