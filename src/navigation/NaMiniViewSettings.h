#pragma once

#include <QObject>
#include <QPointer>

#include "app/NaSettingsOwner.h"

class Na3DViewManager;

// The saved states of the mini views ("CameraWindows" of the settings file: per camera pane its
// view angles, wireframe, selection display and perspective), restored by pane identifier and
// collected from every mini view. Registered with the application while its manager lives.
class NaMiniViewSettings : public QObject, public NaSettingsOwner {
    Q_OBJECT
public:
    explicit NaMiniViewSettings(Na3DViewManager* manager);
    ~NaMiniViewSettings() override;

    void applySettings(const NaAppSettings& settings) override;
    void collectSettings(NaAppSettings& settings) const override;

private:
    QPointer<Na3DViewManager> m_manager;
    bool m_registered = false;
};
