/*
 * Shows measured positions, lengths, angles and coordinate ranges. The position and length dialogs
 * take world points, convert them to the user coordinate system and keep the result in members
 * from which the fields are filled; the angle dialog does the same with radians. Those three copy
 * their result as a named line through naCopyMeasuredText, while the range dialog only displays
 * what it is given. Names, the chosen plane and the collapsed state live in file-level variables
 * and so last for the run.
 */
#include "tools/transform/NaMeasureDialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaInputStringDlg.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The last name entered for each kind of measurement, offered again at the next copy.
std::wstring g_positionName = L"点1";
std::wstring g_lengthName = L"長さ1";
std::wstring g_angleName = L"角度1";
// Index into the plane list of the length dialog: 0 is XY, 1 is YZ and 2 is ZX.
int g_plane = 0;
bool g_lengthCollapsed = true;

const char* kAxes[3] = {"Ｘ：", "Ｙ：", "Ｚ："};

// Push buttons in a QDialog are auto-default, so Enter in an edit could press one; turning that
// off keeps Enter from closing the dialog or starting a copy.
QPushButton* closeButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("閉じる"), parent);
    b->setObjectName(QStringLiteral("2"));
    b->setAutoDefault(false);
    return b;
}

QPushButton* copyButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("クリップボードに\nコピー"), parent);
    b->setObjectName(QStringLiteral("1444"));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Asks for a name, lets the callback build the line from it and puts the line on the clipboard.
// The result is true only when the clipboard holds exactly that line; cancelling the prompt gives
// false without a message and leaves lastName alone.
bool naCopyMeasuredText(QWidget* parent, const QString& prompt, std::wstring& lastName,
                        const std::function<std::wstring(const std::wstring&)>& text) {
    NaInputStringDlg ask(QStringLiteral("名前の入力"), prompt, parent);
    ask.value = QString::fromStdWString(lastName);
    if (ask.exec() != QDialog::Accepted) return false;
    // Stored before the clipboard is touched, so the name is offered again even if the copy fails.
    lastName = ask.value.toStdWString();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        naMessage(QStringLiteral("クリップボードを開くことが出来ません。"));
        return false;
    }
    const QString line = QString::fromStdWString(text(lastName));
    clipboard->setText(line);
    // setText reports no result, so reading the text back is how a failed copy is noticed.
    if (clipboard->text() != line) {
        naMessage(QStringLiteral("クリップボードへのコピーが失敗しました。"));
        return false;
    }
    return true;
}

NaMeasurePositionDlg::NaMeasurePositionDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("座標の測定")) {
    setObjectName(QStringLiteral("259"));
    auto* grid = new QGridLayout(this);
    const int ids[3] = {1020, 1022, 1024};
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(this, 1670 + k, QString::fromUtf8(kAxes[k]));
        m_edits[k] = makeEdit(this, ids[k], 3);
        colourAxis(l, m_edits[k], k);
        grid->addWidget(l, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    auto* copyB = copyButton(this);
    auto* close = closeButton(this);
    grid->addWidget(copyB, 0, 2, 2, 1);
    grid->addWidget(close, 2, 2);
    connect(copyB, &QPushButton::clicked, this, &NaMeasurePositionDlg::copy);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // A measurement has nothing to confirm or undo, so OK and Cancel both just end the tool.
    onOk = onCancel = [this] { endTool(); };
    // This is the world origin, so the fields need not start at 0 when the user coordinate system
    // has its origin elsewhere.
    setPosition(Na3DPoint(0, 0, 0));
}

// The conversion works in place on m_position, leaving the caller's point alone. Without a manager
// or document the world coordinates are shown as they are.
void NaMeasurePositionDlg::setPosition(const Na3DPoint& world) {
    m_position = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_position);
    const double v[3] = {m_position.x, m_position.y, m_position.z};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[k], v[k]);
}

void NaMeasurePositionDlg::copy() {
    // The prompt runs its own event loop, so the point is copied first; the text then belongs to
    // the position shown when the copy was started.
    const Na3DPoint p = m_position;
    naCopyMeasuredText(
        this, QStringLiteral("測定点の名前を入力して下さい。"), g_positionName,
        [p](const std::wstring& name) { return NaTransformMath::positionClipboardText(name, p); });
}

NaMeasureLengthDlg::NaMeasureLengthDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("長さの測定")),
      m_plane(g_plane),
      m_collapsed(g_lengthCollapsed) {
    setObjectName(QStringLiteral("260"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    const char* titles[3] = {"第1点", "第2点", "座標距離："};
    // Three ids each for the first point, the second point and the differences, found by 3 * g +
    // k. For Z of the second point, g is 1 and k is 2, which gives ids[5], 1027, and label id
    // 1675.
    const int ids[9] = {1035, 1038, 1039, 1025, 1026, 1027, 1042, 1046, 1049};
    // The collapsed panel shows the points and the length; expanded it adds the differences
    // and the distance within a plane.
    m_more = new QWidget(this);
    m_more->setObjectName(QStringLiteral("1362"));
    auto* moreLayout = new QVBoxLayout(m_more);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(titles[g]), g < 2 ? this : m_more);
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 3; ++k) {
            auto* l = makeLabel(box, 1670 + 3 * g + k, QString::fromUtf8(kAxes[k]));
            Na3DViewInputEdit* e = makeEdit(box, ids[3 * g + k], 3);
            colourAxis(l, e, k);
            grid->addWidget(l, k, 0);
            grid->addWidget(e, k, 1);
            // Groups 0 and 1 fill m_points[0] to [5], first point before second; group 2 fills
            // m_diffs. showFields and setPlane rely on this order.
            if (g < 2)
                m_points[3 * g + k] = e;
            else
                m_diffs[k] = e;
        }
        if (g < 2)
            row->addWidget(box);
        else
            moreLayout->addWidget(box);
    }
    outer->addLayout(row);
    auto* bottom = new QGridLayout;
    m_length = makeEdit(this, 1168, 3);
    bottom->addWidget(new QLabel(QStringLiteral("長さ："), this), 0, 0);
    bottom->addWidget(m_length, 0, 2);
    auto* copyB = copyButton(this);
    auto* close = closeButton(this);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    bottom->addWidget(copyB, 0, 3);
    bottom->addWidget(close, 1, 3);
    bottom->addWidget(m_expand, 1, 0);
    outer->addLayout(bottom);
    auto* planeRow = new QHBoxLayout;
    m_planes = new QComboBox(m_more);
    m_planes->setObjectName(QStringLiteral("1360"));
    m_planes->addItems({QStringLiteral("XY"), QStringLiteral("YZ"), QStringLiteral("ZX")});
    // Set before the signal is connected; otherwise setPlane would run here and read point fields
    // that have not been filled yet.
    m_planes->setCurrentIndex(m_plane);
    m_planeDistance = makeEdit(m_more, 1361, 3);
    planeRow->addWidget(new QLabel(QStringLiteral("平面距離："), m_more));
    planeRow->addWidget(m_planes);
    planeRow->addWidget(m_planeDistance);
    moreLayout->addLayout(planeRow);
    outer->addWidget(m_more);
    showLowerPart(m_more, m_expand, m_collapsed);
    connect(m_planes, &QComboBox::currentIndexChanged, this, [this](int i) { setPlane(i); });
    connect(copyB, &QPushButton::clicked, this, &NaMeasureLengthDlg::copy);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this, &NaMeasureLengthDlg::toggleCollapsed);
    onOk = onCancel = [this] { endTool(); };
    showFields();
}

// The plane and layout are saved however the dialog ends, and the next constructor picks them up.
NaMeasureLengthDlg::~NaMeasureLengthDlg() {
    g_plane = m_plane;
    g_lengthCollapsed = m_collapsed;
}

void NaMeasureLengthDlg::toggleCollapsed() {
    flipLowerPart(m_collapsed, m_more, m_expand);
}

// Rewrites every field from the members, so typed text that has not been taken over into m_first
// and m_second is replaced.
void NaMeasureLengthDlg::showFields() {
    const double p[6] = {m_first.x, m_first.y, m_first.z, m_second.x, m_second.y, m_second.z};
    for (int k = 0; k < 6; ++k) setPreciseValue(m_points[k], p[k]);
    const double d[3] = {m_lengths.dx, m_lengths.dy, m_lengths.dz};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_diffs[k], d[k]);
    setPreciseValue(m_length, m_lengths.length);
    setPreciseValue(m_planeDistance, m_lengths.plane[m_plane]);
}

// The world point is kept in m_startWorld because m_first is converted in place. The old lengths
// are cleared since they belong to the previous pair of points; m_second keeps its value until
// setEndPoint.
void NaMeasureLengthDlg::setStartPoint(const Na3DPoint& world) {
    m_startWorld = world;
    m_first = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_first);
    m_lengths = NaTransformMath::Lengths();
    showFields();
}

void NaMeasureLengthDlg::setEndPoint(const Na3DPoint& world) {
    m_second = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_second);
    updateDistances();
}

// Both points are already in the user coordinate system, so the differences and plane distances
// follow the user's axes, not the world's.
void NaMeasureLengthDlg::updateDistances() {
    m_lengths = NaTransformMath::measureLengths(m_first, m_second);
    showFields();
}

// Runs for a choice in the combo box and for direct calls. An index outside 0 to 2 is ignored,
// which covers the -1 that a combo box reports when nothing is selected.
void NaMeasureLengthDlg::setPlane(int plane) {
    if (plane < 0 || plane > 2) return;
    m_plane = plane;
    // setCurrentIndex emits the signal that calls this method again. m_plane and the index agree
    // by then, so the inner call does not set the index once more and the recursion stops.
    if (m_planes->currentIndex() != plane) m_planes->setCurrentIndex(plane);
    // Typed coordinates count too: the panel doubles as a calculator.
    double p[6];
    // The six fields are taken over together or not at all. If one holds letters, both points keep
    // their stored values and updateDistances writes these over the typed text.
    bool all = true;
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        m_points[k]->text().toDouble(&ok);
        p[k] = m_points[k]->exactReal();
        all = all && ok;
    }
    if (all) {
        m_first = Na3DPoint(p[0], p[1], p[2]);
        m_second = Na3DPoint(p[3], p[4], p[5]);
    }
    updateDistances();
}

void NaMeasureLengthDlg::copy() {
    // Copies the last calculated state. Coordinates typed into the fields reach m_first and
    // m_second only through setPlane, so until then they are not part of the text.
    const Na3DPoint a = m_first, b = m_second;
    const double length = m_lengths.length;
    naCopyMeasuredText(this, QStringLiteral("測定した長さの名前を入力して下さい。"), g_lengthName,
                       [a, b, length](const std::wstring& name) {
                           return NaTransformMath::lengthClipboardText(name, a, b, length);
                       });
}

NaMeasureAngleDlg::NaMeasureAngleDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("角度の測定")) {
    setObjectName(QStringLiteral("289"));
    auto* outer = new QHBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("角度"), this);
    auto* grid = new QGridLayout(box);
    m_edits[0] = makeEdit(box, 1429, 3);
    m_edits[1] = makeEdit(box, 1430, 3);
    grid->addWidget(m_edits[0], 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("度"), box), 0, 1);
    grid->addWidget(m_edits[1], 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("ラジアン"), box), 1, 1);
    outer->addWidget(box);
    auto* buttons = new QVBoxLayout;
    auto* copyB = copyButton(this);
    auto* close = closeButton(this);
    buttons->addWidget(copyB);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    connect(copyB, &QPushButton::clicked, this, &NaMeasureAngleDlg::copy);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    onOk = onCancel = [this] { endTool(); };
    setAngle(0);
}

// Sets both units together so that the fields and the copied text agree. A right angle arrives as
// about 1.5708 and is shown as 90 degrees.
void NaMeasureAngleDlg::setAngle(double radians) {
    m_radians = radians;
    m_degrees = radians * 180.0 / M_PI;
    setPreciseValue(m_edits[0], m_degrees);
    setPreciseValue(m_edits[1], m_radians);
}

void NaMeasureAngleDlg::copy() {
    // Captured by value before the prompt opens, so a later setAngle cannot change the text being
    // named.
    const double d = m_degrees, r = m_radians;
    naCopyMeasuredText(this, QStringLiteral("測定した角度の名前を入力して下さい。"), g_angleName,
                       [d, r](const std::wstring& name) {
                           return NaTransformMath::angleClipboardText(name, d, r);
                       });
}

// m_edits holds the maxima at 0 to 2, the minima at 3 to 5 and the widths at 6 to 8, although the
// minimum stands to the left on screen. For Y, k is 1 and the edits are 1, 4 and 7. setRange uses
// the same layout, so change both together.
NaMeasureCoordRangeDlg::NaMeasureCoordRangeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("334"));
    setWindowTitle(QStringLiteral("座標範囲の測定"));
    auto* outer = new QVBoxLayout(this);
    auto* range = new QGroupBox(QStringLiteral("選択されている図形の座標範囲"), this);
    auto* rangeGrid = new QGridLayout(range);
    auto* widths = new QGroupBox(QStringLiteral("幅"), this);
    auto* widthGrid = new QGridLayout(widths);
    const int maxIds[3] = {1025, 1026, 1027}, minIds[3] = {1035, 1038, 1039},
              widthIds[3] = {1044, 1047, 1050};
    for (int k = 0; k < 3; ++k) {
        auto* l = NaToolDialog::makeLabel(range, 1670 + k, QString::fromUtf8(kAxes[k]));
        m_edits[3 + k] = NaToolDialog::makeEdit(range, minIds[k], 3);
        m_edits[k] = NaToolDialog::makeEdit(range, maxIds[k], 3);
        NaToolDialog::colourAxis(l, m_edits[3 + k], k);
        // The row's only label was coloured with the minimum, so none is passed here.
        NaToolDialog::colourAxis(nullptr, m_edits[k], k);
        rangeGrid->addWidget(l, k, 0);
        rangeGrid->addWidget(m_edits[3 + k], k, 1);
        rangeGrid->addWidget(new QLabel(QStringLiteral("から"), range), k, 2);
        rangeGrid->addWidget(m_edits[k], k, 3);
        rangeGrid->addWidget(new QLabel(QStringLiteral("まで"), range), k, 4);
        auto* w = NaToolDialog::makeLabel(widths, 1673 + k, QString::fromUtf8(kAxes[k]));
        m_edits[6 + k] = NaToolDialog::makeEdit(widths, widthIds[k], 3);
        NaToolDialog::colourAxis(w, m_edits[6 + k], k);
        widthGrid->addWidget(w, k, 0);
        widthGrid->addWidget(m_edits[6 + k], k, 1);
    }
    // Runs after the loop, once the array has been filled.
    for (Na3DViewInputEdit* e : m_edits) e->setReadOnly(true);
    outer->addWidget(range);
    outer->addWidget(widths);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("1"));
    // As the default button it closes the dialog on Enter, which can lose nothing because the
    // fields are read-only.
    close->setDefault(true);
    outer->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Shows the limits in whatever coordinate system the caller used; nothing is converted here. A
// range from 2.5 to 10 gives a width of 7.5, and a minimum above its maximum would show as a
// negative width.
void NaMeasureCoordRangeDlg::setRange(const double min[3], const double max[3]) {
    for (int k = 0; k < 3; ++k) {
        NaToolDialog::setPreciseValue(m_edits[k], max[k]);
        NaToolDialog::setPreciseValue(m_edits[3 + k], min[k]);
        NaToolDialog::setPreciseValue(m_edits[6 + k], max[k] - min[k]);
    }
}
