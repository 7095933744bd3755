#pragma once

#include <cstdint>
#include <string>

#include "document/NaFunctionalEntryPoints.h"
#include "document/NaFunctionalPluginInstance.h"

// One functional background of the render settings: the plug-in it is bound to (by key), its
// entry points and the background's settings bytes. Same states, ownership and threading as
// NaBqmManager, with the background entries and without the comparison.
class NaBqdManager : public NaFunctionalPluginInstance {
public:
    NaBqdManager()
        : NaFunctionalPluginInstance(NaFunctionalPluginLibraries::kBackgrounds, "vfb_") {}
    NaBqdManager(const NaBqdManager& other) : NaBqdManager() { *this = other; }
    ~NaBqdManager() override = default;

    NaBqdManager& operator=(const NaBqdManager& other);

    // vfb_getColor with the record (settings head written first), when exported.
    void callGetColor(void* record) const { callRecord(m_getColor, record); }
    bool hasGetColor() const { return m_getColor != nullptr; }

private:
    void resolveFamilyEntries(NaFunctionalPluginLibraries* libraries, void* module) override;

    NaPluginRecordFn m_getColor = nullptr;
};
