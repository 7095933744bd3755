#pragma once

#include "render/NaBackgroundEffect.h"
#include "render/NaFunctionalMaterialHost.h"

class NaBqdManager;

// The functional plug-ins as a render calls them: the per-hit entries of the material effects
// through their NaBqmManager instances (the entries each instance resolved when it was bound),
// and the render's start and end. Installed once by the render's registration; stateless, so
// every worker may call it at once.
class NaPluginRenderHost : public NaFunctionalMaterialHost {
public:
    bool provides(const NaBqmManager& instance, NaFunctionalEntry entry) const override;
    void call(const NaBqmManager& instance, NaFunctionalEntry entry,
              NaFunctionalMaterialBlock* block) const override;
    void callInit(const NaBqmManager& instance) const override;
    void callCleanUp(const NaBqmManager& instance) const override;

    // Installs the one host (later calls change nothing).
    static void installOnce();
};

// One functional background of the render settings as the render's background calls it. The
// instance must outlive the adapter.
class NaBqdBackgroundEffect : public NaBackgroundEffect {
public:
    explicit NaBqdBackgroundEffect(const NaBqdManager& background) : m_background(background) {}
    void callGetColor(NaBackgroundColorBlock* record) const override;

private:
    const NaBqdManager& m_background;
};
