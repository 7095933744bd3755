#pragma once

#include <QPointer>

#include "app/NaSettingsOwner.h"

class CTalvixDoc;
#include "viewmanager/Na3DViewManager.h"

// The display, editing and colour preferences that the view manager and its views hold at run
// time. Values the views do not keep anywhere readable are written back as they were applied.
class NaViewManagerSettings : public NaSettingsOwner {
public:
    explicit NaViewManagerSettings(Na3DViewManager* manager) : manager_(manager) {}
    void applySettings(const NaAppSettings& settings) override;
    void collectSettings(NaAppSettings& settings) const override;
    void applyEnvironmentSettings(const NaAppSettings& settings) override;

private:
    QPointer<Na3DViewManager> manager_;
};

// The history limit, the metaball cell size and the preview switch of the document.
class NaDocumentSettings : public NaSettingsOwner {
public:
    explicit NaDocumentSettings(CTalvixDoc& document) : document_(document) {}
    void applySettings(const NaAppSettings& settings) override;
    void collectSettings(NaAppSettings& settings) const override;
    void applyEnvironmentSettings(const NaAppSettings& settings) override;

private:
    CTalvixDoc& document_;
};
