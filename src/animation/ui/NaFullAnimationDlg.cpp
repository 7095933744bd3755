/*
 * Implements the animation window: its controls, the tree of groups and joints, the value fields
 * and the set-up. The tree mirrors the document's groups, and each item carries an index into
 * m_entries, which leads back to its group. rebuildGroupTree refills both, and refreshSelection
 * derives m_selected and the parallel break flags in m_breaks from the marked items; the fields
 * and the graph then show that selection. The current frame is derived from the document's
 * animation time and the frame count, so both the slider and the camera follow from these two.
 */
#include "animation/ui/NaFullAnimationDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>

#include "animation/NaAnimationCurveEdits.h"
#include "animation/NaKeyFrameTiming.h"
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"
#include "animation/ui/NaFullAnimationSetUpDlg.h"
#include "app/CMainFrame.h"
#include "app/CTalvixApp.h"
#include "app/NaAppSettings.h"
#include "app/NaCommandIcons.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "app/NaMultiSelTreeCtrl.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeAnimationTimeCommand.h"
#include "figures/camera/Na3DViewCameraPath.h"
#include "fileio/animation/NaAnimationImages.h"
#include "foundation/NaReadableNumber.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Degrees per radian. Joint kinds 2 and 4 hold angles in radians and are shown in degrees.
constexpr double kDegree = 57.29577951308232;

struct ButtonSpec {
    // Serves as the button's object name and as the key by which button() finds it.
    int id;
    const char* icon;  // the drawing in the program's icons
    const char* tip;
};
// The graph's mode buttons and the curve buttons, with their tooltips.
const ButtonSpec kButtons[] = {
    {1872, "curve_select_breaks", "区切りの選択"},
    {1858, "curve_move_points", "制御点の移動"},
    {1873, "curve_cut", "切断（区切りの追加）"},
    {1860, "curve_add", "アニメーション曲線の追加"},
    {1863, "curve_delete", "アニメーション曲線の削除"},
    {1884, "break_delete", "選択した区切りの削除"},
    {1870, "breaks_flatten", "選択した区切りの間を平らにします。"},
    {1867, "break_crease", "選択した区切りを折り目にします。"},
    {1868, "break_uncrease", "選択した折り目を普通の区切りに戻します。"},
    {1871, "break_smooth", "選択した折り目の位置で曲線を滑らかにします。"},
};

}  // namespace

NaFullAnimationDlg::NaFullAnimationDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("アニメーションの設定・実行"));
    setObjectName(QStringLiteral("474"));
    m_outputPath = naDefaultAnimationPath(L"Animation.avi");
    // The controls must exist before applyLayoutState, which uses the expand button, the upper
    // part and the tree.
    buildControls();
    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &NaFullAnimationDlg::onTick);
    applyLayoutState(true);
}

NaFullAnimationDlg::~NaFullAnimationDlg() {
    stopPlayback();
    takeBackPending();
    // Without a document left to take it back from, the pending step just goes.
    delete m_pending;
    m_pending = nullptr;
}

Na3DViewManager* NaFullAnimationDlg::viewManager() const {
    return m_manager;
}

void NaFullAnimationDlg::setViewManager(Na3DViewManager* manager) {
    m_manager = manager;
    if (manager)
        connect(manager, &Na3DViewManager::documentViewsUpdated, this,
                [this] { placePendingFrameCamera(); });
    // With a null manager there is no document either, and the tree is left with its root alone.
    rebuildGroupTree();
}

CTalvixDoc* NaFullAnimationDlg::document() const {
    return m_manager ? m_manager->document() : nullptr;
}

// The paths come in document order. A SetUp's cameraPathIndex counts in this list, so the list
// must not change between opening the set-up dialog and applySetUp.
std::vector<Na3DViewCameraPath*> NaFullAnimationDlg::cameraPaths() const {
    std::vector<Na3DViewCameraPath*> out;
    if (CTalvixDoc* doc = document())
        for (Na3DViewFigureBase* f : doc->m_figures)
            if (auto* p = dynamic_cast<Na3DViewCameraPath*>(f)) out.push_back(p);
    return out;
}

// ---- controls and layouts --------------------------------------------------------------------

void NaFullAnimationDlg::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    // Everything with m_full as parent vanishes when the window is collapsed; the bottom row
    // belongs to the dialog itself and stays.
    m_full = new QWidget(this);
    auto* grid = new QGridLayout(m_full);
    grid->setContentsMargins(0, 0, 0, 0);
    m_tree = new NaMultiSelTreeCtrl(m_full);
    m_tree->setObjectName(QStringLiteral("1848"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setMinimumWidth(140);
    grid->addWidget(m_tree, 0, 0, 3, 1);
    m_graph = new NaFullAnimationDlg_DrawFrame(this, m_full);
    m_graph->setMinimumWidth(220);
    grid->addWidget(m_graph, 0, 1, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    auto* tools = new QVBoxLayout;
    auto* modeRow = new QHBoxLayout;
    auto* curveRow = new QHBoxLayout;
    auto* breakRow = new QGridLayout;
    for (const ButtonSpec& b : kButtons) {
        auto* button = new QToolButton(m_full);
        button->setObjectName(QString::number(b.id));
        button->setIcon(naNamedIcon(b.icon));
        button->setToolTip(QString::fromUtf8(b.tip));
        m_buttons.emplace_back(b.id, button);
        // The three mode buttons show a pressed state; the others act once per click.
        if (b.id == 1872 || b.id == 1858 || b.id == 1873) {
            button->setCheckable(true);
            modeRow->addWidget(button);
        } else if (b.id == 1860 || b.id == 1863) {
            curveRow->addWidget(button);
        } else {
            // The number of buttons already placed gives the cell, three to a row: the fourth has
            // k = 3 and lands in row 1, column 0.
            const int k = static_cast<int>(breakRow->count());
            breakRow->addWidget(button, k / 3, k % 3);
        }
    }
    modeRow->addStretch(1);
    curveRow->addStretch(1);
    tools->addLayout(modeRow);
    tools->addLayout(curveRow);
    tools->addLayout(breakRow);

    // The nine value fields: one-value joints, then the two values of a free rotation.
    auto* fields = new QGridLayout;
    // Three groups of three, each in the order upper limit, lower limit, value. readRangeFields
    // repeats this order, so a change here must be made there as well. For example, k = 4 is the
    // lower limit in the second group and sits in row 1, with its label in column 2 and its edit
    // in column 3.
    const int ids[9] = {1886, 1894, 1889, 1888, 1898, 1892, 1887, 1896, 1891};
    const QString labels[3] = {QStringLiteral("上限："), QStringLiteral("下限："),
                               QStringLiteral("値：")};
    for (int k = 0; k < 9; ++k) {
        auto* edit = new Na3DViewInputEdit(m_full);
        edit->setObjectName(QString::number(ids[k]));
        edit->setValueKind(3);
        // Wide enough for the longest number the fields show or a user types (eight digits, a
        // sign, a point and leading zeros), with the edit's own frame and margins.
        const QFontMetrics fm = edit->fontMetrics();
        // QLineEdit bases its size hint on the width of 17 letters x; taking them off leaves the
        // frame and margins.
        const int chrome = edit->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
        edit->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("-0.00012345678")) + chrome);
        // Green marks the first value of a free rotation and blue the second.
        if (k >= 3 && k < 6) edit->setTextColor(QColor(0, 100, 0));
        if (k >= 6) edit->setTextColor(QColor(0, 0, 180));
        m_fieldEdits.emplace_back(ids[k], edit);
        auto* label = new QLabel(labels[k % 3], m_full);
        // The label comes and goes with its field.
        label->setBuddy(edit);
        m_fieldLabels.push_back(label);
        fields->addWidget(label, k % 3, 2 * (k / 3));
        fields->addWidget(edit, k % 3, 2 * (k / 3) + 1);
        // Every third field holds a joint value, the others a display limit, and the two kinds are
        // applied in different ways.
        const bool value = k % 3 == 2;
        connect(edit, &QLineEdit::editingFinished, this, [this, value] {
            // The fields are read even without a selection, so m_fields matches the texts; there
            // is just no joint to apply them to.
            readRangeFields();
            if (m_selected.empty()) return;
            if (value)
                applyJointValues();
            else
                applyDisplayRanges();
        });
    }
    tools->addLayout(fields);
    tools->addStretch(1);
    grid->addLayout(tools, 0, 2, 3, 1);
    outer->addWidget(m_full, 1);

    auto* bottom = new QHBoxLayout;
    m_frameLabel = new QLabel(QStringLiteral("0.0001"), this);
    m_frameLabel->setObjectName(QStringLiteral("1850"));
    m_frameLabel->setMinimumWidth(40);
    bottom->addWidget(m_frameLabel);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("1859"));
    m_slider->setRange(1, 100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    // The filter catches the release of a mouse button or key, which ends a slider gesture that
    // was not a drag of the handle.
    m_slider->installEventFilter(this);
    bottom->addWidget(m_slider, 1);
    m_setUpButton = new QPushButton(QStringLiteral("設定..."), this);
    m_setUpButton->setObjectName(QStringLiteral("1861"));
    bottom->addWidget(m_setUpButton);
    m_run = new QPushButton(QStringLiteral("実行"), this);
    m_run->setObjectName(QStringLiteral("1418"));
    bottom->addWidget(m_run);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    bottom->addWidget(m_expand);
    m_compactRow = bottom;
    outer->addLayout(bottom);

    connect(m_tree, &NaMultiSelTreeCtrl::selectionChangedCommand, this,
            &NaFullAnimationDlg::refreshSelection);
    connect(m_tree, &QWidget::customContextMenuRequested, this,
            &NaFullAnimationDlg::onTreeRightClick);
    // actionTriggered comes from the user's own steps and drags and not from setValue, so frames
    // set by the code do not start a gesture.
    connect(m_slider, &QSlider::actionTriggered, this, &NaFullAnimationDlg::sliderAction);
    connect(m_slider, &QSlider::sliderReleased, this, &NaFullAnimationDlg::sliderGestureEnded);
    connect(m_setUpButton, &QPushButton::clicked, this, &NaFullAnimationDlg::onSetUp);
    connect(m_run, &QPushButton::clicked, this, &NaFullAnimationDlg::onRun);
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded, true); });
    connect(button(1872), &QToolButton::clicked, this, [this] { setEditMode(0); });
    // A second click on the active mode button goes back to mode 0, selecting breaks.
    connect(button(1858), &QToolButton::clicked, this,
            [this] { setEditMode(m_editMode == 1 ? 0 : 1); });
    connect(button(1873), &QToolButton::clicked, this,
            [this] { setEditMode(m_editMode == 2 ? 0 : 2); });
    connect(button(1860), &QToolButton::clicked, this, &NaFullAnimationDlg::onAddCurves);
    connect(button(1863), &QToolButton::clicked, this, &NaFullAnimationDlg::onDeleteCurves);
    connect(button(1884), &QToolButton::clicked, this, &NaFullAnimationDlg::onDeleteBreaks);
    connect(button(1867), &QToolButton::clicked, this, &NaFullAnimationDlg::onCrease);
    connect(button(1868), &QToolButton::clicked, this, &NaFullAnimationDlg::onUncrease);
    connect(button(1870), &QToolButton::clicked, this, &NaFullAnimationDlg::onFlatten);
    connect(button(1871), &QToolButton::clicked, this, &NaFullAnimationDlg::onSmooth);
    // Nothing is selected yet, so no field has a value to show.
    hideFields();
    setEditMode(0);
}

// Gives null for an id that is not in kButtons. The connections in buildControls use the result
// unchecked, so the ids there must stay in step with that table.
QToolButton* NaFullAnimationDlg::button(int id) const {
    for (const auto& [i, b] : m_buttons)
        if (i == id) return b;
    return nullptr;
}

Na3DViewInputEdit* NaFullAnimationDlg::field(int id) const {
    for (const auto& [i, e] : m_fieldEdits)
        if (i == id) return e;
    return nullptr;
}

void NaFullAnimationDlg::applyLayoutState(bool expanded) {
    m_expand->setExpanded(expanded);
    // Collapsed, only the frame number, the slider and the set-up, run and expand buttons stay.
    m_full->setVisible(expanded);
    // While collapsed, refreshSelection leaves out the fields, the graph and the edit buttons;
    // they are brought up to date on opening.
    if (expanded) refreshSelection();
}

void NaFullAnimationDlg::setExpanded(bool expanded, bool resizePane) {
    if (expanded == m_expanded) return;
    // Must be set before applyLayoutState, because refreshSelection reads it to decide whether to
    // update the fields and the graph.
    m_expanded = expanded;
    applyLayoutState(expanded);
    if (!resizePane) return;
    // A floating pane takes the size of what it now shows.
    QWidget* pane = parentWidget();
    while (pane && !pane->isWindow()) pane = pane->parentWidget();
    if (pane && pane != window()) pane->adjustSize();
    adjustSize();
}

void NaFullAnimationDlg::applySettings(const NaAppSettings& settings) {
    // Restoring the stored state passes false, so the pane keeps the size it has.
    setExpanded(settings.windows.fullAnimationExpanded, false);
}

void NaFullAnimationDlg::collectSettings(NaAppSettings& settings) const {
    settings.windows.fullAnimationExpanded = m_expanded;
}

// A spontaneous hide comes from the window system, for instance on minimizing, and leaves the
// playback running.
void NaFullAnimationDlg::hideEvent(QHideEvent* event) {
    // Hiding the pane stops a playback.
    if (!event->spontaneous()) stopPlayback();
    QDialog::hideEvent(event);
}

void NaFullAnimationDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in a value field takes the value (the field has finished its editing before the key
    // comes here): the window stays as it is.
    const QWidget* focused = focusWidget();
    if (enter && std::any_of(m_fieldEdits.begin(), m_fieldEdits.end(),
                             [focused](const auto& f) { return f.second == focused; })) {
        event->accept();
        return;
    }
    // Enter and Escape elsewhere stop a playback and hide the window; they do not close the
    // dialog.
    if (event->key() == Qt::Key_Escape || enter) {
        stopPlayback();
        if (m_manager) m_manager->showToolPane(7, false);
        return;
    }
    QDialog::keyPressEvent(event);
}

bool NaFullAnimationDlg::eventFilter(QObject* watched, QEvent* event) {
    // A press on the slider's groove or a key steps it; the release (or the key) ends the
    // gesture as one undo step.
    if (watched == m_slider && m_gesture &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease))
        QTimer::singleShot(0, this, [this] {
            // The filter sees the event before the slider does. The zero timer waits until the
            // slider has handled it, and m_gesture is tested again because sliderReleased may have
            // ended the gesture by then.
            if (m_gesture && !m_slider->isSliderDown()) sliderGestureEnded();
        });
    return QDialog::eventFilter(watched, event);
}

// ---- settings -------------------------------------------------------------------------------

void NaFullAnimationDlg::setFrameCount(int n, bool refresh) {
    // Fewer than two frames are not accepted, here and in applySetUp alike.
    m_frameCount = std::max(2, n);
    CTalvixDoc* doc = document();
    // The frame is worked out anew from the document's time, so the animation stays at the same
    // moment when the count changes. Without a document the time counts as 0.
    m_frame = NaKeyFrameTiming::frameA(doc ? doc->m_animationTime : 0.0f, m_frameCount);
    // A new range can move the slider's value by itself; the blocker keeps that from being
    // reported as a change.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(1, m_frameCount);
    m_slider->setValue(m_frame);
    if (refresh) refreshControls();
}

void NaFullAnimationDlg::setInterval(float seconds) {
    // The interval never falls below a thousandth of a second.
    m_interval = std::max(seconds, 0.001f);
}

void NaFullAnimationDlg::getImageSize(int& width, int& height) const {
    width = m_width;
    height = m_height;
}

void NaFullAnimationDlg::setImageSize(int width, int height) {
    m_width = width == 0 ? 1 : width;
    m_height = height == 0 ? 1 : height;
}

void NaFullAnimationDlg::refreshControls() {
    showFrameNumber();
    // The slider only follows m_frame here, so its signals are held back.
    const QSignalBlocker block(m_slider);
    m_slider->setValue(m_frame);
}

void NaFullAnimationDlg::showFrameNumber() {
    m_frameLabel->setText(QString::number(m_frame));
}

void NaFullAnimationDlg::applySetUp(const SetUp& s) {
    m_interval = static_cast<float>(s.interval);
    m_height = std::max(1, s.height);
    m_width = std::max(1, s.width);
    m_repeat = s.repeat;
    m_saveMovie = s.saveMovie;
    m_outputKind = s.outputKind;
    m_outputPath = s.outputPath;
    m_frameCount = std::max(2, s.frameCount);
    CTalvixDoc* doc = document();
    m_frame = NaKeyFrameTiming::frameC(doc ? doc->m_animationTime : 0.0f, m_frameCount);
    {
        const QSignalBlocker block(m_slider);
        m_slider->setRange(1, m_frameCount);
    }
    // Looked at only when a movie is to be saved; otherwise m_isAvi keeps its earlier value.
    if (m_saveMovie) m_isAvi = naIsAviOutputPath(m_outputPath);
    const std::vector<Na3DViewCameraPath*> paths = cameraPaths();
    // An index outside the list, such as -1, means no path: the camera stays fixed.
    m_cameraPath = s.cameraPathIndex >= 0 && s.cameraPathIndex < static_cast<int>(paths.size())
                       ? paths[size_t(s.cameraPathIndex)]
                       : nullptr;
    // Comes after m_frame and m_cameraPath are set, so that the camera is placed for the new
    // settings.
    applyFrameCamera(m_frame);
    if (doc) doc->m_modified = true;
    refreshControls();
}

// ---- tree and selection ---------------------------------------------------------------------

QIcon NaFullAnimationDlg::treeIcon(int image, bool overlay) const {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (image) {
        case 0:  // a plain group: a folder
            p.setBrush(QColor(230, 200, 90));
            p.setPen(QColor(120, 90, 20));
            p.drawRect(2, 5, 12, 8);
            p.drawRect(2, 3, 5, 2);
            break;
        case 1:  // a joint: two bones and a ball
            p.setPen(QPen(QColor(60, 60, 160), 2));
            p.drawLine(2, 13, 8, 8);
            p.drawLine(8, 8, 14, 4);
            p.setBrush(QColor(200, 60, 60));
            p.drawEllipse(QPoint(8, 8), 2, 2);
            break;
        default:  // the root
            p.setBrush(QColor(120, 160, 220));
            p.setPen(QColor(40, 60, 120));
            p.drawEllipse(2, 2, 12, 12);
            break;
    }
    if (overlay) {
        // The mark of a group with animation curves: a small red wave.
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawLine(9, 15, 11, 11);
        p.drawLine(11, 11, 13, 14);
        p.drawLine(13, 14, 15, 10);
    }
    return QIcon(pixmap);
}

void NaFullAnimationDlg::setItemLook(QTreeWidgetItem* item, Na3DViewFigureGroup* group) {
    item->setText(0, QString::fromStdWString(group->m_name));
    // Kind 0 is a plain group; every other kind gets the joint picture. The overlay marks a group
    // that has animation curves.
    item->setIcon(0, treeIcon(group->getKind() == 0 ? 0 : 1, group->hasAnimation()));
    item->setData(0, Qt::UserRole + 1, group->hasAnimation());
}

QTreeWidgetItem* NaFullAnimationDlg::itemOf(Na3DViewFigureGroup* group) const {
    const auto it = m_itemOf.find(group);
    return it == m_itemOf.end() ? nullptr : it->second;
}

// Rebuilds the tree from the document and carries over which groups were expanded and selected. It
// ends by placing the camera and refreshing the selection, so a caller needs no further update
// after the groups have changed.
void NaFullAnimationDlg::rebuildGroupTree() {
    CTalvixDoc* doc = document();
    // Has to be collected before the tree is cleared, since clearing deletes the items. The old
    // groups serve only as keys and are not followed, so a group that has left the document does
    // no harm here.
    std::map<Na3DViewFigureGroup*, std::pair<bool, bool>> states;  // expanded, selected
    for (const TreeEntry& e : m_entries)
        states[e.group] = {e.item->isExpanded(), NaMultiSelTreeCtrl::isSelectedBit(e.item)};
    std::vector<TreeEntry> entries;
    {
        // Without the blocker, a selection signal could start refreshSelection while m_entries
        // still describes the old tree.
        const QSignalBlocker block(m_tree);
        m_tree->clear();
        auto* root = new QTreeWidgetItem(m_tree);
        root->setText(0, QStringLiteral("グループ/関節"));
        root->setIcon(0, treeIcon(2, false));
        // The root stands for no group; with -1, refreshSelection and the context menu pass it
        // over.
        root->setData(0, Qt::UserRole, -1);
        if (doc) {
            std::map<const Na3DViewFigureGroup*, int> index;
            for (size_t i = 0; i < doc->m_groups.size(); ++i)
                index[doc->m_groups[i]] = static_cast<int>(i);
            Na3DViewFigureGroup* skipped = nullptr;
            auto add = [&](QTreeWidgetItem* parent, Na3DViewFigureGroup* g) {
                auto* item = new QTreeWidgetItem(parent);
                setItemLook(item, g);
                // The size before push_back is the position the entry is about to take, which ties
                // the item to its entry.
                item->setData(0, Qt::UserRole, static_cast<int>(entries.size()));
                // Keeps the group's position in the document's list as well, or -1 for a child
                // that is not in that list.
                entries.push_back({item, index.count(g) ? index[g] : -1, g});
                return item;
            };
            std::vector<std::pair<QTreeWidgetItem*, Na3DViewFigureGroup*>> stack;
            for (Na3DViewFigureGroup* g : doc->m_groups) {
                // Groups with a parent are reached through their parent's children and must not
                // appear a second time at the top.
                if (g->m_parent || g == skipped) continue;
                QTreeWidgetItem* item = add(root, g);
                if (g->m_children)
                    for (Na3DViewFigureGroup* c : *g->m_children) stack.emplace_back(item, c);
                // Depth first: each group's children come from the last to the first.
                while (!stack.empty()) {
                    auto [parentItem, child] = stack.back();
                    stack.pop_back();
                    QTreeWidgetItem* childItem = add(parentItem, child);
                    if (child->m_children)
                        for (Na3DViewFigureGroup* c : *child->m_children)
                            stack.emplace_back(childItem, c);
                }
            }
        }
        // Every group selected before is selected again, the first one included.
        for (const TreeEntry& e : entries) {
            const auto it = states.find(e.group);
            // A group that was not in the old tree starts collapsed and unselected.
            if (it == states.end()) continue;
            e.item->setExpanded(it->second.first);
            if (it->second.second) m_tree->setSelectedBit(e.item, true);
        }
        root->setExpanded(true);
    }
    // The new entries must be in place before refreshSelection below, which looks up groups by the
    // numbers in the new items.
    m_entries = std::move(entries);
    m_itemOf.clear();
    m_itemOf.reserve(m_entries.size());
    for (const TreeEntry& e : m_entries) m_itemOf.emplace(e.group, e.item);
    // A camera path taken out of the document leaves the camera fixed.
    const std::vector<Na3DViewCameraPath*> paths = cameraPaths();
    // The pointer is only compared and not followed, so the figure it names may already be gone.
    if (m_cameraPath && std::find(paths.begin(), paths.end(), m_cameraPath) == paths.end())
        m_cameraPath = nullptr;
    m_tree->viewport()->update();
    m_frame = NaKeyFrameTiming::frameB(doc ? doc->m_animationTime : 0.0f, m_frameCount);
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(m_frame);
    }
    // Follows the check of m_cameraPath above, so a removed path is not used to place the camera.
    applyFrameCamera(m_frame);
    refreshSelection();
    refreshControls();
}

// Rebuilds m_selected from the tree's marked items. m_breaks[ch][i][k] tells whether break k on
// curve ch of joint m_selected[i] is selected, so both outer lists must stay as long as
// m_selected. The old flags are kept aside first and copied back for joints that are still
// selected.
void NaFullAnimationDlg::refreshSelection() {
    std::unordered_map<const Na3DViewFigureGroup*, size_t> oldJoints;
    oldJoints.reserve(m_selected.size());
    for (size_t i = 0; i < m_selected.size(); ++i) oldJoints.emplace(m_selected[i], i);
    const std::vector<std::vector<bool>> oldBreaks[2] = {m_breaks[0], m_breaks[1]};
    m_selected.clear();
    m_breaks[0].clear();
    m_breaks[1].clear();
    std::vector<QTreeWidgetItem*> items;
    m_tree->getSelectedItems(items);
    for (QTreeWidgetItem* item : items) {
        const int entry = item->data(0, Qt::UserRole).toInt();
        // Leaves out the root and an item whose number has no entry.
        if (entry < 0 || entry >= static_cast<int>(m_entries.size())) continue;
        Na3DViewFigureGroup* g = m_entries[size_t(entry)].group;
        m_selected.push_back(g);
        Na2DNurbsCurve c1, c2;
        float r[4];
        NaFullAnimationDlg_DrawFrame::shownCurves(g, c1, c2, r);
        std::vector<bool> records[2];
        // A free rotation, kind 4, has two curves, other joints have one, and a plain group has
        // none.
        if (g->getKind() == 4) {
            records[0].assign(size_t(NaAnimationCurveEdits::breakCount(c1)), false);
            records[1].assign(size_t(NaAnimationCurveEdits::breakCount(c2)), false);
        } else if (g->getKind() != 0) {
            records[0].assign(size_t(NaAnimationCurveEdits::breakCount(c1)), false);
        }
        // The selected breaks of a joint that stays selected survive.
        const auto old = oldJoints.find(g);
        if (old != oldJoints.end()) {
            const size_t at = old->second;
            // Flags are kept only if the curve still has the same number of breaks. After a cut
            // from 4 to 5 breaks the old positions no longer fit, and all flags of that curve
            // start cleared.
            for (int ch = 0; ch < 2; ++ch)
                if (at < oldBreaks[ch].size() && oldBreaks[ch][at].size() == records[ch].size())
                    records[ch] = oldBreaks[ch][at];
        }
        // Empty records are added too, for a plain group or a missing second curve, to keep the
        // indices in line with m_selected.
        m_breaks[0].push_back(records[0]);
        m_breaks[1].push_back(records[1]);
    }
    if (m_expanded) {
        hideFields();
        // The fields show one joint's numbers; with none or several selected they all stay hidden.
        if (m_selected.size() == 1) showFieldsOf(m_selected.front());
        m_graph->update();
        updateEditButtons();
    }
}

void NaFullAnimationDlg::showFieldsOf(Na3DViewFigureGroup* joint) {
    const int kind = joint->getKind();
    if (kind == 0) return;
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    float t1, b1, t2, b2;
    joint->getAnimationData(c1, t1, b1, c2, t2, b2);
    // Kinds 2 and 4 are angles: a limit of pi / 2 is shown as 90. The limits of other kinds are
    // shown unchanged.
    const double f = (kind == 2 || kind == 4) ? kDegree : 1.0;
    // The limits are held in single precision: shown as they were typed.
    auto show = [this](int id, double v) {
        Na3DViewInputEdit* e = field(id);
        e->setText(QString::fromStdString(naReadableFloat(static_cast<float>(v))));
        showField(id);
    };
    if (kind == 4) {
        show(1888, t1 * f);
        show(1898, b1 * f);
        show(1887, t2 * f);
        show(1896, b2 * f);
        // The value fields are only made visible here; their numbers come from
        // updateJointValueFields below.
        showField(1892);
        showField(1891);
    } else {
        show(1886, t1 * f);
        show(1894, b1 * f);
        showField(1889);
    }
    // This fills in the values of the single selected joint, so the joint passed in must be that
    // one, as it is when refreshSelection calls.
    updateJointValueFields();
}

void NaFullAnimationDlg::hideFields() {
    for (const auto& [id, edit] : m_fieldEdits) edit->hide();
    for (QLabel* l : m_fieldLabels) l->hide();
}

void NaFullAnimationDlg::showField(int id) {
    Na3DViewInputEdit* e = field(id);
    e->show();
    // The buddy set in buildControls is the link by which a field finds its label.
    for (QLabel* l : m_fieldLabels)
        if (l->buddy() == e) l->show();
}

// Copies all nine fields into m_fields, hidden ones included, in the order of buildControls: 0 to
// 2 for a joint with one value, 3 to 5 and 6 to 8 for the two values of a free rotation. Angles
// stay in degrees, as typed.
void NaFullAnimationDlg::readRangeFields() {
    const int ids[9] = {1886, 1894, 1889, 1888, 1898, 1892, 1887, 1896, 1891};
    for (int k = 0; k < 9; ++k) {
        Na3DViewInputEdit* e = field(ids[k]);
        e->normalizeText();
        m_fields[k] = static_cast<float>(NaInputEditLogic::parseReal(e->text()));
    }
}

void NaFullAnimationDlg::updateJointValueFields() {
    // The fields belong to a single joint, so nothing is written for an empty or multiple
    // selection.
    if (m_selected.size() != 1) return;
    Na3DViewFigureGroup* g = m_selected.front();
    // The fields read their numbers back in single precision: shown with the digits a float
    // holds, so that the value shows as it was typed.
    auto put = [this](int id, double v) {
        // Tested after the conversion to degrees, so that a tiny remainder such as -0.00003 shows
        // as a plain 0.
        if (std::fabs(v) < 0.0001) v = 0;
        field(id)->setText(QString::fromStdString(naReadableFloat(static_cast<float>(v))));
    };
    switch (g->getKind()) {
        case 2: put(1889, g->m_value1 * kDegree); break;
        case 4:
            put(1892, g->m_value1 * kDegree);
            put(1891, g->m_value2 * kDegree);
            break;
        // These kinds are not converted, in line with the factor 1 in showFieldsOf.
        case 1:
        case 3:
        case 5: put(1889, g->m_value1); break;
        default: break;
    }
}

// Refreshes at once, so m_selected is up to date on return. The overload without withDescendants
// always includes the descendants and puts the refresh off.
void NaFullAnimationDlg::selectGroup(Na3DViewFigureGroup* group, bool select, bool withDescendants) {
    markGroup(group, select, withDescendants);
    refreshSelection();
}

// The tree holds each group once, its descendants below its item: the marked items are the
// group's item and, with descendants, the items under it. Only visible items change (those whose
// every ancestor is expanded), so the walk goes into expanded items only.
void NaFullAnimationDlg::markGroup(Na3DViewFigureGroup* group, bool select, bool withDescendants) {
    QTreeWidgetItem* item = itemOf(group);
    if (!item) return;
    // Selecting opens the ancestors first, so the visibility test that follows can stop only a
    // deselection, when the group lies under a collapsed item.
    if (select)
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (!p->isExpanded()) return;
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        // An explicit stack replaces recursion. A collapsed item is marked itself, but the items
        // below it are left alone.
        QTreeWidgetItem* i = stack.back();
        stack.pop_back();
        m_tree->setSelectedBit(i, select);
        if (withDescendants && i->isExpanded())
            for (int k = 0; k < i->childCount(); ++k) stack.push_back(i->child(k));
    }
    m_tree->viewport()->update();
}

void NaFullAnimationDlg::selectGroup(Na3DViewFigureGroup* group, bool selected) {
    markGroup(group, selected, true);
    // Many groups may be marked one after another, and the refresh then runs once for all of them.
    refreshSelectionLater();
}

void NaFullAnimationDlg::clearGroupSelection() {
    m_tree->clearSelection();
    refreshSelectionLater();
}

// Gathers several requests into one refresh: marking 200 groups in a row queues a single call.
// Until the event loop runs it, m_selected and m_breaks still describe the old selection. The
// dialog is the call's context object, so Qt drops the call if the dialog is destroyed first.
void NaFullAnimationDlg::refreshSelectionLater() {
    if (m_selectionRefreshPending) return;
    m_selectionRefreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that a request made during it queues a new one.
            m_selectionRefreshPending = false;
            refreshSelection();
        },
        Qt::QueuedConnection);
}

void NaFullAnimationDlg::clearSelection() {
    m_tree->clearSelection();
    refreshSelection();
}

// One selected joint among the changed ones is enough: the update covers the fields and the whole
// graph, so the search ends there. Changes to unselected joints cost no repaint.
void NaFullAnimationDlg::onJointsChanged(const std::vector<Na3DViewFigureGroup*>& groups) {
    for (Na3DViewFigureGroup* g : groups)
        if (std::find(m_selected.begin(), m_selected.end(), g) != m_selected.end()) {
            updateJointValueFields();
            m_graph->update();
            return;
        }
}

void NaFullAnimationDlg::onGroupCurvesChanged(Na3DViewFigureGroup* group) {
    // The item's icon carries the curve mark, which may have come or gone with the change.
    if (QTreeWidgetItem* item = itemOf(group)) setItemLook(item, group);
    // The number of breaks may differ now, and refreshSelection sizes the break flags to the new
    // curves.
    refreshSelection();
}

void NaFullAnimationDlg::onTreeRightClick(const QPoint& pos) {
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item) return;
    const int entry = item->data(0, Qt::UserRole).toInt();
    if (entry < 0 || entry >= static_cast<int>(m_entries.size())) return;
    Na3DViewFigureGroup* g = m_entries[size_t(entry)].group;
    // Set before any command is sent, because the commands work on the document's target group and
    // not on the tree's selection.
    if (CTalvixDoc* doc = document()) doc->m_targetGroup = g;
    if (g->getKind() == 0) {
        // A plain group has no pose to move or reset, so the click goes straight to the
        // attributes, the same command as the menu's last entry.
        forwardGroupCommand(33227);
        return;
    }
    QMenu menu(this);
    const std::pair<unsigned, const char*> items[] = {{33224, "関節の移動"},
                                                      {33225, "姿勢の初期化"},
                                                      {33228, "姿勢の保存..."},
                                                      {33226, "姿勢の読み込み..."},
                                                      {33227, "属性..."}};
    for (const auto& [id, text] : items) {
        QAction* a = menu.addAction(QString::fromUtf8(text));
        // Before C++20 a lambda cannot capture a structured binding, hence the plain copy.
        const unsigned command = id;
        connect(a, &QAction::triggered, this, [this, command] { forwardGroupCommand(command); });
    }
    menu.exec(m_tree->viewport()->mapToGlobal(pos));
}

// Does nothing while there is no application object or main frame.
void NaFullAnimationDlg::forwardGroupCommand(unsigned id) {
    // The document's group commands act on the group chosen here.
    if (CTalvixApp* app = CTalvixApp::instance())
        if (CMainFrame* frame = app->mainFrame()) frame->OnCommand(id);
}

// ---- set-up ---------------------------------------------------------------------------------

void NaFullAnimationDlg::onSetUp() {
    // Stops the playback first, as the frame count, interval and camera path may all change. It
    // stays stopped when the dialog is cancelled.
    stopPlayback();
    // The dialog works on this copy; the members change only in applySetUp, so a cancelled set-up
    // leaves them as they were.
    SetUp s;
    s.frameCount = m_frameCount;
    s.interval = m_interval;
    s.repeat = m_repeat;
    s.saveMovie = m_saveMovie;
    s.outputKind = m_outputKind;
    s.width = m_width;
    s.height = m_height;
    s.outputPath = m_outputPath;
    const std::vector<Na3DViewCameraPath*> paths = cameraPaths();
    const auto at = std::find(paths.begin(), paths.end(), m_cameraPath);
    // A path is handed over as its position in the list, and -1 stands for the fixed camera.
    s.cameraPathIndex = m_cameraPath && at != paths.end() ? int(at - paths.begin()) : -1;
    // A setUpDialog function, when set, takes the place of the real dialog: it edits s and returns
    // whether to accept it. Otherwise the lambda is called on the spot and runs the modal dialog,
    // which needs a document.
    const bool accepted = setUpDialog ? setUpDialog(s) : [&] {
        CTalvixDoc* doc = document();
        if (!doc) return false;
        NaFullAnimationSetUpDlg dlg(*doc, m_manager, paths, this);
        dlg.frameCount = s.frameCount;
        dlg.interval = s.interval;
        dlg.repeat = s.repeat;
        dlg.saveMovie = s.saveMovie;
        dlg.imageWidth = s.width;
        dlg.imageHeight = s.height;
        dlg.outputKind = s.outputKind;
        dlg.outputPath = s.outputPath;
        dlg.viewpoint = s.cameraPathIndex >= 0 ? 1 : 0;
        // The dialog keeps the choice of viewpoint apart from the index, so -1 is raised to 0 and
        // the first path is preset.
        dlg.cameraPathIndex = std::max(0, s.cameraPathIndex);
        dlg.start();
        if (dlg.exec() != QDialog::Accepted) return false;
        s.frameCount = dlg.frameCount;
        s.interval = dlg.interval;
        s.repeat = dlg.repeat != 0;
        s.saveMovie = dlg.saveMovie != 0;
        s.width = dlg.imageWidth;
        s.height = dlg.imageHeight;
        s.outputKind = dlg.outputKind;
        s.outputPath = dlg.outputPath;
        // Joins the two back into one index: -1 unless the camera path viewpoint was chosen and
        // there is a path to follow.
        s.cameraPathIndex = dlg.viewpoint == 1 && !paths.empty() ? dlg.cameraPathIndex : -1;
        return true;
    }();
    if (!accepted) return;
    applySetUp(s);
}
