// Small services of the view manager: the view box around a point, the 3D cursor in the current
// coordinate system, and the dialogs the start commands show.
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "foundation/NaConstants.h"
#include "foundation/NaReadableNumber.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// The box gets the size of the shown figures' common bounding box but is centred on the given
// point. Figures from 10 to 30 on an axis give a half size of 10, so a point at 5 gives -5 to 15.
void Na3DViewManager::setViewBoxAroundPoint(double x, double y, double z) {
    // The limits start the wrong way round, so the first shown figure replaces both.
    double max[3] = {-NaHugeValue, -NaHugeValue, -NaHugeValue};
    double min[3] = {NaHugeValue, NaHugeValue, NaHugeValue};
    if (m_document)
        for (Na3DViewFigureBase* f : m_document->m_figures) {
            if (!f->isShown()) continue;
            double b[6];
            // The maxima come first, in b[0] to b[2], and the minima follow in b[3] to b[5], hence
            // the k + 3 below.
            f->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
            for (int k = 0; k < 3; ++k) {
                max[k] = std::max(max[k], b[k]);
                min[k] = std::min(min[k], b[k + 3]);
            }
        }
    const double p[3] = {x, y, z};
    double boxMax[3], boxMin[3];
    for (int k = 0; k < 3; ++k) {
        const double h = (max[k] - min[k]) / 2;
        boxMax[k] = p[k] + h;
        boxMin[k] = p[k] - h;
    }
    // With no shown figure the half sizes are negative and all three axes are reversed; a single
    // point makes them 0. A figure flat on one axis only does not count as empty and keeps its
    // zero thickness there.
    if (boxMin[0] >= boxMax[0] && boxMin[1] >= boxMax[1] && boxMin[2] >= boxMax[2]) {
        // The initial drawing area: -20 to 20 on each axis.
        for (int k = 0; k < 3; ++k) {
            boxMax[k] = p[k] + 20;
            boxMin[k] = p[k] - 20;
        }
    }
    setViewBox(boxMax, boxMin);
    redrawViews(0);
}

// The arrays are filled in either case; their values count only when the result is true.
bool Na3DViewManager::viewBoxPending(double max[3], double min[3]) const {
    for (int k = 0; k < 3; ++k) {
        max[k] = m_viewBoxMax[k];
        min[k] = m_viewBoxMin[k];
    }
    return m_viewBoxSet;
}

void Na3DViewManager::get3DCursorInUCS(double centre[3], double angles[3], double sizes[3]) const {
    // Works on a copy, so the conversion leaves the cursor itself in world coordinates.
    Na3DPoint c = m_cursor->m_center;
    double a[3];
    m_cursor->getAnglesDeg(a[0], a[1], a[2]);
    // The angles are converted in radians and returned in degrees. Without a document they go
    // through both factors and come out as they were, apart from rounding.
    for (double& v : a) v *= 0.0174532925199433;
    if (m_document) {
        m_document->PointWorldToUCS(c);
        m_document->AnglesWorldToUCS(a[0], a[1], a[2]);
    }
    // What rounding of the conversion left beside 0 is 0; a small part's centre is kept.
    naZeroRounding(c, std::max(naLargestCoordinate(c), naLargestCoordinate(m_cursor->m_center)));
    const double cc[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k) {
        centre[k] = cc[k];
        const double deg = a[k] * 57.2957795130823;
        // Angles below 1e-9 degrees become exactly 0, so a leftover such as -1e-12 does not appear
        // as a negative angle.
        angles[k] = std::fabs(deg) < 1e-9 ? 0.0 : deg;
    }
    // The sizes are lengths along the cursor's own axes and are passed on without conversion.
    sizes[0] = m_cursor->m_sizeX;
    sizes[1] = m_cursor->m_sizeY;
    sizes[2] = m_cursor->m_sizeZ;
}

bool Na3DViewManager::chooseCameraPath(const std::vector<Na3DViewFigureBase*>& paths, int& chosen) {
    // When set, the hook answers in place of the dialog.
    if (cameraPathHook) return cameraPathHook(paths, chosen);
    QStringList items;
    for (size_t i = 0; i < paths.size(); ++i)
        items << QString::fromStdWString(figureTypeName(kFigCameraPath)) + QString::number(i + 1);
    bool ok = false;
    const QString item =
        QInputDialog::getItem(window(), QString(), QString(), items, 0, false, &ok);
    // On cancel, chosen keeps the value the caller gave it.
    if (!ok) return false;
    // The number at the end makes each entry different, so looking up the text leads back to the
    // right path: the entry ending in 2 gives index 1.
    chosen = static_cast<int>(items.indexOf(item));
    return chosen >= 0;
}

void Na3DViewManager::showCoordRange(const double min[3], const double max[3]) {
    QDialog dlg(window());
    dlg.setWindowTitle(QStringLiteral("座標範囲の測定"));
    // The widgets added to this layout become children of dlg and are deleted with it when the
    // function ends.
    auto* grid = new QGridLayout(&dlg);
    const char* columns[3] = {"から", "まで", "幅"};
    for (int c = 0; c < 3; ++c)
        grid->addWidget(new QLabel(QString::fromUtf8(columns[c])), 0, c + 1);
    const char* axes[3] = {"X", "Y", "Z"};
    for (int k = 0; k < 3; ++k) {
        grid->addWidget(new QLabel(QString::fromUtf8(axes[k])), k + 1, 0);
        const double values[3] = {min[k], max[k], max[k] - min[k]};
        // One magnitude is passed for the whole axis, the width included: from 1000 to 1000.5, the
        // width 0.5 is formatted with size 1000.5, like the two ends.
        const double size = std::max(std::fabs(min[k]), std::fabs(max[k]));
        for (int c = 0; c < 3; ++c) {
            auto* e = new QLineEdit(QString::fromStdString(naReadableReal(values[c], size)));
            e->setReadOnly(true);
            grid->addWidget(e, k + 1, c + 1);
        }
    }
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    QObject::connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    // Row 0 holds the headings and rows 1 to 3 the axes, so the button goes into row 4 under the
    // last column.
    grid->addWidget(close, 4, 3);
    dlg.exec();
}

// Both parameters are input and output: they fill the fields and are overwritten only when the
// dialog is accepted.
bool Na3DViewManager::createPartDialog(std::wstring& name, Na3DPoint& basePoint) {
    if (createPartDialogHook) return createPartDialogHook(name, basePoint);
    QDialog dlg(window());
    auto* grid = new QGridLayout(&dlg);
    auto* nameEdit = new QLineEdit(QString::fromStdWString(name));
    grid->addWidget(nameEdit, 0, 0, 1, 3);
    QLineEdit* coords[3];
    // The starting values are kept at full precision, because the end of the function compares the
    // fields with them.
    const double values[3] = {basePoint.x, basePoint.y, basePoint.z};
    const double size =
        std::max({std::fabs(values[0]), std::fabs(values[1]), std::fabs(values[2])});
    for (int k = 0; k < 3; ++k) {
        coords[k] = new QLineEdit(QString::fromStdString(naReadableReal(values[k], size)));
        grid->addWidget(coords[k], 1, k);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    grid->addWidget(ok, 2, 1);
    grid->addWidget(cancel, 2, 2);
    // Leaves before anything is written, so a cancelled dialog changes neither the name nor the
    // base point.
    if (dlg.exec() != QDialog::Accepted) return false;
    name = nameEdit->text().toStdWString();
    // A coordinate shown rounded and left as shown keeps all its digits.
    double read[3];
    for (int k = 0; k < 3; ++k)
        read[k] = coords[k]->text() == QString::fromStdString(naReadableReal(values[k], size))
                      ? values[k]
                      : coords[k]->text().toDouble();
    basePoint = Na3DPoint(read[0], read[1], read[2]);
    return true;
}
