#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <map>
#include <memory>

#include "app/NaSettingsOwner.h"
#include "render/NaRenderDriver.h"
#include "viewmanager/NaRenderWindowLink.h"

class CTalvixDoc;
class Na3DViewManager;
class NaRenderView;
class NaRenderWnd_RenderingEndMessageDlg;
class NaRenderWnd_RenderingProgressDlg;
class QAction;
class QDockWidget;
class QLabel;
class QTimer;
struct NaWindowStates;

// Where the settings file's render window goes in a screen's available area: inside it, 100
// pixels at least and the area's size at most each way, whatever numbers the file holds.
QRect naRenderWindowPlacement(const NaWindowStates& states, const QRect& area);

// The render window: one for the application, created hidden on first use and kept until the
// main frame goes. It shows the rendered image (NaRenderView), runs renders through its
// NaRenderDriver with a progress pane (pause, stop) and an end-message pane, and saves the
// image, the mask and the depth, or copies the image to the clipboard. While a render runs the
// main frame and every command here but the zoom are disabled; closing the window or the main
// frame stops the render and waits for its threads. Minimised during a render, it leaves the
// main window minimised too and shows the percentage in the main window's caption.
//
// It is made hidden with the view manager at start-up, so that the settings file can place and
// show it (its window state is a preference it owns), and it tells the view manager and the
// document files its image size.
class NaRenderWnd : public QMainWindow,
                    public NaRenderDriverListener,
                    public NaRenderWindowLink,
                    public NaSettingsOwner {
    Q_OBJECT
public:
    // The settings are the application's record; the window keeps its owner's main frame.
    NaRenderWnd(NaRenderSettings& settings, QWidget* mainFrame);
    ~NaRenderWnd() override;

    // The application's render window (made on first use, with a 320 x 240 image); null
    // without an application.
    static NaRenderWnd* instance();
    // The render window of the application for this view manager, made hidden with a 320 x 240
    // image and centred on the screen when there is none yet; registered with the manager and
    // as an owner of preferences.
    static NaRenderWnd* createFor(Na3DViewManager& manager);

    NaRenderDriver& driver() { return *m_driver; }
    NaRenderView* view() const { return m_view; }
    // The document and view manager renders are made from.
    void setContext(CTalvixDoc* document, Na3DViewManager* manager);

    // ---- commands ----
    QAction* action(unsigned id) const;
    // 32869 / 33155: renders the whole image; false when refused (a render runs, no document).
    bool startRender();
    // Renders the rectangle (image pixels; x1, y1 exclusive after the drag).
    bool startPartialRender(const QRect& rect);
    // Renders from the edit view and returns when done; true unless it was stopped.
    bool renderModal();
    // One animation frame at the given size into `output`.
    bool renderFrame(NaBmp& output, int width, int height, const QString& caption);
    bool saveImageAs(const QString& path);  // writes; shows the writer's message on failure
    bool saveMaskAs(const QString& path);
    bool saveDepthAs(const QString& path);
    void copyImage();
    void clearImage();
    // Applies a new image size (the image-size dialog's OK); false when nothing changed.
    bool applyImageSize(int width, int height, bool matchViewAspect);

    // NaRenderWindowLink.
    void getRenderImageSize(int& width, int& height) const override;
    void setRenderImageSize(int width, int height) override;

    // NaSettingsOwner: the buffers follow their switches; the start-up load also places the
    // window (maximised, or its rectangle kept on the screen) and shows or hides it. A window to
    // be shown while the main window is not yet shows right after the main window.
    void applySettings(const NaAppSettings& settings) override;
    void collectSettings(NaAppSettings& settings) const override;
    // The window state as the settings file gives it.
    void placeFromSettings(const NaWindowStates& states);
    // Whether the main window's caption shows the progress (it is minimised).
    bool captionProgress() const { return m_captionProgress; }
    // OK of the settings sheet: the settings from the sheet's data, the buffers switched.
    void applyRenderSettings(const struct NaRenderSheetData& data);
    void pauseOrResume();
    void stopRender();

    bool partialRenderMode() const { return m_partialRenderMode; }
    void showCursorPosition(const QString& x, const QString& y);
    // Progress display (the two-second timer).
    void updateProgress();

    NaRenderWnd_RenderingProgressDlg* progressPane() const { return m_progress; }
    NaRenderWnd_RenderingEndMessageDlg* endMessagePane() const { return m_endMessage; }
    QDockWidget* progressDock() const { return m_progressDock; }
    QDockWidget* endMessageDock() const { return m_endMessageDock; }
    QString lastSaveExtension() const { return m_lastSaveExtension; }

    // NaRenderDriverListener (render thread).
    void renderStarted() override;
    void renderEnded() override;

    // Stops a render and waits for its threads, serving the window's messages meanwhile.
    void stopAndWait();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void updateActions();
    void onRenderStart();
    void onRenderEnd();
    bool beginRender(NaRenderRect rect);
    NaRenderViewSetup viewSetup() const;
    void setProgressPercent(int percent);
    void onSaveImage();
    void onSaveBuffer(bool depth);
    void onImageSize();
    void onRenderSettings();
    QString askSavePath();
    // A new image size without touching the document: the image, its buffers and the window.
    bool resizeImage(int width, int height);

    std::unique_ptr<NaRenderDriver> m_driver;
    QWidget* m_mainFrame;
    CTalvixDoc* m_document = nullptr;
    QPointer<Na3DViewManager> m_manager;
    NaRenderView* m_view = nullptr;
    NaRenderWnd_RenderingProgressDlg* m_progress = nullptr;
    NaRenderWnd_RenderingEndMessageDlg* m_endMessage = nullptr;
    QDockWidget* m_progressDock = nullptr;
    QDockWidget* m_endMessageDock = nullptr;
    QLabel* m_statusMessage = nullptr;
    QLabel* m_statusX = nullptr;
    QLabel* m_statusY = nullptr;
    QTimer* m_timer = nullptr;
    std::map<unsigned, QAction*> m_actions;
    QString m_lastSaveExtension = QStringLiteral(".bmp");
    bool m_partialRenderMode = false;
    bool m_hideWhenDone = false;
    bool m_autoSaveWasOn = false;
    bool m_stoppedRender = false;
    bool m_captionProgress = false;
    bool m_mainWasMaximised = false;
    bool m_placed = false;
    bool m_settingsOwner = false;
    // The settings show the window once the main window shows.
    bool m_showWithMainFrame = false;
    QString m_savedMainCaption;
    QString m_progressPrefix;
    int m_progressNextUpdate = 0;
    float m_photonNextUpdate = 0;
    class QEventLoop* m_modalLoop = nullptr;
};
