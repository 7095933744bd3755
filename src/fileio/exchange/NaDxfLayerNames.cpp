/*
 * Turns group names into unique DXF layer names and words the note about those that had to change.
 * The constructor runs every group through assign twice, and layerOf falls back on assign for a
 * group it was not given. All names go through one set of case-folded names, so the order of the
 * calls decides who keeps a contested name.
 */
#include "fileio/exchange/NaDxfLayerNames.h"

#include <QString>

#include "document/Na3DViewFigureGroup.h"
#include "foundation/NaLegacyText.h"

namespace {

bool forbiddenInLayerName(wchar_t c) {
    if (c < 0x20 || c == 0x7F) return true;
    for (wchar_t f :
         {L'<', L'>', L'/', L'\\', L'"', L':', L';', L'?', L'*', L'|', L'=', L'`', L','})
        if (c == f) return true;
    return false;
}

std::wstring allowedLayerName(const std::wstring& name) {
    if (name.empty()) return L"_";
    // What the code page cannot give back as itself would be written as a "\U+XXXX" escape,
    // whose backslash a layer name may not hold either, and readers show it as it stands.
    std::unordered_set<wchar_t> outsideCodePage;
    // Only the set filled by the callback matters; the converted bytes are discarded.
    naWideToLegacy(name, [&outsideCodePage](wchar_t c) {
        outsideCodePage.insert(c);
        return std::string("_");
    });
    std::wstring out = name;
    for (wchar_t& c : out)
        if (forbiddenInLayerName(c) || outsideCodePage.count(c)) c = L'_';
    return out;
}

// Names as readers compare them: without regard to case.
std::wstring folded(const std::wstring& name) {
    return QString::fromStdWString(name).toCaseFolded().toStdWString();
}

}  // namespace

NaDxfLayerNames::NaDxfLayerNames(const std::vector<const Na3DViewFigureGroup*>& groups) {
    // Reserved first, so a group itself named "0" becomes "0_2" and stays apart from the figures
    // without a group.
    m_taken.insert(m_zero);
    for (const Na3DViewFigureGroup* g : groups)
        if (g && !m_layers.count(g)) {
            m_layers.emplace(g, Layer());
            m_order.push_back(g);
        }
    // Names that are fine as they are first, then the others.
    for (const Na3DViewFigureGroup* g : m_order) assign(g, true);
    // With groups "A:B" and "A_B" in that order, the first pass gives "A_B" to the second group,
    // and this one gives "A_B_2" to the first.
    for (const Na3DViewFigureGroup* g : m_order) assign(g, false);
}

NaDxfLayerNames::Layer& NaDxfLayerNames::assign(const Na3DViewFigureGroup* group, bool plainOnly) {
    Layer& layer = m_layers[group];
    // An empty name marks a group not yet served; allowedLayerName never returns an empty one.
    if (!layer.name.empty()) return layer;
    const std::wstring& own = group->m_name;
    const std::wstring allowed = allowedLayerName(own);
    if (allowed == own && m_taken.insert(folded(own)).second) {
        layer.name = own;
        return layer;
    }
    if (plainOnly) return layer;
    std::wstring name = allowed;
    // The insertion is the test, so the name that ends the loop is already reserved.
    for (long long n = 2; !m_taken.insert(folded(name)).second; ++n)
        name = allowed + L"_" + std::to_wstring(n);
    layer.name = name;
    layer.changed = true;
    return layer;
}

const std::wstring& NaDxfLayerNames::layerOf(const Na3DViewFigureGroup* group) {
    if (!group) return m_zero;
    // Must come before assign, which creates the map entry and would make the group look known,
    // leaving it out of changed().
    if (!m_layers.count(group)) m_order.push_back(group);
    Layer& layer = assign(group, false);
    layer.asked = true;
    return layer.name;
}

std::vector<std::pair<std::wstring, std::wstring>> NaDxfLayerNames::changed() const {
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (const Na3DViewFigureGroup* g : m_order) {
        const Layer& layer = m_layers.at(g);
        // Reads the group's name now, so the groups must still exist.
        if (layer.asked && layer.changed) out.emplace_back(g->m_name, layer.name);
    }
    return out;
}

std::wstring naDxfLayerNamesMessage(
    const std::vector<std::pair<std::wstring, std::wstring>>& changed) {
    if (changed.empty()) return std::wstring();
    std::wstring text =
        L"次のグループ名は、DXFの画層名に使えない文字を含むか、ほかの画層名と重なるため、"
        L"変えて書き出しました。";
    constexpr size_t kListed = 10;
    for (size_t i = 0; i < changed.size() && i < kListed; ++i)
        text += L"\n" + changed[i].first + L" → " + changed[i].second;
    if (changed.size() > kListed)
        text += L"\nほか" + std::to_wstring(changed.size() - kListed) + L"個";
    return text;
}
