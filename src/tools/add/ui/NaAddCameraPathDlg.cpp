/*
 * Runs the options window of the tool that turns polylines into camera paths, with the checks
 * behind its OK. The members name, lookMode and look are what the controls are bound to:
 * readFields brings typed values in, showFields puts them out. The tool is called back to drop a
 * half-made pick and to build the paths, and the manager refreshes the prompt and ends the tool.
 * Neither button calls the base class's accept or reject; both finish through endTool.
 */
#include "tools/add/ui/NaAddCameraPathDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/NaConstants.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

// The number is a plain count of camera path figures; existing names are not looked at. Two paths
// in the document give a name ending in 3.
std::wstring naDefaultCameraPathName(const CTalvixDoc& document) {
    int paths = 0;
    for (Na3DViewFigureBase* f : document.m_figures)
        if (f->getType() == kFigCameraPath) ++paths;
    return L"カメラ経路" + std::to_wstring(paths + 1);
}

// Returns the message to show, or an empty string when the options pass. The look values are
// examined in mode 1 alone.
std::wstring naCheckCameraPathOptions(const std::wstring& name, int lookMode, const float look[3]) {
    if (name.empty()) return L"名前を入力して下さい。";
    if (lookMode == 1) {
        // Squared in double because small floats would vanish: 1e-30 squared is 1e-60, which a
        // float cannot hold. The negated comparison below also turns down a NaN length.
        const double length = std::sqrt(double(look[0]) * look[0] + double(look[1]) * look[1] +
                                        double(look[2]) * look[2]);
        // Any direction with a length has a way to look; a typed one has no scale to judge by.
        if (!(length > 0)) return L"方向は、長さが０より大きなベクトルで入力して下さい。";
    }
    return {};
}

NaAddCameraPathDlg::Remembered& NaAddCameraPathDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddCameraPathDlg::NaAddCameraPathDlg(NaCameraPathTool* tool, Na3DViewManager* manager,
                                       CTalvixDoc& document)
    : NaFieldDialog(document, manager, QStringLiteral("ポリラインからカメラ経路の作成"),
                    ColourRow::None, nullptr),
      name(naDefaultCameraPathName(document)),
      lookMode(remembered().lookMode),
      m_tool(tool) {
    // Modeless, so that the views still take clicks while the window is open.
    setModal(false);
    for (int k = 0; k < 3; ++k) look[k] = remembered().look[k];

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名前："), this));
    nameRow->addWidget(textEdit(1098, name), 1);
    body()->addLayout(nameRow);
    const std::vector<QRadioButton*> buttons =
        radioGroup({1410, 1411, 1419},
                   {QStringLiteral("視線を経路と平行にする"), QStringLiteral("指定の方向を見る"),
                    QStringLiteral("指定の点を見る")},
                   lookMode);
    for (QRadioButton* b : buttons) {
        body()->addWidget(b, 0, Qt::AlignLeft);
        // clicked fires once, for the button the user presses; toggled would also fire for the one
        // switched off.
        connect(b, &QRadioButton::clicked, this, &NaAddCameraPathDlg::modeClicked);
    }
    m_group = addGroup(QStringLiteral("見る方向"));
    m_group->setObjectName(QStringLiteral("1412"));
    auto* grid = new QGridLayout(m_group);
    const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                              QStringLiteral("Ｚ：")};
    const int ids[3] = {1020, 1022, 1024};
    // The group box is listed with its labels and edits, so one loop in updateEnabling switches
    // the whole block.
    m_lookControls.push_back(m_group);
    for (int a = 0; a < 3; ++a) {
        QLabel* label = axisLabel(names[a], a, 1413 + a);
        Na3DViewInputEdit* edit = realEdit(ids[a], look[a], 3);
        addRow(grid, a, label, edit);
        m_lookControls.push_back(label);
        m_lookControls.push_back(edit);
    }
    outer()->addLayout(body());
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("2"));
    row->addWidget(ok);
    row->addWidget(cancel);
    outer()->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &NaAddCameraPathDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaAddCameraPathDlg::reject);
    showFields();
    updateEnabling();
    if (manager) NaToolWindow::showAtCorner(this, manager);
}

Na3DPoint NaAddCameraPathDlg::getLookValues() const {
    return Na3DPoint(look[0], look[1], look[2]);
}

void NaAddCameraPathDlg::setLookValuesFromWorld(const Na3DPoint& world) {
    Na3DPoint p = world;
    // A direction must not pick up the user system's origin, so it is converted as a vector and a
    // point as a point. The conversion works in place, hence the copy.
    if (lookMode == 1)
        document().VectorWorldToUCS(p);
    else
        document().PointWorldToUCS(p);
    look[0] = static_cast<float>(p.x);
    look[1] = static_cast<float>(p.y);
    look[2] = static_cast<float>(p.z);
    showFields();
}

// In mode 0 neither title applies; the greyed group keeps the last one.
void NaAddCameraPathDlg::updateEnabling() {
    for (QWidget* w : m_lookControls) w->setEnabled(lookMode != 0);
    if (lookMode == 2)
        m_group->setTitle(QStringLiteral("見る点"));
    else if (lookMode == 1)
        m_group->setTitle(QStringLiteral("見る方向"));
}

void NaAddCameraPathDlg::modeClicked() {
    if (m_tool) m_tool->cancelDirectionPick();
    // Updates lookMode from the radio buttons, so it has to come before the enabling and the
    // prompt, which depend on the mode.
    readFields(true);
    updateEnabling();
    // The tool's prompt depends on the mode.
    if (manager()) manager()->updatePrompt();
}

// A failed read or check returns before anything is remembered or built, and the window stays open
// with the typed values.
void NaAddCameraPathDlg::accept() {
    if (!readFields()) return;
    const std::wstring message = naCheckCameraPathOptions(name, lookMode, look);
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    remembered().lookMode = lookMode;
    for (int k = 0; k < 3; ++k) remembered().look[k] = look[k];
    if (m_tool) m_tool->makeCameraPaths();
    if (manager()) manager()->endTool();
}

// By Qt's default the Escape key also arrives here, so it ends the tool as Cancel does.
void NaAddCameraPathDlg::reject() {
    if (manager()) manager()->endTool();
}
