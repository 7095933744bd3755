/*
 * Collects the image path, origin, size and angles of a height field and adds the figure to the
 * document. The constructor fills `fields` and binds the edits to its members, so reading the
 * controls updates the same struct that check() tests and build() passes on. browse() writes the
 * chosen path into that struct and refreshes the edits from it. The path alone passes from one
 * dialog to the next, through a static that the destructor writes.
 */
#include "tools/add/ui/NaMakeHFieldFromBitmapDlg.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/CTalvixApp.h"
#include "app/Na3DViewFileDialog.h"
#include "app/NaInputEdit.h"
#include "app/NaPathUtils.h"
#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/add/NaAddPlacement.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

// Created on the first call and shared by every later dialog; the reference stays valid until the
// program ends.
NaHFieldImageFields& NaMakeHFieldFromBitmapDlg::rememberedFields() {
    static NaHFieldImageFields fields;
    return fields;
}

QString NaMakeHFieldFromBitmapDlg::imageFilter() {
    return QStringLiteral(
        "読み込める画像ファイル (*.bmp *.jpg *.jpeg *.png *.gif);;"
        "bmpファイル(*.bmp) (*.bmp);;jpegファイル(*.jpg,*.jpeg) (*.jpg *.jpeg);;"
        "pngファイル(*.png) (*.png);;gifファイル(*.gif) (*.gif)");
}

NaMakeHFieldFromBitmapDlg::NaMakeHFieldFromBitmapDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                     QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("画像から高さマップの作成"),
                        rememberedFields(), ColourRow::Material, false, parent) {
    // Only the path carries over.
    fields = NaHFieldImageFields{};
    fields.path = rememberedFields().path;
    if (!document.m_materials.empty()) setMaterial(document.m_materials.front());
    if (cursorShown()) {
        // The cursor's box as it stands in the world: the height field fills it.
        const Na3DCursorDObject* cursor = manager->get3DCursor();
        double angles[3];
        cursor->getAnglesDeg(angles[0], angles[1], angles[2]);
        const double sizes[3] = {cursor->m_sizeX, cursor->m_sizeY, cursor->m_sizeZ};
        Na3DTMatrix r;
        // The matrix takes radians, while `angles` stays in degrees for the fields.
        setRotateXYZMatrix(r, angles[0] * kNaDegToRad, angles[1] * kNaDegToRad,
                           angles[2] * kNaDegToRad);
        // The origin is a corner of the box, not its centre, so the half-size offset is turned
        // with the box before the centre is added. With sizes 10, 20, 30, no rotation and centre
        // (100, 0, 0), the origin becomes (95, -10, -15).
        Na3DPoint corner;
        r.transformPoint(corner, Na3DPoint(-sizes[0] / 2, -sizes[1] / 2, -sizes[2] / 2));
        corner += cursor->m_center;
        const double position[3] = {corner.x, corner.y, corner.z};
        for (int k = 0; k < 3; ++k) {
            fields.size[k] = static_cast<float>(sizes[k]);
            fields.angles[k] = static_cast<float>(angles[k]);
            fields.position[k] = static_cast<float>(position[k]);
        }
    }

    auto* imageRow = new QHBoxLayout;
    imageRow->addWidget(new QLabel(QStringLiteral("画像："), this));
    imageRow->addWidget(textEdit(1744, fields.path), 1);
    auto* browseButton = new QPushButton(QStringLiteral("参照..."), this);
    browseButton->setObjectName(QStringLiteral("1427"));
    imageRow->addWidget(browseButton);
    body()->addLayout(imageRow);
    xyzGroup(QStringLiteral("原点"), 1740, 1741, 1742, fields.position[0], fields.position[1],
             fields.position[2], 3, 1670);
    // Kind 4 keeps sizes from being negative; the origin and the angles use kind 3, which takes
    // either sign.
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.size[0], fields.size[1],
             fields.size[2], 4, 1673);
    QGroupBox* tilt = addGroup(QStringLiteral("傾き（回転角度）"));
    auto* grid = new QGridLayout(tilt);
    const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                              QStringLiteral("Ｚ軸：")};
    const int ids[3] = {1181, 1183, 1184};
    for (int a = 0; a < 3; ++a)
        addRow(grid, a, axisLabel(names[a], a, 1676 + a), realEdit(ids[a], fields.angles[a], 3));
    finishLayout();
    connect(browseButton, &QPushButton::clicked, this, &NaMakeHFieldFromBitmapDlg::browse);
}

NaMakeHFieldFromBitmapDlg::~NaMakeHFieldFromBitmapDlg() {
    // `fields` is inherited, so it still exists while this body runs.
    rememberedFields().path = fields.path;
}

// Reads the controls first because showFields() rewrites every bound control at the end, which
// would discard numbers typed but not yet read. An unreadable number therefore stops here, before
// the file dialog opens.
bool NaMakeHFieldFromBitmapDlg::browse() {
    if (!readFields()) return false;
    CTalvixApp* app = CTalvixApp::instance();
    QString initial = QString::fromStdWString(fields.path);
    if (initial.isEmpty() && app) {
        initial = QString::fromStdWString(app->workFolder);
        // The slash makes the text name a folder rather than a file in its parent: "C:/work"
        // becomes "C:/work/".
        if (!initial.isEmpty() && !initial.endsWith(QLatin1Char('/'))) initial += QLatin1Char('/');
    }
    Na3DViewFileDialog dialog(true, QString(), initial, imageFilter(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const std::wstring path = dialog.selectedFiles().front().toStdWString();
    // The work folder changes as soon as a file is chosen, even if this dialog is cancelled later.
    if (app) app->SetWorkFolder(getFolderOfPath(path));
    fields.path = path;
    showFields();
    return true;
}

std::wstring NaMakeHFieldFromBitmapDlg::check() {
    return naCheckHFieldImageFields(fields);
}

bool NaMakeHFieldFromBitmapDlg::build(std::wstring& message) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The result is held in a local so that the wait cursor is restored whether or not a figure
    // came back.
    const bool added = naAddHFieldFromImage(document(), fields, material(), message) != nullptr;
    QGuiApplication::restoreOverrideCursor();
    return added;
}
