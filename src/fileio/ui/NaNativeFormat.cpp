#include "fileio/ui/NaNativeFormat.h"

#include <QApplication>
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaException.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

const QString kWriteFailed = QStringLiteral("ファイルが書き込みモードで開けません。");

// The settings of the parts of the program this build does not have yet (the render window's
// image size and camera choice, the functional backgrounds, the key-frame animation): kept as
// the last opened document brought them, and written back with every save.
NaNativeSettings& heldSettings() {
    static NaNativeSettings held;
    return held;
}

// The main view's picture for the preview chunk.
class MainViewPreview : public NaPreviewSource {
public:
    explicit MainViewPreview(Na3DViewManager* manager) : manager_(manager) {}
    bool renderPreview(NaBmp& image) override {
        Na3DView* view = manager_ ? manager_->getMainView() : nullptr;
        if (!view || !view->isCreated() || !view->frame) return false;
        return view->frame->renderToBitmap(&image);
    }

private:
    Na3DViewManager* manager_;
};

uint32_t packed(const uint8_t c[3]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

void unpack(uint32_t v, uint8_t c[3]) {
    c[0] = v & 0xFF;
    c[1] = (v >> 8) & 0xFF;
    c[2] = (v >> 16) & 0xFF;
}

int inRange(uint32_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

QWidget* mainWindow() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->mainFrame() : nullptr;
}

}  // namespace

NaNativeFormat& NaNativeFormat::instance() {
    static NaNativeFormat format;
    return format;
}

NaNativeFormat::AnimationSettingsLink& NaNativeFormat::animationSettingsLink() {
    static AnimationSettingsLink link;
    return link;
}

Na3DViewManager* NaNativeFormat::managerOf(CTalvixDoc& document) {
    return dynamic_cast<Na3DViewManager*>(document.getViewHooks());
}

NaNativeSettings NaNativeFormat::settingsSnapshot(CTalvixDoc& doc, Na3DViewManager* manager) {
    NaNativeSettings s = heldSettings();
    s.skyImage.reset();
    naTakeDocumentSettings(doc, s);
    if (animationSettingsLink().collect) animationSettingsLink().collect(s);
    if (CTalvixApp* app = CTalvixApp::instance()) {
        const NaRenderPrefs& p = app->settings().render;
        NaNativeRenderSettings& r = s.render;
        r.editingLight = p.editingLight;
        r.editingLightStrength = static_cast<float>(p.editingLightStrength);
        unpack(p.ambientColor, r.ambientColor);
        r.ambientStrength = static_cast<float>(p.ambientStrength);
        r.lightSamples = static_cast<uint32_t>(std::max(0, p.lightCalculationCount));
        unpack(p.backgroundColor, r.backgroundColor);
        r.fog = p.fog;
        r.fogStrength = static_cast<float>(p.fogStrength);
        r.antialiasing = p.antialiasing;
        r.antialiasingLevel = static_cast<uint32_t>(p.antialiasingLevel);
        r.antialiasingThreshold = static_cast<float>(p.antialiasingThreshold);
        r.depthOfField = p.depthOfField;
        r.depthOfFieldStrength = static_cast<float>(p.depthOfFieldStrength);
        r.depthOfFieldLevel = static_cast<uint32_t>(p.depthOfFieldLevel);
        r.reflectionLevel = static_cast<uint32_t>(p.reflectionLevel);
        r.changeFromBack = p.changeFromBack;
        r.roughReflection = p.roughReflection;
        r.roughReflectionLevel = static_cast<uint32_t>(p.roughReflectionLevel);
        r.roughTransparency = p.roughTransparency;
        r.roughTransparencyLevel = static_cast<uint32_t>(p.roughTransparencyLevel);
        r.shadow = p.shadow;
        r.shadowOpacity = p.shadowOpacity;
        r.changeTransparency = p.changeTransparency;
        r.changeTransparencyStrength = p.changeTransparencyStrength;
        r.globalIllumination = p.globalIllumination;
        r.oneLevelDistribution = p.oneLevelDistribution;
        r.photonNumber = static_cast<uint32_t>(p.photonNumber);
        r.photonBundleNumber = static_cast<uint32_t>(p.photonBundleNumber);
        r.irradianceThreshold = static_cast<uint32_t>(std::max(0, p.irradianceThreshold));
        r.irradianceCacheSize = static_cast<uint32_t>(p.irradianceCacheSize);
        r.simpleShadowCalculation = p.simpleShadowCalculation;
        r.indirectLightPower = p.indirectLightPower;
        r.caustics = p.caustics;
        r.causticsPrecision = static_cast<uint32_t>(p.causticsPrecision);
        r.addAmbientLight = p.addAmbientLight;
        r.normalDirectIllumination = p.normalDirectIllumination;
        s.editLightRotation = app->settings().edit.editLightRotation;
    }
    if (Na3DView* main = manager ? manager->getMainView() : nullptr) {
        double y = -45, z = 0;
        main->getEditLightDirection(y, z);
        s.editLightRotateY = static_cast<float>(y);
        s.editLightRotateZ = static_cast<float>(z);
    }
    return s;
}

void NaNativeFormat::applyOpenedSettings(Na3DViewManager* manager, const NaNativeSettings& s) {
    heldSettings() = s;
    heldSettings().skyImage.reset();
    if (animationSettingsLink().apply) animationSettingsLink().apply(s);
    if (CTalvixApp* app = CTalvixApp::instance()) {
        NaRenderPrefs& p = app->settings().render;
        const NaNativeRenderSettings& r = s.render;
        p.editingLight = r.editingLight;
        p.editingLightStrength = r.editingLightStrength;
        p.ambientColor = packed(r.ambientColor);
        p.ambientStrength = r.ambientStrength;
        p.lightCalculationCount = inRange(r.lightSamples, 1, 100000);
        p.backgroundColor = packed(r.backgroundColor);
        p.fog = r.fog;
        p.fogStrength = r.fogStrength;
        p.antialiasing = r.antialiasing;
        p.antialiasingLevel = inRange(r.antialiasingLevel, 1, 10);
        p.antialiasingThreshold = r.antialiasingThreshold;
        p.depthOfField = r.depthOfField;
        p.depthOfFieldStrength = r.depthOfFieldStrength;
        p.depthOfFieldLevel = inRange(r.depthOfFieldLevel, 1, 10);
        p.reflectionLevel = inRange(r.reflectionLevel, 0, 100);
        p.changeFromBack = r.changeFromBack;
        p.roughReflection = r.roughReflection;
        p.roughReflectionLevel = inRange(r.roughReflectionLevel, 1, 10);
        p.roughTransparency = r.roughTransparency;
        p.roughTransparencyLevel = inRange(r.roughTransparencyLevel, 1, 10);
        p.shadow = r.shadow;
        p.shadowOpacity = r.shadowOpacity;
        p.changeTransparency = r.changeTransparency;
        p.changeTransparencyStrength = r.changeTransparencyStrength;
        p.globalIllumination = r.globalIllumination;
        p.oneLevelDistribution = r.oneLevelDistribution;
        p.photonNumber = inRange(r.photonNumber, 1, 100000000);
        p.photonBundleNumber = inRange(r.photonBundleNumber, 1, 100000);
        p.irradianceThreshold = inRange(r.irradianceThreshold, 0, 100000000);
        p.irradianceCacheSize = inRange(r.irradianceCacheSize, 1, 100000000);
        p.simpleShadowCalculation = r.simpleShadowCalculation;
        p.indirectLightPower = r.indirectLightPower;
        p.caustics = r.caustics;
        p.causticsPrecision = inRange(r.causticsPrecision, 1, 10);
        p.addAmbientLight = r.addAmbientLight;
        p.normalDirectIllumination = r.normalDirectIllumination;
        app->settings().edit.editLightRotation = s.editLightRotation;
    }
    if (Na3DView* main = manager ? manager->getMainView() : nullptr)
        main->setEditLightDirection(s.editLightRotateY, s.editLightRotateZ);
}

void NaNativeFormat::report(const NaNativeReadResult& result, const NaNativeReadTarget& target,
                            QWidget* parent) {
    if (!result.ok()) {
        if (result.code != 5) naMessage(QString::fromStdWString(result.message),
                                        QMessageBox::Warning, parent ? parent : mainWindow());
        return;
    }
    for (const std::wstring& m : target.messages)
        naMessage(QString::fromStdWString(m), QMessageBox::Warning, parent ? parent : mainWindow());
}

bool NaNativeFormat::write(CTalvixDoc& doc, const QString& path, QString& error) {
    Na3DViewManager* manager = managerOf(doc);
    MainViewPreview preview(manager);
    try {
        NaBqtFileIO().write(path.toStdWString(), doc, settingsSnapshot(doc, manager), &preview);
        return true;
    } catch (const NaException<int>&) {
        // Whatever failed, the user hears the one message; the previous file is intact.
        error = kWriteFailed;
        return false;
    }
}

bool NaNativeFormat::writeFigures(CTalvixDoc& doc, const std::vector<Na3DViewFigureBase*>& figures,
                                  const std::wstring& path, QString& error) {
    try {
        NaBqtFileIO().writeFigures(path, figures, doc);
        return true;
    } catch (const NaException<int>&) {
        error = kWriteFailed;
        return false;
    }
}
