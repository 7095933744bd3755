/*
 * Asks for the two directions that define a deformation's frame. Both start from one static pair,
 * are checked together because they must not be parallel, and are stored together by remember.
 */
#include "tools/deform/ui/NaTwoCoordWParamDlg.h"

#include "tools/deform/NaDeformAxisInput.h"
#include "viewmanager/Na3DViewManager.h"

NaTwoCoordWParamDlg::Remembered& NaTwoCoordWParamDlg::remembered() {
    static Remembered values;
    return values;
}

// Needs a manager with a document, like the other start dialogs. The reference group is laid out
// above the centre axis.
NaTwoCoordWParamDlg::NaTwoCoordWParamDlg(const QString& title, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaDeformStartDlg(*manager->document(), manager, title, parent) {
    setObjectName(QStringLiteral("291"));
    const Remembered& r = remembered();
    m_rx = static_cast<float>(r.reference.x);
    m_ry = static_cast<float>(r.reference.y);
    m_rz = static_cast<float>(r.reference.z);
    m_cx = static_cast<float>(r.centreAxis.x);
    m_cy = static_cast<float>(r.centreAxis.y);
    m_cz = static_cast<float>(r.centreAxis.z);
    xyzGroup(QStringLiteral("基準方向"), 1377, 1378, 1032, m_rx, m_ry, m_rz, 3, 1670);
    xyzGroup(QStringLiteral("中心軸"), 1020, 1022, 1024, m_cx, m_cy, m_cz, 3, 1673);
    finishWith(axisButtons());
}

// The centre axis is passed first, the reverse of the order on screen.
std::wstring NaTwoCoordWParamDlg::check() {
    return NaDeformAxisInput::checkFrame(centreAxis(), reference());
}

void NaTwoCoordWParamDlg::remember() {
    remembered().reference = reference();
    remembered().centreAxis = centreAxis();
}

// With an unturned cursor and user axes equal to the world's, across (1, 0, 0) becomes the centre
// axis and along (0, 0, 1) the reference, which are also the initial defaults.
void NaTwoCoordWParamDlg::useAxes(const Na3DPoint& across, const Na3DPoint& along) {
    toFields(across, m_cx, m_cy, m_cz);
    toFields(along, m_rx, m_ry, m_rz);
}
