#pragma once

struct NaAppSettings;

// An object that holds preferences at run time (the view manager with its views, the document,
// the render window, the main frame's panes). The application hands it the snapshot after the
// defaults and the settings file have been applied, and asks it for its current values before
// the snapshot is saved.
class NaSettingsOwner {
public:
    virtual ~NaSettingsOwner() = default;
    virtual void applySettings(const NaAppSettings& settings) = 0;
    virtual void collectSettings(NaAppSettings& settings) const = 0;
};
