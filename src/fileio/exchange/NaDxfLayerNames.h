#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class Na3DViewFigureGroup;

// The layer names a DXF export writes for the document's groups, one for each group throughout
// the file. A layer name holds none of the characters < > / \ " : ; ? * | = ` , nor a control
// character, nor one the file's code page (the legacy one, NaLegacyText.h) cannot give back as
// itself, which would need an escape; readers take names that differ only in case for one layer;
// "0" is the layer of the figures without a group. So a group's name has each of those
// characters replaced by "_" (an empty name becomes "_"), and a group whose name, so written, an
// earlier group or layer "0" already has gets "_2", "_3" ... after it. Names that need no change
// keep their own name before any changed name is given out, so a change never moves to a group
// that needed none.
class NaDxfLayerNames {
public:
    // The groups that figures of the file belong to, in the order the file meets them (repeats
    // and nulls are passed over).
    explicit NaDxfLayerNames(const std::vector<const Na3DViewFigureGroup*>& groups);

    // The layer of a figure of `group`: "0" without one. A group not given to the constructor
    // gets its name on the first call, by the same rules.
    const std::wstring& layerOf(const Na3DViewFigureGroup* group);
    // The groups asked for whose names were changed, as (the group's name, the layer name
    // written), in the order given.
    std::vector<std::pair<std::wstring, std::wstring>> changed() const;

private:
    struct Layer {
        std::wstring name;
        bool changed = false;
        bool asked = false;
    };
    Layer& assign(const Na3DViewFigureGroup* group, bool plainOnly);

    std::unordered_map<const Na3DViewFigureGroup*, Layer> m_layers;
    // The names given out, case folded.
    std::unordered_set<std::wstring> m_taken;
    std::vector<const Na3DViewFigureGroup*> m_order;
    const std::wstring m_zero = L"0";
};

// The note after an export that changed layer names: a sentence and a line "name → layer" for
// each of the first ten, then how many more; empty when none was changed.
std::wstring naDxfLayerNamesMessage(
    const std::vector<std::pair<std::wstring, std::wstring>>& changed);
