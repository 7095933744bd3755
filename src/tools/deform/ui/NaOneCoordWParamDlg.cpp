/*
 * Asks for a single deformation direction, starting from the one last remembered and checking it
 * before it is accepted.
 */
#include "tools/deform/ui/NaOneCoordWParamDlg.h"

#include "tools/deform/NaDeformAxisInput.h"
#include "viewmanager/Na3DViewManager.h"

Na3DPoint& NaOneCoordWParamDlg::remembered() {
    static Na3DPoint direction(0, 0, 1);
    return direction;
}

// The manager and its document must exist, as both are used before the body runs. The members are
// loaded before xyzGroup binds them to the edits.
NaOneCoordWParamDlg::NaOneCoordWParamDlg(const QString& title, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaDeformStartDlg(*manager->document(), manager, title, parent) {
    setObjectName(QStringLiteral("290"));
    const Na3DPoint& r = remembered();
    m_x = static_cast<float>(r.x);
    m_y = static_cast<float>(r.y);
    m_z = static_cast<float>(r.z);
    xyzGroup(QStringLiteral("変形方向"), 1020, 1022, 1024, m_x, m_y, m_z, 3, 1670);
    finishWith(axisButtons());
}

std::wstring NaOneCoordWParamDlg::check() {
    return NaDeformAxisInput::checkDirection(direction());
}

void NaOneCoordWParamDlg::remember() {
    remembered() = direction();
}

// Only the second axis matters here; the one across is ignored.
void NaOneCoordWParamDlg::useAxes(const Na3DPoint&, const Na3DPoint& along) {
    toFields(along, m_x, m_y, m_z);
}
