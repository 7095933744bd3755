#include "app/CTalvixApp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>
#include <algorithm>

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/NaKeepOnScreen.h"
#include "app/NaAppWorkspace.h"
#include "app/NaDocumentLink.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "app/NaRegistry.h"
#include "app/NaSettingsFile.h"
#include "app/NaSettingsOwner.h"
#include "app/NaTerminationRequests.h"
#include "foundation/NaVectorState.h"
#include "platform/NaDesktopFolder.h"
#include "resources/NaCommandIds.h"
#include "resources/NaStrings.h"

namespace {

CTalvixApp* g_app = nullptr;

int processorCount() {
    return std::max(1, QThread::idealThreadCount());
}

// Qt's own texts (the buttons of questions, the file, colour and font dialogs) in Japanese, as
// the rest of the program speaks. Installed once per process; a missing translation file leaves
// Qt's English texts.
// Qt's Japanese catalogue lacks the words its file dialogs show in the type column ("Folder",
// "Drive"); these are supplied here, and every other text is left to the catalogue.
class NaFileTypeTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!context || !source || qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        static const struct {
            const char* english;
            const char* japanese;
        } words[] = {{"Drive", "ドライブ"},         {"Folder", "フォルダー"},
                     {"File Folder", "フォルダー"}, {"Shortcut", "ショートカット"},
                     {"Alias", "エイリアス"},       {"Unknown", "不明"}};
        for (const auto& w : words)
            if (qstrcmp(source, w.english) == 0) return QString::fromUtf8(w.japanese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

void installQtTranslation() {
    static QTranslator* translator = nullptr;
    if (translator || !QCoreApplication::instance()) return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    QCoreApplication::installTranslator(new NaFileTypeTranslator(QCoreApplication::instance()));
}

// A debug dump file beside the executable, which nothing in the program writes: start-up removes
// one that is there.
void removeStaleDump() {
    QFile::remove(QString::fromStdWString(getExeFolder()) + QStringLiteral("/na_dump.txt"));
}

// Clears the upper halves of the 256-bit vector registers before the window thread handles any
// event. A library's AVX code can leave them live (writing the first PNG picture of a process
// does), and until something clears them every 128-bit vector instruction of this thread waits on
// them: a command's numeric work run here took 1.8 times as long.
class UpperVectorStateFilter : public QObject {
protected:
    bool eventFilter(QObject*, QEvent*) override {
        NaClearUpperVectorState();
        return false;
    }
};

}  // namespace

CTalvixApp::CTalvixApp() {
    g_app = this;
    if (QCoreApplication* core = QCoreApplication::instance()) {
        vectorStateFilter_ = std::make_unique<UpperVectorStateFilter>();
        core->installEventFilter(vectorStateFilter_.get());
    }
    settings_.resetToDefaults(processorCount());
    registerCommands();
}

CTalvixApp::~CTalvixApp() {
    // The document and its view leave the frame before the frame goes.
    workspace_.reset();
    frame_.reset();
    if (g_app == this) g_app = nullptr;
}

CTalvixApp* CTalvixApp::instance() {
    return g_app;
}

void CTalvixApp::registerCommands() {
    commands_.on(NaCmd::ResetAllSettings, [this](unsigned) { OnResetAllSettings(); });
    commands_.on(NaCmd::AppAbout, [this](unsigned) { OnAppAbout(); });
    commands_.onRange(NaCmd::FileMruFirst, NaCmd::FileMruLast, [this](unsigned id) {
        openRecentFile(static_cast<int>(id - NaCmd::FileMruFirst));
    });
    commands_.onUpdateRange(
        NaCmd::FileMruFirst, NaCmd::FileMruLast, [this](unsigned id, NaCommandState& st) {
            st.enabled = static_cast<int>(id - NaCmd::FileMruFirst) < recentFiles_.paths().size();
        });
    commands_.on(NaCmd::AppExit, [this](unsigned) {
        if (frame_) frame_->close();
    });
}

// ---------------------------------------------------------------------------------------------
// Start-up and exit

bool CTalvixApp::checkProductVersion() {
    QSettings reg = registry();
    const auto storedL = reg.value(QStringLiteral("Version/ProductL"), 0).toUInt();
    const auto storedM = reg.value(QStringLiteral("Version/ProductM"), 0).toUInt();
    const bool newer =
        ProductVersionM > storedM || (ProductVersionM == storedM && ProductVersionL > storedL);
    if (!newer) return false;
    reg.setValue(QStringLiteral("Version/ProductL"), ProductVersionL);
    reg.setValue(QStringLiteral("Version/ProductM"), ProductVersionM);
    reg.remove(QStringLiteral("Workspace"));
    reg.setValue(QStringLiteral("FloatingPane/Count"), 0);
    reg.setValue(QStringLiteral("CameraPane/Count"), 0);
    return true;
}

bool CTalvixApp::InitInstance(const QStringList& args) {
    naIgnoreFileSizeLimitSignal();
    removeStaleDump();
    installQtTranslation();

    // Colour depth: the views need at least 16 bits per pixel.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->depth() < 16) {
        naMessage(QStringLiteral(
            "本ソフトウェアは、Windows XP SP2(R)以上、Windows Vista、Windows7において、65536色以上"
            "発色する環境でお使いいただけます。"));
        return false;
    }

    // Each argument is one file path: the shell has already split and unquoted them.
    commandLineFiles_.clear();
    for (const QString& a : args)
        if (!a.isEmpty()) commandLineFiles_.append(a);
    commandLineFilesPending = !commandLineFiles_.isEmpty();

    versionChanged = checkProductVersion();
    recentFiles_.load();
    settings_.app.doubleBuffer = true;

    // Every window opens inside the screen, wherever it was placed from.
    if (qApp && !qApp->findChild<NaKeepOnScreen*>(QString(), Qt::FindDirectChildrenOnly))
        qApp->installEventFilter(new NaKeepOnScreen(qApp));

    // The one document, the main frame and the view manager in the frame's middle.
    startingUp = true;
    frame_ = std::make_unique<CMainFrame>(this);
    workspace_ = std::make_unique<NaAppWorkspace>(*frame_, this);
    startingUp = false;
    setAcceleratorListener([this](bool on) {
        if (frame_) frame_->setAcceleratorsEnabled(on);
    });

    // Views: the working folder, the numeric edits' tooltip texts and the view manager's four
    // views. The render window is not part of this build.
    // A file dialog given a missing folder would start in whatever folder the program was
    // started from.
    const QString start = naDesktopOrHomeFolder();
    if (!start.isEmpty()) SetWorkFolder(start.toStdWString());
    NaInputEdit::setRangeTexts(QString::fromUtf8(NaStrings::text(NaStrings::KindText)),
                               QString::fromUtf8(NaStrings::text(NaStrings::KindInteger)),
                               QString::fromUtf8(NaStrings::text(NaStrings::KindReal)),
                               QString::fromUtf8(NaStrings::text(NaStrings::RangeMinOnly)),
                               QString::fromUtf8(NaStrings::text(NaStrings::RangeMaxOnly)),
                               QString::fromUtf8(NaStrings::text(NaStrings::RangeBoth)));
    workspace_->createViews();

    frame_->LoadFrame();
    // Command plug-ins: every library in the folder "CommandPlugins" beside the executable gets a
    // command from 20000 on, in name order.
    if (frame_->plugins().addFolder(QString::fromStdWString(getExeFolder()) +
                                    QStringLiteral("/CommandPlugins")) > 0)
        frame_->rebuildPluginMenu();
    LoadSettings();
    frame_->showMaximized();
    openCommandLineFiles();
    return true;
}

int CTalvixApp::ExitInstance() {
    workspace_.reset();
    frame_.reset();
    return 0;
}

void CTalvixApp::openCommandLineFiles() {
    if (commandLineFiles_.isEmpty() || !document_) return;
    const QString first = commandLineFiles_.front();
    if (openDocumentFile(first, true))
        SetWorkFolder(getFolderOfPath(QFileInfo(first).absoluteFilePath().toStdWString()));
    for (qsizetype i = 1; i < commandLineFiles_.size(); ++i)
        document_->insertFile(commandLineFiles_[i]);
}

void CTalvixApp::openRecentFile(int index) {
    if (index < 0 || index >= recentFiles_.paths().size() || !document_) return;
    const QString path = recentFiles_.paths()[index];
    if (openDocumentFile(path, true))
        SetWorkFolder(getFolderOfPath(path.toStdWString()));
    else
        recentFiles_.remove(index);
}

bool CTalvixApp::openDocumentFile(const QString& path, bool askToDiscard) {
    // The document adopts the path only when the file was read: otherwise a later save would
    // overwrite the unreadable file with an empty document.
    if (!document_ || !document_->readFile(path, askToDiscard)) return false;
    document_->setPathName(path);
    recentFiles_.add(QFileInfo(path).absoluteFilePath());
    return true;
}

void CTalvixApp::OnAppAbout() {
    CAboutDlg about(frame_.get());
    about.exec();
}

void CTalvixApp::SetWorkFolder(const std::wstring& folder) {
    workFolder = folder;
    if (workFolder.empty() || workFolder.back() != L'/') workFolder += L'/';
}

void CTalvixApp::setMainAcceleratorsEnabled(bool enabled) {
    if (mainAcceleratorsEnabled_ == enabled) return;
    mainAcceleratorsEnabled_ = enabled;
    if (acceleratorListener_) acceleratorListener_(enabled);
}

// ---------------------------------------------------------------------------------------------
// Settings

QString CTalvixApp::settingsFileBesideExe() {
    return QString::fromStdWString(getExeFolder()) + QStringLiteral("/Velmora.xml");
}

QString CTalvixApp::settingsFileOfUser() {
    // QStandardPaths gives $XDG_CONFIG_HOME, else ~/.config.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tarnwick/Velmora.xml");
}

QString CTalvixApp::settingsFileForReading() const {
    // Each user keeps their own settings; the file of the installation only gives a user who has
    // none yet their first ones.
    const QString own = settingsFileOfUser();
    if (QFileInfo(own).isFile()) return own;
    const QString installed = settingsFileBesideExe();
    return QFileInfo(installed).isFile() ? installed : own;
}

void CTalvixApp::addSettingsOwner(NaSettingsOwner* owner) {
    if (std::find(owners_.begin(), owners_.end(), owner) == owners_.end()) owners_.push_back(owner);
}

void CTalvixApp::removeSettingsOwner(NaSettingsOwner* owner) {
    owners_.erase(std::remove(owners_.begin(), owners_.end(), owner), owners_.end());
}

void CTalvixApp::applyToOwners() {
    for (NaSettingsOwner* o : owners_) o->applySettings(settings_);
}

void CTalvixApp::collectFromOwners() {
    for (NaSettingsOwner* o : owners_) o->collectSettings(settings_);
}

void CTalvixApp::applyEnvironmentToOwners() {
    for (NaSettingsOwner* o : owners_) o->applyEnvironmentSettings(settings_);
}

void CTalvixApp::LoadSettings() {
    settings_.resetToDefaults(processorCount());
    // A missing, empty or broken file leaves the defaults; start-up goes on in every case. What
    // could not be read, and a file the settings could not be kept in at the end, is told once
    // in the status bar.
    const QString read = settingsFileForReading();
    QString why;
    QStringList told;
    if (NaSettingsFile::load(read, settings_, versionChanged, &why) ==
        NaSettingsFile::LoadResult::Unreadable)
        told << QStringLiteral("設定ファイル %1 を読み込めないため、初期設定を使用します。%2")
                    .arg(read, why);
    const QString own = settingsFileOfUser();
    if (const QString cannot = NaSettingsFile::cannotKeep(own); !cannot.isEmpty())
        told << QStringLiteral("設定ファイル %1 に設定を保存できません。%2").arg(own, cannot);
    if (!told.isEmpty() && frame_) frame_->statusBar()->showMessage(told.join(QLatin1Char(' ')));
    applyToOwners();
    syncAutoSaveTimer();
}

void CTalvixApp::SaveSettings() {
    recentFiles_.save();
    collectFromOwners();
    // Only ever the user's own file: the installation's file is shared by every user.
    const QString own = settingsFileOfUser();
    QDir().mkpath(QFileInfo(own).absolutePath());
    lastSettingsWrite_ = NaSettingsFile::save(own, settings_) ? own : QString();
}

void CTalvixApp::ResetAllSettings() {
    const bool wasOn = settings_.app.autoSave;
    settings_.resetToDefaults(processorCount());
    if (!wasOn) autoSaveMinuteCount_ = 0;
    applyToOwners();
    syncAutoSaveTimer();
}

void CTalvixApp::OnResetAllSettings() {
    NaMessageRequest q;
    q.text = QStringLiteral("すべての設定を初期化します。よろしいですか？");
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    q.icon = QMessageBox::Warning;
    if (naMessageBox(q, frame_.get()) != QMessageBox::Yes) return;
    ResetAllSettings();
}

// ---------------------------------------------------------------------------------------------
// Application preferences

void CTalvixApp::GetInitial3DCursor(float out[6]) const {
    for (int i = 0; i < 3; ++i) {
        out[i] = settings_.app.cursorCenter[i];
        out[3 + i] = settings_.app.cursorSize[i];
    }
}

void CTalvixApp::SetInitial3DCursor(const float in[6]) {
    for (int i = 0; i < 3; ++i) {
        settings_.app.cursorCenter[i] = in[i];
        settings_.app.cursorSize[i] = in[3 + i];
    }
}

void CTalvixApp::GetDrawingArea(float out[6]) const {
    for (int i = 0; i < 3; ++i) {
        out[i] = settings_.app.drawingAreaMin[i];
        out[3 + i] = settings_.app.drawingAreaMax[i];
    }
}

void CTalvixApp::SetDrawingArea(const float in[6]) {
    for (int i = 0; i < 3; ++i) {
        settings_.app.drawingAreaMin[i] = in[i];
        settings_.app.drawingAreaMax[i] = in[3 + i];
    }
}

void CTalvixApp::SetAutoSave(bool on) {
    if (settings_.app.autoSave == on) return;
    autoSaveMinuteCount_ = 0;
    if (frame_) {
        if (settings_.app.autoSave) frame_->StopAutoSaveTimer();
        if (on) frame_->StartAutoSaveTimer();
    }
    settings_.app.autoSave = on;
}

void CTalvixApp::syncAutoSaveTimer() {
    if (!frame_) return;
    if (settings_.app.autoSave && !frame_->isAutoSaveTimerRunning()) {
        autoSaveMinuteCount_ = 0;
        frame_->StartAutoSaveTimer();
    } else if (!settings_.app.autoSave && frame_->isAutoSaveTimerRunning()) {
        autoSaveMinuteCount_ = 0;
        frame_->StopAutoSaveTimer();
    }
}

void CTalvixApp::SetAutoSaveInterval(int minutes) {
    settings_.app.autoSaveInterval = std::max(1, minutes);
    autoSaveMinuteCount_ = 0;
}

void CTalvixApp::SetAutoSaveFileCount(int count) {
    settings_.app.autoSaveFileCount = std::max(1, count);
}

bool CTalvixApp::CountAutoSaveMinute() {
    if (++autoSaveMinuteCount_ < static_cast<unsigned>(settings_.app.autoSaveInterval))
        return false;
    autoSaveMinuteCount_ = 0;
    return true;
}
