/*
 * Moves a document and its settings between the running program and a native file. On a save, a
 * snapshot is layered together from the settings held since the last open, the document, the
 * application's render preferences, the render window and the main view, then handed to the writer
 * with a preview source. After an open, the same values go the other way, with most counts and
 * levels brought into range first. A path and file stamp kept in the document tie the two sides: a
 * successful save that is not a private copy renews them, and the overwrite check compares them
 * with the disk before the next save.
 */
#include "fileio/ui/NaNativeFormat.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/NaBqdManager.h"
#include "document/NaBqmManager.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeHooks.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "foundation/NaException.h"
#include "foundation/NaWriteFailureMessage.h"
#include "platform/NaFileStamp.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaRenderWindowLink.h"

namespace {

// The settings of the parts of the program this build does not have yet (the key-frame
// animation, and the render's image size while there is no render window): kept as the last
// opened document brought them, and written back with every save.
NaNativeSettings& heldSettings() {
    // One instance for the whole process, built on first use and not tied to a document: opening a
    // second document replaces what the first one brought.
    static NaNativeSettings held;
    return held;
}

// The main view's picture for the preview chunk.
class MainViewPreview : public NaPreviewSource {
public:
    explicit MainViewPreview(Na3DViewManager* manager) : manager_(manager) {}
    // Returns false, leaving the image untouched, when there is no manager or main view, or the
    // view is not created or has no frame.
    bool renderPreview(NaBmp& image) override {
        Na3DView* view = manager_ ? manager_->getMainView() : nullptr;
        if (!view || !view->isCreated() || !view->frame) return false;
        return view->frame->renderToBitmap(&image);
    }

private:
    Na3DViewManager* manager_;
};

// The first component lands in the lowest byte: {0x11, 0x22, 0x33} gives 0x332211. The top byte
// stays zero.
uint32_t packed(const uint8_t c[3]) {
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

// The inverse of packed(): 0x332211 gives {0x11, 0x22, 0x33}. The top byte of v is dropped, so a
// value that carries one does not survive the round trip.
void unpack(uint32_t v, uint8_t c[3]) {
    c[0] = v & 0xFF;
    c[1] = (v >> 8) & 0xFF;
    c[2] = (v >> 16) & 0xFF;
}

// The comparison runs in 64 bits so that large unsigned values stay large: 0xFFFFFFFF limited to
// 1..10 gives 10, where a plain cast to int would make it -1 and give 1. lo must not exceed hi.
int inRange(uint32_t v, int lo, int hi) {
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

QWidget* messageOwner() {
    CTalvixApp* app = CTalvixApp::instance();
    return app ? app->mainFrame() : nullptr;
}

}  // namespace

NaNativeFormat& NaNativeFormat::instance() {
    static NaNativeFormat format;
    return format;
}

// Returned by reference, so callbacks assigned here stay for later saves and opens. Either may be
// left empty; both are tested before they are called.
NaNativeFormat::AnimationSettingsLink& NaNativeFormat::animationSettingsLink() {
    static AnimationSettingsLink link;
    return link;
}

// Null when the document has no view hooks or they are not a view manager; the functions here that
// take the manager accept null.
Na3DViewManager* NaNativeFormat::managerOf(CTalvixDoc& document) {
    return dynamic_cast<Na3DViewManager*>(document.getViewHooks());
}

// The order of the layers matters, as a later one overwrites an earlier one. Held values come
// first, so whatever no live source supplies is saved as the last opened document had it.
NaNativeSettings NaNativeFormat::settingsSnapshot(CTalvixDoc& doc, Na3DViewManager* manager) {
    NaNativeSettings s = heldSettings();
    // Cleared before the document's settings are taken, so that no sky image can come from the
    // held settings, which may belong to another document.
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
        // A negative count would wrap in the cast, -1 becoming 4294967295, so it is raised to 0
        // first.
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
        r.skyInReflections = p.skyImageInReflections;
        // The list still holds the backgrounds from the held settings; without the clear, the
        // present ones would be appended to them.
        r.backgrounds.clear();
        for (const NaBqdManager& b : p.backgroundEffects.effects) {
            NaNativeBackgroundEffect e;
            e.key = b.key();
            const auto* bytes = static_cast<const uint8_t*>(b.settings());
            // An effect without settings bytes is still stored, with its key and an empty block.
            if (bytes && b.settingsSize() > 0) e.settings.assign(bytes, bytes + b.settingsSize());
            r.backgrounds.push_back(std::move(e));
        }
        r.cameraChoice = static_cast<uint32_t>(std::clamp(p.viewpointKind, 0, 2));
        r.cameraView = static_cast<uint32_t>(std::max(0, p.viewpointMiniViewIndex));
        r.cameraEyePosition = p.viewpointEyePositionName;
        // Only the fallback: where there is a main view, its own flag replaces this one below.
        s.editLightRotation = app->settings().edit.editLightRotation;
    }
    // Without a render window the held image size stands. With one, each side is at least 1, so a
    // reported 0 is written as 1.
    if (NaRenderWindowLink* w = manager ? manager->renderWindow() : nullptr) {
        int width = 0, height = 0;
        w->getRenderImageSize(width, height);
        s.render.imageWidth = static_cast<uint32_t>(std::max(1, width));
        s.render.imageHeight = static_cast<uint32_t>(std::max(1, height));
    }
    if (Na3DView* main = manager ? manager->getMainView() : nullptr) {
        double y = -45, z = 0;
        main->getEditLightDirection(y, z);
        s.editLightRotateY = static_cast<float>(y);
        s.editLightRotateZ = static_cast<float>(z);
        // Whether the light turns with the eye is the main view's, as the render finds it.
        s.editLightRotation = main->frame->m_lightFollowsView;
    }
    return s;
}

// The counterpart of settingsSnapshot(). It takes no document, so the settings that belong to the
// document itself are not applied here. Integers from the file pass through inRange() because the
// file may hold any 32-bit value, while floats and flags are taken as they are.
void NaNativeFormat::applyOpenedSettings(Na3DViewManager* manager, const NaNativeSettings& s) {
    // Held before any limiting, so the file's own numbers are kept. With no render window, an
    // image width of 12000 is written back as 12000; with one, the window is given 8000.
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
        // A stored 0 becomes 1 here, whereas the levels with a lower limit of 0 keep it.
        p.lightCalculationCount = inRange(r.lightSamples, 1, 100000);
        p.backgroundColor = packed(r.backgroundColor);
        p.fog = r.fog;
        p.fogStrength = r.fogStrength;
        p.antialiasing = r.antialiasing;
        p.antialiasingLevel = inRange(r.antialiasingLevel, 0, 10);
        p.antialiasingThreshold = r.antialiasingThreshold;
        p.depthOfField = r.depthOfField;
        p.depthOfFieldStrength = r.depthOfFieldStrength;
        p.depthOfFieldLevel = inRange(r.depthOfFieldLevel, 1, 10);
        p.reflectionLevel = inRange(r.reflectionLevel, 0, 100);
        p.changeFromBack = r.changeFromBack;
        p.roughReflection = r.roughReflection;
        p.roughReflectionLevel = inRange(r.roughReflectionLevel, 0, 10);
        p.roughTransparency = r.roughTransparency;
        p.roughTransparencyLevel = inRange(r.roughTransparencyLevel, 0, 10);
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
        p.skyImageInReflections = r.skyInReflections;
        // The document's backgrounds replace the present ones; one whose plug-in is missing
        // keeps its key and settings bytes, so that saving the document loses nothing.
        p.backgroundEffects.effects.clear();
        for (const NaNativeBackgroundEffect& b : r.backgrounds) {
            NaBqdManager e;
            e.attachByKey(b.key);
            const int32_t n = static_cast<int32_t>(b.settings.size());
            // An empty block skips the call, so the effect then has only what attachByKey() gave
            // it.
            if (n > 0) e.setSettings(naCopyPluginBuffer(b.settings.data(), n), n);
            p.backgroundEffects.effects.push_back(e);
        }
        // An unknown choice falls back to 0 instead of the nearest limit: 7 becomes 0, not 2.
        p.viewpointKind = r.cameraChoice <= 2 ? static_cast<int>(r.cameraChoice) : 0;
        p.viewpointMiniViewIndex = inRange(r.cameraView, 0, 1 << 20);
        p.viewpointEyePositionName = r.cameraEyePosition;
        app->settings().edit.editLightRotation = s.editLightRotation;
    }
    if (NaRenderWindowLink* w = manager ? manager->renderWindow() : nullptr)
        w->setRenderImageSize(inRange(s.render.imageWidth, 1, 8000),
                              inRange(s.render.imageHeight, 1, 8000));
    if (Na3DView* main = manager ? manager->getMainView() : nullptr) {
        main->setEditLightDirection(s.editLightRotateY, s.editLightRotateZ);
        // Every view turns its light with the eye or not, as the menu switches them together.
        for (int i = 0; i < manager->viewCount(); ++i)
            manager->getView(i)->frame->m_lightFollowsView = s.editLightRotation;
    }
}

// A failed read shows only its own message, and none at all for code 5; the messages gathered in
// the target are shown, one box each, only after a successful read.
void NaNativeFormat::report(const NaNativeReadResult& result, const NaNativeReadTarget& target,
                            QWidget* parent) {
    if (!result.ok()) {
        if (result.code != 5) naMessage(QString::fromStdWString(result.message),
                                        QMessageBox::Warning, parent ? parent : messageOwner());
        return;
    }
    for (const std::wstring& m : target.messages)
        naMessage(QString::fromStdWString(m), QMessageBox::Warning,
                  parent ? parent : messageOwner());
}

// On failure, error is filled and the document's path and stamp stay as they were. The modified
// flag is left to the caller in both cases. Only NaException<int> is turned into a message; other
// exceptions pass through.
bool NaNativeFormat::write(CTalvixDoc& doc, const QString& path, QString& error,
                           bool privateCopy) {
    Na3DViewManager* manager = managerOf(doc);
    MainViewPreview preview(manager);
    NaBqtFileIO io;
    io.setPrivateCopy(privateCopy);
    try {
        io.write(path.toStdWString(), doc, settingsSnapshot(doc, manager), &preview);
    } catch (const NaException<int>&) {
        // The previous file is intact; the user hears what happened to the new one, with the
        // file and the system's reason.
        error = QString::fromStdWString(
            naWriteFailureMessage(io.fileError(), io.fileMade(), path.toStdWString()));
        return false;
    }
    // The document's own file now is what the document wrote (a private copy is not its file).
    if (!privateCopy) {
        // Path and stamp are set together, since mayReplace() trusts the stamp only for this path.
        // The path is made absolute because that is the form compared there.
        doc.m_stampedPath = QFileInfo(path).absoluteFilePath().toStdWString();
        doc.m_fileStamp = io.writtenFile();
    }
    return true;
}

// True means the save may go ahead. A document without a known stamp, or a path other than the
// stamped one, such as a new name in Save As, is let through without a question.
bool NaNativeFormat::mayReplace(CTalvixDoc& doc, const QString& path, QWidget* parent) {
    if (!doc.m_fileStamp.known ||
        QFileInfo(path).absoluteFilePath().toStdWString() != doc.m_stampedPath)
        return true;
    const NaFileStamp now = NaFileStamp::of(QFile::encodeName(path).constData());
    // Gone meanwhile: there is nothing of anyone's to lose.
    if (!now.known || now.sameAs(doc.m_fileStamp)) return true;
    NaMessageRequest question;
    question.text = QStringLiteral(
                        "%1 は、この文書を開いたとき、または最後に保存したときから、ほかのプログラムに"
                        "よって変更されています。上書きしますか？")
                        .arg(path);
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    question.icon = QMessageBox::Warning;
    // Anything but Yes, including a closed box, refuses the save.
    return naMessageBox(question, parent ? parent : messageOwner()) == QMessageBox::Yes;
}

// Writes the given figures as they are posed at the call, so a caller wanting time 0 must set it
// first and restore it afterwards. No settings snapshot or preview is passed, and the document's
// stamp is not renewed, so an export leaves the link to its own file alone.
bool NaNativeFormat::writeFigures(CTalvixDoc& doc, const std::vector<Na3DViewFigureBase*>& figures,
                                  const std::wstring& path, QString& error, bool privateCopy) {
    NaBqtFileIO io;
    io.setPrivateCopy(privateCopy);
    try {
        io.writeFigures(path, figures, doc);
        return true;
    } catch (const NaException<int>&) {
        error = QString::fromStdWString(
            naWriteFailureMessage(io.fileError(), io.fileMade(), path));
        return false;
    }
}
