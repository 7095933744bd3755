#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/CTalvixApp.h"
#include "app/Na3DViewVisualManager.h"
#include "app/NaCommandIcons.h"
#include "app/NaDocumentLink.h"
#include "app/NaEnvSheet.h"
#include "app/NaRegistry.h"
#include "app/NaToolBarsCustomizeDialog.h"
#include "app/NaFramePane.h"
#include "app/NaKeepOnScreen.h"
#include "app/NaMessageBox.h"
#include "app/NaPathUtils.h"
#include "platform/NaHeapRest.h"
#include "platform/NaLargePages.h"
#include "platform/NaUserFolder.h"
#include "subdiv/kernel/NaScratchArray.h"
#include "viewmanager/Na3DViewManager.h"
#include "resources/NaCommandIds.h"
#include "resources/NaFrameTables.h"
#include "resources/NaMenuTable.h"
#include "resources/NaStrings.h"

namespace {

constexpr const char* kHelpHost = "https://help.tarnwick.example";

QString str(unsigned id) {
    return QString::fromUtf8(NaStrings::text(id));
}

// The prompt and tooltip halves of a command's string.
QString promptPart(unsigned id, bool tooltip) {
    const char* s = NaStrings::commandString(id);
    if (!s) return {};
    const QString all = QString::fromUtf8(s);
    const qsizetype nl = all.indexOf(QLatin1Char('\n'));
    if (nl < 0) return tooltip ? QString() : all;
    return tooltip ? all.mid(nl + 1) : all.left(nl);
}

// A short label for toolbar and history buttons: the command's tooltip, else its menu text cut
// before "(&" or "...".
QString shortLabel(unsigned id) {
    QString tip = promptPart(id, true);
    if (!tip.isEmpty()) return tip;
    const char* text = NaMenuTable::menuText(id);
    if (!text) return {};
    return QString::fromUtf8(text, static_cast<qsizetype>(NaMenuTable::shortTitleLength(text)));
}

// Greyed menu items still take the highlight, so that the status bar says what a command does
// while the mouse rests on it, whether or not it can run now.
class NaMenuStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == QStyle::SH_Menu_AllowActiveAndDisabled) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// History text buttons: the frame and margins around the text, the number of newest buttons the
// bar always has room for, and the characters a name keeps at least (its start and its end
// around the ellipsis) so that names that start alike can be told apart.
constexpr int kHistoryButtonPadding = 12;
constexpr int kHistoryAlwaysShown = 5;
constexpr int kHistoryReadableChars = 14;

}  // namespace

CMainFrame::CMainFrame(CTalvixApp* app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("無題 - Velmora"));
    resize(1280, 800);

    // The view manager puts its four 3D views here.
    viewArea_ = new QWidget(this);
    viewArea_->setObjectName(QStringLiteral("viewManagerArea"));
    setCentralWidget(viewArea_);

    route_.setTarget(NaCommandRoute::Stop::Frame, &frameCommands_);
    if (app_) route_.setTarget(NaCommandRoute::Stop::Application, &app_->commands());
    route_.setPoster([this](unsigned id) {
        QMetaObject::invokeMethod(
            this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
    });
    route_.setExecutedListener([this](unsigned id) { onExecuted(id); });

    registerFrameCommands();
    Na3DViewVisualManager::apply(this);
    buildMenus();
    buildToolBars();
    buildStatusBar();
    createToolPanes();

    uiTimer_ = new QTimer(this);
    uiTimer_->setInterval(250);
    connect(uiTimer_, &QTimer::timeout, this, [this] {
        updateCommandUI();
        // Memory a finished operation gave back is kept for the next one only for a while; it
        // goes back to the system even when the user does nothing more.
        naReleaseIdleLargePages(naLargePageIdleLimit);
        naReleaseIdleScratch(naLargePageIdleLimit);
        // So does what the heap kept of it, once the user has rested as long: an operation
        // repeated before then finds its memory still in place.
        naTrimHeapAfterRest(naLargePageIdleLimit);
        if (statusBar()->currentMessage().isEmpty())
            statusBar()->showMessage(GetMessageString(NaCmd::IdleMessage));
    });
    uiTimer_->start();
    updateCommandUI();

    if (const int tick = qEnvironmentVariableIntValue("VELMORA_AUTOSAVE_TICK_MS"); tick > 0)
        autoSaveTick_ = tick;
    autoSaveTimer_ = new QTimer(this);
    autoSaveTimer_->setObjectName(QStringLiteral("autoSaveTimer"));
    connect(autoSaveTimer_, &QTimer::timeout, this, &CMainFrame::OnAutoSaveTimer);
}

CMainFrame::~CMainFrame() = default;

// ---------------------------------------------------------------------------------------------
// Commands

QAction* CMainFrame::commandAction(unsigned id) {
    if (auto it = actions_.find(id); it != actions_.end()) return it->second;
    auto* a = new QAction(this);
    const char* text = NaMenuTable::menuText(id);
    a->setText(text ? QString::fromUtf8(text) : shortLabel(id));
    QString label = shortLabel(id);
    if (label.isEmpty()) label = QStringLiteral("↖");
    a->setIconText(label);
    a->setStatusTip(promptPart(id, false));
    a->setToolTip(promptPart(id, true).isEmpty() ? label : promptPart(id, true));
    // The same image on the tool bars and in the menus.
    const QIcon icon = naCommandIcon(id);
    if (!icon.isNull()) a->setIcon(icon);
    a->setData(id);
    for (const NaAccelerator& acc : NaFrameTables::accelerators()) {
        if (acc.id != id) continue;
        shortcuts_[id] = QString::fromLatin1(acc.keys);
        a->setShortcut(QKeySequence(shortcuts_[id]));
        a->setShortcutContext(Qt::WindowShortcut);
    }
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    addAction(a);  // shortcuts work whether or not a menu or toolbar shows the action
    actions_[id] = a;
    return a;
}

NaCommandRoute::Result CMainFrame::OnCommand(unsigned id) {
    if (route_.contextHelpMode()) {
        route_.setContextHelpMode(false);
        QApplication::restoreOverrideCursor();
        if (id != NaCmd::ContextHelp) openUrl(contextHelpUrl(0x10000 + id));
        return NaCommandRoute::Result::Executed;
    }
    const NaCommandRoute::Result r = route_.dispatch(id);
    updateCommandUI();
    return r;
}

void CMainFrame::updateCommandUI() {
    for (auto& [id, action] : actions_) {
        const NaCommandState st = route_.queryState(id);
        action->setEnabled(st.enabled);
        action->setCheckable(st.checkable);
        if (st.checkable) action->setChecked(st.checked);
        if (!st.text.isEmpty()) action->setText(st.text);
    }
    // Undo and redo buttons name the command they would take back or repeat.
    for (unsigned id : {NaCmd::Undo, NaCmd::Redo}) {
        QString tip;
        if (!getUndoRedoToolTip(id, tip)) tip = shortLabel(id);
        commandAction(id)->setToolTip(tip);
    }
}

QString CMainFrame::GetMessageString(unsigned id) const {
    if (id == NaCmd::IdleMessage) {
        if (idlePrompt_) return idlePrompt_();
        return QStringLiteral("準備完了");
    }
    if (id >= NaCmd::PluginFirst && id <= NaCmd::PluginLast) return plugins_.prompt(id);
    return promptPart(id, false);
}

void CMainFrame::onExecuted(unsigned id) {
    if (closing_ || NaHistoryBarModel::isExcluded(id)) return;
    // A command without an image or a string gets no button.
    if (shortLabel(id).isEmpty()) return;
    if (historyBar_.record(id)) rebuildHistoryBar();
}

void CMainFrame::rebuildHistoryBar() {
    QToolBar* bar = historyToolBar();
    for (QAction* a : bar->actions()) {
        bar->removeAction(a);
        a->deleteLater();
    }
    for (unsigned id : historyBar_.commands()) {
        auto* a = new QAction(shortLabel(id), bar);
        a->setData(id);
        a->setToolTip(shortLabel(id));
        // A command with an image gets an image button; the others a text button (an
        // image-only button without an image would cut its text at both ends), whose width and
        // shown text fitHistoryBar sets from the room the bar has. The whole name is the tool tip.
        const QIcon icon = naCommandIcon(id);
        if (!icon.isNull()) a->setIcon(icon);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        bar->addAction(a);
        if (icon.isNull())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    fitHistoryBar();
}

// The history bar shows the newest buttons that fit its place and leaves out the older ones,
// so that it never folds buttons into an overflow menu. Docked on the line of the main tool bar
// it gets the rest of that line whatever it holds, so showing fewer or more buttons never moves
// the views.
void CMainFrame::fitHistoryBar() {
    QToolBar* bar = historyToolBar();
    const QList<QAction*> actions = bar->actions();
    if (actions.isEmpty()) return;
    int room = std::numeric_limits<int>::max();
    if (!bar->isFloating() && bar->orientation() == Qt::Horizontal)
        room = bar->width() - historyBarChrome();
    const int spacing = bar->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, bar);
    sizeHistoryTextButtons(room, spacing);
    int used = 0;
    bool fits = true;
    for (QAction* a : actions) {
        const QWidget* w = bar->widgetForAction(a);
        const int need = w ? std::max(w->sizeHint().width(), w->minimumWidth()) : 0;
        fits = fits && used + need <= room;
        if (fits) used += need + spacing;
        if (a->isVisible() != fits) a->setVisible(fits);
    }
}

// The width the history bar's handle, frame and margins take from its buttons.
int CMainFrame::historyBarChrome() const {
    QToolBar* bar = historyToolBar();
    QStyleOptionToolBar opt;
    opt.initFrom(bar);
    const QStyle* st = bar->style();
    const int margin = st->pixelMetric(QStyle::PM_ToolBarItemMargin, &opt, bar) +
                       st->pixelMetric(QStyle::PM_ToolBarFrameWidth, &opt, bar);
    const int handle =
        bar->isMovable() ? st->pixelMetric(QStyle::PM_ToolBarHandleExtent, &opt, bar) : 0;
    const QMargins m = bar->contentsMargins();
    return 2 * margin + handle + m.left() + m.right();
}

// Docked at the top, the history bar sits on the main tool bar's line when the rest of that line
// holds five readable names, and on a line of its own below it otherwise, where it has the
// window's width. The choice follows the window's width only, made when the window is sized,
// never from the buttons the bar holds: buttons coming and going never move the views. On its
// own line the bar keeps the height of a tool bar line while it is still empty, for the same
// reason. A bar the user docked elsewhere or left floating stays where it is.
void CMainFrame::placeHistoryBar() {
    QToolBar* main = toolBars_[0];
    QToolBar* bar = historyToolBar();
    if (!main || !bar || bar->isFloating() || toolBarArea(bar) != Qt::TopToolBarArea ||
        main->isFloating() || toolBarArea(main) != Qt::TopToolBarArea)
        return;
    const int spacing = bar->style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, bar);
    const int readable =
        bar->fontMetrics().horizontalAdvance(QString(kHistoryReadableChars, QChar(0x5186))) +
        kHistoryButtonPadding;
    const int need = kHistoryAlwaysShown * (readable + spacing) + historyBarChrome();
    const bool ownLine = !main->isHidden() && width() - main->sizeHint().width() < need;
    if (toolBarBreak(bar) != ownLine) {
        if (ownLine)
            insertToolBarBreak(bar);
        else
            removeToolBarBreak(bar);
    }
    bar->setMinimumHeight(ownLine ? std::max(main->sizeHint().height(), historyBarLineHeight())
                                  : 0);
}

// The height the history bar takes with its tallest kind of button, an image or a name: on a
// line of its own it keeps that height from the start, so that the first button moves nothing.
int CMainFrame::historyBarLineHeight() const {
    QToolBar* bar = historyToolBar();
    QToolButton probe;
    probe.setFont(bar->font());
    probe.setAutoRaise(true);
    probe.setIconSize(bar->iconSize());
    probe.setToolButtonStyle(Qt::ToolButtonTextOnly);
    probe.setText(QString(QChar(0x5186)));
    int button = probe.sizeHint().height();
    probe.setToolButtonStyle(Qt::ToolButtonIconOnly);
    probe.setIcon(QIcon(QPixmap(bar->iconSize())));
    button = std::max(button, probe.sizeHint().height());
    QStyleOptionToolBar opt;
    opt.initFrom(bar);
    const QStyle* st = bar->style();
    const int margin = st->pixelMetric(QStyle::PM_ToolBarItemMargin, &opt, bar) +
                       st->pixelMetric(QStyle::PM_ToolBarFrameWidth, &opt, bar);
    const QMargins m = bar->contentsMargins();
    return button + 2 * margin + m.top() + m.bottom();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) placeHistoryBar();
}

namespace {
// The width a name takes without being cut: its advance rounded up (characters of a fallback
// font have fractional advances, which the rounded advance can fall short of), and as much more
// as the eliding wants before it keeps the name whole.
int naWholeTextWidth(const QFontMetrics& fm, const QFont& font, const QString& text) {
    int width = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    for (int more = 0; more < 4 && fm.elidedText(text, Qt::ElideMiddle, width) != text; ++more)
        ++width;
    return width;
}
}  // namespace

// A text button is as wide as its whole name needs, at least twice an image button. When the
// bar cannot hold every button so, the text buttons share what the image buttons leave: the
// narrow names keep their width and the others get an equal part, but never less than a fifth
// of the bar, so that names that start alike can still be told apart (the oldest buttons are
// left out then), losing the middle of the name beyond it: such names often differ at their ends.
void CMainFrame::sizeHistoryTextButtons(int room, int spacing) {
    QToolBar* bar = historyToolBar();
    constexpr int kPadding = kHistoryButtonPadding;
    constexpr int kAlwaysShown = kHistoryAlwaysShown;  // never so wide that fewer newest ones fit
    const int least = 2 * bar->iconSize().width() + 8;
    struct TextButton {
        QToolButton* button;
        QString name;
        int whole;
        int padding;
    };
    std::vector<TextButton> texts;
    int others = 0;
    int count = 0;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (!w) continue;
        ++count;
        auto* button = qobject_cast<QToolButton*>(w);
        if (button && button->toolButtonStyle() == Qt::ToolButtonTextOnly && a->icon().isNull()) {
            // The style's frame and margins around the text, where they take more than ours.
            const QFontMetrics fm = button->fontMetrics();
            const int padding = std::max(
                kPadding, button->sizeHint().width() - fm.horizontalAdvance(button->text()));
            const int whole = naWholeTextWidth(fm, button->font(), a->text()) + padding;
            texts.push_back({button, a->text(), std::max(least, whole), padding});
        } else {
            others += std::max(w->sizeHint().width(), w->minimumWidth());
        }
    }
    if (texts.empty()) return;
    // A vertical bar keeps its column narrow; a floating one grows to the whole names.
    int cap = std::numeric_limits<int>::max();
    if (bar->orientation() == Qt::Vertical) {
        cap = least;
    } else if (room != std::numeric_limits<int>::max()) {
        int left = room - others - spacing * (count - 1);
        std::vector<int> wholes;
        for (const TextButton& t : texts) wholes.push_back(t.whole);
        std::sort(wholes.begin(), wholes.end());
        for (size_t i = 0; i < wholes.size(); ++i) {
            const int share = left / int(wholes.size() - i);
            if (wholes[i] > share) {
                cap = std::max({least, share, room / kAlwaysShown - spacing});
                break;
            }
            left -= wholes[i];
        }
    }
    for (const TextButton& t : texts) {
        const int width = std::min(t.whole, cap);
        const QString shown =
            t.button->fontMetrics().elidedText(t.name, Qt::ElideMiddle, width - t.padding);
        if (t.button->text() != shown) t.button->setText(shown);
        // The style may want more room around the text than the padding: elide further then.
        const int over = t.button->sizeHint().width() - width;
        if (over > 0)
            t.button->setText(t.button->fontMetrics().elidedText(t.name, Qt::ElideMiddle,
                                                                 width - t.padding - over));
        if (t.button->minimumWidth() != width) t.button->setMinimumWidth(width);
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == historyToolBar() && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, [this] { fitHistoryBar(); }, Qt::QueuedConnection);
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::registerFrameCommands() {
    NaCommandMap& m = frameCommands_;
    m.on(NaCmd::RepeatLastCommand, [this](unsigned) {
        const unsigned first = historyBar_.first();
        if (first)
            QMetaObject::invokeMethod(
                this, [this, first] { OnCommand(first); }, Qt::QueuedConnection);
    });
    m.onUpdate(NaCmd::RepeatLastCommand, [this](unsigned, NaCommandState& st) {
        st.enabled = !historyBar_.commands().empty();
    });
    m.on(NaCmd::UndoList, [](unsigned) {});
    m.onUpdate(NaCmd::UndoList,
               [this](unsigned, NaCommandState& st) { st.enabled = !historyListDisabled_; });
    m.on(NaCmd::HelpContents, [this](unsigned) { openUrl(helpStartUrl()); });
    m.on(NaCmd::ContextHelp, [this](unsigned) {
        route_.setContextHelpMode(true);
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    });
    m.onRange(NaCmd::PluginFirst, NaCmd::PluginLast, [this](unsigned id) { plugins_.execute(id); });
    m.onUpdateRange(NaCmd::PluginFirst, NaCmd::PluginLast, [this](unsigned id, NaCommandState& st) {
        st.enabled = id - NaCmd::PluginFirst < static_cast<unsigned>(plugins_.count());
    });
    for (const NaToolBarSpec& t : NaFrameTables::toolBars()) {
        const unsigned toggle = t.toggleCommand;
        m.on(toggle, [this](unsigned tid) { toggleToolBar(tid); });
        m.onUpdate(toggle, [this](unsigned tid, NaCommandState& st) {
            st.checkable = true;
            for (const NaToolBarSpec& s : NaFrameTables::toolBars())
                if (s.toggleCommand == tid) st.checked = toolBar(s.controlId)->isVisible();
        });
    }
    if (!app_) m.on(NaCmd::AppExit, [this](unsigned) { close(); });
    m.on(NaCmd::EnvironmentSettings, [this](unsigned) { OnEnvironmentSettings(); });
    m.on(NaCmd::Customize, [this](unsigned) { (new NaToolBarsCustomizeDialog(this))->show(); });
    m.onUpdate(NaCmd::EnvironmentSettings,
               [this](unsigned, NaCommandState& st) { st.enabled = app_ != nullptr; });
}

void CMainFrame::toggleToolBar(unsigned toggleId) {
    for (const NaToolBarSpec& s : NaFrameTables::toolBars()) {
        if (s.toggleCommand != toggleId) continue;
        QToolBar* bar = toolBar(s.controlId);
        bar->setVisible(!bar->isVisible());
    }
    placeHistoryBar();
}

void CMainFrame::setAcceleratorsEnabled(bool enabled) {
    for (const auto& [id, keys] : shortcuts_)
        actions_[id]->setShortcut(enabled ? QKeySequence(keys) : QKeySequence());
}

// ---------------------------------------------------------------------------------------------
// Menus, toolbars, status bar, panes

void CMainFrame::buildMenus() {
    auto* menuStyle = new NaMenuStyle;
    menuStyle->setParent(this);
    std::vector<QMenu*> stack;
    for (const NaMenuItem& item : NaMenuTable::mainMenu()) {
        stack.resize(static_cast<std::size_t>(item.level));
        if (item.id == 0 && !item.text) {
            if (!stack.empty()) stack.back()->addSeparator();
            continue;
        }
        if (item.id == 0) {
            const QString title = QString::fromUtf8(item.text);
            QMenu* menu = stack.empty() ? menuBar()->addMenu(title) : stack.back()->addMenu(title);
            menu->setStyle(menuStyle);
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { refreshMenu(menu); });
            stack.push_back(menu);
            continue;
        }
        if (item.id == NaCmd::AppExit && !stack.empty()) {
            fileMenu_ = stack.back();
            mruSeparator_ = fileMenu_->addSeparator();
        }
        if (!stack.empty()) stack.back()->addAction(commandAction(item.id));
    }
}

void CMainFrame::refreshRecentFiles() {
    if (!fileMenu_ || !app_) return;
    for (QAction* a : fileMenu_->actions()) {
        const unsigned id = a->data().toUInt();
        if (id >= NaCmd::FileMruFirst && id <= NaCmd::FileMruLast) fileMenu_->removeAction(a);
    }
    const QStringList& paths = app_->recentFiles().paths();
    for (int i = 0; i < paths.size(); ++i) {
        QAction* a = commandAction(NaCmd::FileMruFirst + static_cast<unsigned>(i));
        a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(paths[i]));
        fileMenu_->insertAction(mruSeparator_, a);
    }
}

void CMainFrame::refreshMenu(QMenu* menu) {
    if (menu == fileMenu_) refreshRecentFiles();
    updateCommandUI();
    showPopupMenuHook(menu);
}

void CMainFrame::showPopupMenuHook(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        const unsigned id = a->data().toUInt();
        if (id == NaCmd::Undo) {
            const QString t = undoList_.undoText();
            a->setText(t.isEmpty() ? QString::fromUtf8(NaMenuTable::menuText(id)) : t);
        } else if (id == NaCmd::Redo) {
            const QString t = undoList_.redoText();
            a->setText(t.isEmpty() ? QString::fromUtf8(NaMenuTable::menuText(id)) : t);
        } else if (id >= NaCmd::FileMruFirst && id <= NaCmd::FileMruLast &&
                   QLocale::system().language() == QLocale::Japanese) {
            // Japanese fonts show the backslash as a yen sign; recent-file paths use the
            // full-width yen sign to match.
            a->setText(a->text().replace(QLatin1Char('\\'), QChar(0xFFE5)));
        }
    }
}

void CMainFrame::buildToolBars() {
    const auto specs = NaFrameTables::toolBars();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const NaToolBarSpec& s = specs[i];
        auto* bar = new QToolBar(str(s.titleString), this);
        bar->setObjectName(QStringLiteral("ToolBar_%1").arg(s.controlId));
        // Images with the command text as the tooltip (a button without an image shows the
        // text instead: history buttons of commands without one).
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
        bar->setIconSize(QSize(24, 24));
        for (unsigned id : s.buttons) {
            if (id == 0) {
                bar->addSeparator();
            } else if (id == NaCmd::UndoList) {
                undoCombo_ = new QComboBox(bar);
                undoCombo_->setObjectName(QStringLiteral("undoList"));
                undoCombo_->setFixedWidth(150);
                undoCombo_->setMaxVisibleItems(20);
                connect(undoCombo_, &QComboBox::activated, this, [this](int index) {
                    undoList_.setSelection(index);
                    if (moveHistory_) moveHistory_(index);
                });
                bar->addWidget(undoCombo_);
            } else {
                bar->addAction(commandAction(id));
            }
        }
        toolBars_[i] = bar;
    }
    // History buttons are text buttons in a grey frame.
    toolBars_[7]->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid rgb(120, 120, 120); }"));
    toolBars_[7]->installEventFilter(this);
    // Top: the main toolbar left of the history bar; left: add figure, then 3D cursor; right:
    // utility; bottom: rotate, move, then 3D point.
    addToolBar(Qt::TopToolBarArea, toolBars_[0]);
    addToolBar(Qt::TopToolBarArea, toolBars_[7]);
    addToolBar(Qt::LeftToolBarArea, toolBars_[2]);
    addToolBar(Qt::LeftToolBarArea, toolBars_[3]);
    addToolBar(Qt::RightToolBarArea, toolBars_[1]);
    addToolBar(Qt::BottomToolBarArea, toolBars_[6]);
    addToolBar(Qt::BottomToolBarArea, toolBars_[5]);
    addToolBar(Qt::BottomToolBarArea, toolBars_[4]);
    placeHistoryBar();
    fillUndoCombo();
}

QToolBar* CMainFrame::toolBar(unsigned controlId) const {
    const auto specs = NaFrameTables::toolBars();
    for (std::size_t i = 0; i < specs.size(); ++i)
        if (specs[i].controlId == controlId) return toolBars_[i];
    return nullptr;
}

void CMainFrame::buildStatusBar() {
    for (int i = 0; i < 3; ++i) {
        coordLabels_[i] = new QLabel(this);
        coordLabels_[i]->setObjectName(QStringLiteral("indicator%1").arg(101 + i));
        coordLabels_[i]->setMinimumWidth(110);
        statusBar()->addPermanentWidget(coordLabels_[i]);
    }
    statusBar()->showMessage(GetMessageString(NaCmd::IdleMessage));
}

void CMainFrame::setCoordinateTexts(const QString& x, const QString& y, const QString& z) {
    coordLabels_[0]->setText(x);
    coordLabels_[1]->setText(y);
    coordLabels_[2]->setText(z);
}

void CMainFrame::createToolPanes() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    const auto specs = NaFrameTables::toolPanes();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto* pane = new Na3DViewFramePane(str(specs[i].titleString), this);
        pane->setObjectName(QStringLiteral("ToolPane_%1").arg(specs[i].titleString));
        pane->setControlId(static_cast<int>(specs[i].titleString));
        addDockWidget(Qt::RightDockWidgetArea, pane);
        pane->setFloating(true);
        pane->resize(200, 200);
        // Pane 0 starts at the top right, pane 1 at the bottom right, the others bottom left.
        QPoint corner = i == 0   ? QPoint(area.right() - 200, area.top())
                        : i == 1 ? QPoint(area.right() - 200, area.bottom() - 200)
                                 : QPoint(area.left(), area.bottom() - 200);
        pane->move(corner);
        pane->hide();
        toolPanes_[i] = pane;
    }
    // Camera panes come back with their old identifiers so that the saved layout finds them.
    QSettings reg = registry();
    const int count = reg.value(QStringLiteral("CameraPane/Count"), 0).toInt();
    for (int i = 1; i <= count && i <= 1000; ++i) {
        const int id = reg.value(QStringLiteral("CameraPane_%1/ID").arg(i), 0).toInt();
        if (id == 0) continue;
        addCameraPane(id);
    }
}

Na3DViewFramePane* CMainFrame::addCameraPane(int controlId) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    auto* pane = new Na3DViewFramePane(str(NaStrings::MiniViewPane), this);
    pane->setObjectName(QStringLiteral("CameraPane_%1").arg(controlId));
    pane->setControlId(controlId);
    addDockWidget(Qt::RightDockWidgetArea, pane);
    pane->setFloating(true);
    pane->resize(200, 200);
    pane->move(area.left() + 50, area.top() + 50);
    pane->hide();
    cameraPanes_.push_back(pane);
    return pane;
}

void CMainFrame::removeCameraPane(Na3DViewFramePane* pane) {
    const auto it = std::find(cameraPanes_.begin(), cameraPanes_.end(), pane);
    if (it == cameraPanes_.end()) return;
    cameraPanes_.erase(it);
    removeDockWidget(pane);
    delete pane;
}

void CMainFrame::LoadFrame() {
    QSettings reg = registry();
    restoreGeometry(reg.value(QStringLiteral("Workspace/Geometry")).toByteArray());
    // The window comes back where it was, inside the available area of its screen. The restore
    // alone keeps room above the window for a title bar, which only a window manager draws (the
    // window would come back lower each time), and keeps a window from a larger screen at its
    // size. The frame a window manager adds is not known before the window is shown: the window
    // is fitted again with it when it leaves the maximised state it starts in.
    QRect place = reg.value(QStringLiteral("Workspace/Place")).toRect();
    if (!place.isValid()) place = geometry();
    const QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(NaKeepOnScreen::fittedInside(place, QMargins(), screen->availableGeometry()));
    restoreState(reg.value(QStringLiteral("Workspace/State")).toByteArray());
    // A layout saved at another width, or by an older session that always kept the history bar
    // beside the main tool bar, gets the line that suits the window now.
    placeHistoryBar();
    fillUndoCombo();
    const int count = reg.value(QStringLiteral("FloatingPane/Count"), 0).toInt();
    for (int i = 1; i <= count && i <= 1000; ++i) {
        const QString section = QStringLiteral("FloatingPane_%1/").arg(i);
        const int index = reg.value(section + QStringLiteral("ID"), -1).toInt();
        // An index from the registry only addresses a pane when it is one of the nine.
        if (index < 0 || index >= NaFrameTables::ToolPaneCount) continue;
        const bool visible = reg.value(section + QStringLiteral("Visible"), 0).toInt() == 1;
        toolPanes_[static_cast<std::size_t>(index)]->setVisible(visible);
    }
    // A floating pane is a tool window of the frame, and the window manager keeps it above the
    // frame only when it knows the frame by the time the pane is mapped. Until the frame is on
    // the screen, the panes the layout and the entries above bring back wait.
    if (isVisible()) return;
    heldPanes_.clear();
    std::vector<Na3DViewFramePane*> panes(toolPanes_.begin(), toolPanes_.end());
    panes.insert(panes.end(), cameraPanes_.begin(), cameraPanes_.end());
    for (Na3DViewFramePane* pane : panes) {
        if (!pane || !pane->isFloating() || pane->isHidden()) continue;
        pane->hide();
        heldPanes_.emplace_back(pane);
    }
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (heldPanes_.empty()) return;
    // The frame is mapped when this show has finished: the held panes follow it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const std::vector<QPointer<Na3DViewFramePane>> held = std::move(heldPanes_);
            heldPanes_.clear();
            for (const QPointer<Na3DViewFramePane>& pane : held)
                if (pane) pane->show();
        },
        Qt::QueuedConnection);
}

void CMainFrame::savePaneRegistry() const {
    QSettings reg = registry();
    int n = 0;
    for (int index = 0; index < NaFrameTables::ToolPaneCount; ++index) {
        const Na3DViewFramePane* pane = toolPanes_[static_cast<std::size_t>(index)];
        if (!pane->isFloating()) continue;
        ++n;
        const QString section = QStringLiteral("FloatingPane_%1/").arg(n);
        reg.setValue(section + QStringLiteral("ID"), index);
        reg.setValue(section + QStringLiteral("Visible"), pane->isVisible() ? 1 : 0);
    }
    reg.setValue(QStringLiteral("FloatingPane/Count"), n);
    int m = 0;
    for (const Na3DViewFramePane* pane : cameraPanes_) {
        if (!pane->isVisible()) continue;
        ++m;
        reg.setValue(QStringLiteral("CameraPane_%1/ID").arg(m), pane->controlId());
    }
    reg.setValue(QStringLiteral("CameraPane/Count"), m);
}

// ---------------------------------------------------------------------------------------------
// Undo list

void CMainFrame::fillUndoCombo() {
    if (!undoCombo_) return;
    undoCombo_->clear();
    undoCombo_->addItems(undoList_.names());
    undoCombo_->setCurrentIndex(undoList_.selection());
    undoCombo_->setEnabled(!historyListDisabled_);
}

void CMainFrame::addHistoryEntry(const QString& name) {
    undoList_.addHistoryEntry(name);
    fillUndoCombo();
}

void CMainFrame::truncateHistoryEntries(int keep) {
    undoList_.truncateHistoryEntries(keep);
    fillUndoCombo();
}

void CMainFrame::dropOldestHistoryEntries(int n) {
    undoList_.dropOldestHistoryEntries(n);
    fillUndoCombo();
}

void CMainFrame::setHistorySelection(int index) {
    undoList_.setSelection(index);
    if (undoCombo_) undoCombo_->setCurrentIndex(index);
}

void CMainFrame::enableHistoryList(bool enabled) {
    historyListDisabled_ = !enabled;
    if (undoCombo_) undoCombo_->setEnabled(enabled);
}

bool CMainFrame::getUndoRedoToolTip(unsigned id, QString& text) const {
    const QString t = id == NaCmd::Undo   ? undoList_.undoText()
                      : id == NaCmd::Redo ? undoList_.redoText()
                                          : QString();
    if (t.isEmpty()) return false;
    text = t;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Help

QString CMainFrame::helpStartUrl() {
    return QString::fromLatin1(kHelpHost) + QStringLiteral("/v1_2/hlp/start.aspx");
}

QString CMainFrame::contextHelpUrl(unsigned data) {
    const QString page =
        QString::fromLatin1(kHelpHost) + QStringLiteral("/v1_2/hlp/contextHelp.aspx");
    if (data >= 0x20000 && data <= 0x3FFFF)
        return page + QString::asprintf("?resource=%d", static_cast<int>(data - 0x20000));
    if (data >= 0x10000 && data <= 0x1FFFF)
        return page + QString::asprintf("?command=%d", static_cast<int>(data - 0x10000));
    return {};
}

void CMainFrame::openUrl(const QString& url) {
    if (url.isEmpty()) return;
    const bool opened = openUrl_ ? openUrl_(url) : QDesktopServices::openUrl(QUrl(url));
    // Without a browser (or without a handler for web addresses) the user would otherwise be
    // left wondering why nothing happened.
    if (!opened)
        naMessage(QStringLiteral("ヘルプのページを開くことができませんでした。\n") + url,
                  QMessageBox::Warning, this);
}

// ---------------------------------------------------------------------------------------------
// Plug-ins

void CMainFrame::rebuildPluginMenu() {
    if (plugins_.count() == 0) return;
    if (!pluginMenu_) {
        pluginMenu_ = new QMenu(QStringLiteral("プラグイン(&G)"), this);
        menuBar()->insertMenu(menuBar()->actions().last(), pluginMenu_);
    }
    pluginMenu_->clear();
    for (int i = 0; i < plugins_.count(); ++i) {
        const unsigned id = NaCmd::PluginFirst + static_cast<unsigned>(i);
        QAction* a = commandAction(id);
        a->setText(plugins_.prompt(id));
        a->setStatusTip(plugins_.prompt(id));
        pluginMenu_->addAction(a);
    }
}

// ---------------------------------------------------------------------------------------------
// Environment settings

void CMainFrame::OnEnvironmentSettings() {
    if (!app_) return;
    // The sheet shows what the views and the document hold now.
    app_->collectFromOwners();
    NaEnvSheet sheet(NaEnvFields::fromSettings(app_->settings()), this);
    if (sheet.exec() != QDialog::Accepted) return;
    const NaEnvFields& f = sheet.fields();
    NaAppSettings& s = app_->settings();
    const bool autoSave = f.autoSave;
    const bool wasOn = s.app.autoSave;
    f.applyTo(s);
    // The auto-save switch and interval go through their setters, which restart the count.
    s.app.autoSave = wasOn;
    app_->SetAutoSaveInterval(f.autoSaveInterval);
    app_->SetAutoSave(autoSave);
    app_->SetAutoSaveFileCount(f.autoSaveFileCount);
    // Only the sheet's own fields reach the views and the document: the layout, the move mode
    // and everything else the user changed since start-up stay as they are.
    app_->applyEnvironmentToOwners();
}

// ---------------------------------------------------------------------------------------------
// Auto-save

bool CMainFrame::StartAutoSaveTimer() {
    autoSaveTimer_->start(autoSaveTick_);
    return true;
}

bool CMainFrame::StopAutoSaveTimer() {
    autoSaveTimer_->stop();
    return true;
}

bool CMainFrame::isAutoSaveTimerRunning() const {
    return autoSaveTimer_->isActive();
}

void CMainFrame::setAutoSaveTick(int milliseconds) {
    autoSaveTick_ = std::max(1, milliseconds);
    if (autoSaveTimer_->isActive()) autoSaveTimer_->start(autoSaveTick_);
}

void CMainFrame::OnAutoSaveTimer() {
    if (!app_ || !app_->IsAutoSaveOn()) return;
    Na3DViewManager* manager = app_->GetViewManager();
    NaDocumentLink* doc = app_->document();
    if (!manager || !doc) return;
    // A tool that cannot have the document written under it pauses the count.
    if (!manager->canAutoSave()) return;
    if (!app_->CountAutoSaveMinute()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    statusBar()->showMessage(QStringLiteral("自動保存中..."));
    statusBar()->repaint();
    // A copy that cannot be written is skipped until the next interval; the writer never leaves a
    // part of one behind. What makes a copy fail (no folder of the user's own, every name of the
    // title held by other documents, a full disk) mostly fails every tick the same way: the user
    // is told once, and about a failed write again only after a copy has been written meanwhile.
    QString why;
    const NaAutoSaveResult result = doc->writeAutoSaveCopy(&why);
    if (result == NaAutoSaveResult::Written) autoSaveFailureReported_ = false;
    if (result == NaAutoSaveResult::NoFreeName && !autoSaveNameReported_) {
        autoSaveNameReported_ = true;
        statusBar()->showMessage(QStringLiteral(
            "自動保存用のファイル名がすべてほかの文書に使われているため、自動保存できません。"));
    } else if (result == NaAutoSaveResult::NoOwnFolder && !autoSaveFolderReported_) {
        autoSaveFolderReported_ = true;
        QString told =
            QStringLiteral("自動保存用のフォルダ %1 が使用できないため、自動保存できません。")
                .arg(NaUserFolder::location());
        if (!why.isEmpty()) told += QLatin1Char(' ') + why;  // the system's reason: read-only, ...
        statusBar()->showMessage(told);
    } else if (result == NaAutoSaveResult::Failed && !why.isEmpty() && !autoSaveFailureReported_) {
        autoSaveFailureReported_ = true;
        statusBar()->showMessage(QStringLiteral("自動保存できませんでした。%1").arg(why));
    } else {
        statusBar()->showMessage(idlePrompt_ ? idlePrompt_()
                                             : GetMessageString(NaCmd::IdleMessage));
    }
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Closing

bool CMainFrame::OnClose() {
    if (endTool_) endTool_();
    NaDocumentLink* doc = app_ ? app_->document() : nullptr;
    // Ended without the question: the changes survive as an auto-save copy instead. Where that
    // copy cannot be written (a full disk, a file-size limit), ending now would lose them unseen:
    // the first such request makes this close ask as the user's own close does, saying what
    // failed; a second request ends the program.
    QString lost;
    if (terminating_ && !keepRecoveryCopy(doc, &lost) && !recoveryRefused_) {
        recoveryRefused_ = true;
        terminating_ = false;
    }
    if (doc && doc->isModified() && !terminating_) {
        // A termination request while the question (or what it leads to) is open ends it
        // unanswered (closeWithoutQuestion): the close then goes on as a termination.
        asking_ = true;
        const bool mayClose = askToSaveBeforeClosing(*doc, lost);
        asking_ = false;
        if (!mayClose && !terminating_) return false;
    }
    if (terminating_ && !keepRecoveryCopy(doc, &lost)) {
        // Asked once already: what is lost is said where it can still be read.
        const QString name = doc->pathName().isEmpty() ? QStringLiteral("無題") : doc->pathName();
        const QString told =
            QStringLiteral("velmora: %1への変更を保持できないまま終了します。%2\n").arg(name, lost);
        std::fputs(told.toLocal8Bit().constData(), stderr);
    }
    StopAutoSaveTimer();
    if (app_) app_->SaveSettings();
    savePaneRegistry();
    QSettings reg = registry();
    reg.setValue(QStringLiteral("Workspace/Geometry"), saveGeometry());
    reg.setValue(QStringLiteral("Workspace/Place"), normalGeometry());
    reg.setValue(QStringLiteral("Workspace/State"), saveState());
    return true;
}

bool CMainFrame::askToSaveBeforeClosing(NaDocumentLink& doc, const QString& copyFailure) {
    const QString name = doc.pathName().isEmpty() ? QStringLiteral("無題") : doc.pathName();
    NaMessageRequest q;
    q.text = name + QStringLiteral("への変更を保存しますか？");
    if (!copyFailure.isEmpty())
        q.text = QStringLiteral("プログラムの終了が求められましたが、変更を復旧用のコピーに"
                                "書き込めませんでした。\n") +
                 copyFailure + QStringLiteral("\n\n") + q.text;
    q.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    q.icon = QMessageBox::Warning;
    const QMessageBox::StandardButton answer = naMessageBox(q, this);
    // Each step that waits for the user may have been ended by a termination request: its
    // answer is nobody's, and nothing more is asked or written.
    if (terminating_ || answer == QMessageBox::Cancel) return false;
    if (answer != QMessageBox::Yes) return true;
    QString path = doc.pathName();
    if (path.isEmpty() || QFileInfo(path).suffix().toLower() != QLatin1String("vlm")) {
        const QString folder = QString::fromStdWString(app_->workFolder);
        if (saveDialog_) {
            path = saveDialog_(folder);
        } else {
            QFileDialog dlg(this, QString(), folder, QStringLiteral("Velmoraファイル (*.vlm)"));
            dlg.setAcceptMode(QFileDialog::AcceptSave);
            dlg.setDefaultSuffix(QStringLiteral("vlm"));
            dlg.setOption(QFileDialog::DontUseNativeDialog);
            path = dlg.exec() == QDialog::Accepted ? dlg.selectedFiles().value(0) : QString();
        }
        if (terminating_ || path.isEmpty()) return false;
        app_->SetWorkFolder(getFolderOfPath(path.toStdWString()));
    }
    // A failed save keeps the frame open: closing now would lose the changes. A save the user
    // declined (the file changed on disk and is not to be replaced) keeps it open in silence.
    QString error;
    if (doc.writeFile(path, error)) return true;
    if (!error.isEmpty()) naMessage(error, QMessageBox::Warning, this);
    return false;
}

bool CMainFrame::keepRecoveryCopy(NaDocumentLink* doc, QString* why) {
    if (!doc || !doc->isModified() || recoveryKept_) return true;
    recoveryKept_ = doc->keepRecoveryCopy(why);
    return recoveryKept_;
}

void CMainFrame::closeWithoutQuestion() {
    terminating_ = true;
    if (asking_) {
        // The close asks, and nobody is there to answer: Qt takes no second close meanwhile. The
        // changes are kept first, then every modal window of ours ends, the innermost first,
        // each returning to the step of the close that opened it. Where they cannot be kept, the
        // first such request leaves the question to the user (the status bar says why); a
        // second one ends it.
        QString lost;
        if (!keepRecoveryCopy(app_ ? app_->document() : nullptr, &lost) && !recoveryRefused_) {
            recoveryRefused_ = true;
            terminating_ = false;
            statusBar()->showMessage(
                QStringLiteral("変更を復旧用のコピーに書き込めませんでした。") + lost);
            return;
        }
        QWidget* last = nullptr;
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (modal == last) break;  // one that will not end: the request ends no more
            last = modal;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        return;
    }
    if (closing_) {
        // Closed already: whatever is left of the program ends now, the changes kept.
        NaDocumentLink* doc = app_ ? app_->document() : nullptr;
        if (doc && doc->isModified()) doc->keepRecoveryCopy();
        hideOtherWindows();
        emit closed();
        return;
    }
    close();
}

void CMainFrame::hideOtherWindows() {
    // A floating pane, the render window or a tool window left on the screen would keep the
    // program running with nothing left to end it from.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->hide();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closing_ || OnClose()) {
        closing_ = true;
        event->accept();
        hideOtherWindows();
        emit closed();
    } else {
        event->ignore();
    }
}
