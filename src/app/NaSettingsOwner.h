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
    // Applies only what the environment settings sheet edits (colours, sizes, the history
    // limit, ...): its OK must not bring back layouts or modes the user changed since start-up.
    virtual void applyEnvironmentSettings(const NaAppSettings& settings) { (void)settings; }
};
