/*
 * Makes a random fractal landscape and adds it as a triangle mesh or a height field. The
 * constructor starts from the remembered fields, lets a visible 3D cursor replace place and sizes,
 * and then binds the controls. On OK, build takes a seed, computes the height grid once and hands
 * it to whichever output was chosen.
 */
#include "tools/add/ui/NaAddFractalMountainDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <ctime>
#include <new>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"

NaFractalMountainFields& NaAddFractalMountainDlg::rememberedFields() {
    static NaFractalMountainFields fields;
    return fields;
}

// Returned by reference so that a caller can replace the function and get a repeatable mountain.
// The default counts in seconds, so two calls within one second give the same seed.
std::function<uint32_t()>& NaAddFractalMountainDlg::seedSource() {
    static std::function<uint32_t()> source = [] {
        return static_cast<uint32_t>(std::time(nullptr));
    };
    return source;
}

NaAddFractalMountainDlg::NaAddFractalMountainDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("フラクタル山の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.sizeX = float(c.sizes[0]);
        fields.sizeY = float(c.sizes[1]);
        fields.heightScale = float(c.sizes[2]);
        // The bottom follows the cursor's height: 50 gives 20.
        fields.bottom = fields.heightScale * 0.4f;
    }
    positionGroup(QStringLiteral("中心"), fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sizeX, fields.sizeY,
             fields.heightScale, 3, 1673);
    rotationGroup(fields.place, 1676);
    auto* divisions = new QGridLayout(addGroup(QStringLiteral("分割数")));
    addRow(divisions, 0, QStringLiteral("横："), intEdit(1338, fields.nx, 1));
    addRow(divisions, 1, QStringLiteral("縦："), intEdit(1339, fields.ny, 1));
    auto* rest = new QGridLayout(addGroup(QString()));
    addRow(rest, 0, QStringLiteral("底の高さ："), realEdit(1340, fields.bottom, 0));
    rest->addWidget(checkBox(1743, QStringLiteral("三角形メッシュで作成"), fields.mesh), 1, 0, 1,
                    2);
    finishLayout();
}

std::wstring NaAddFractalMountainDlg::check() {
    return naCheckFractalMountain(fields);
}

bool NaAddFractalMountainDlg::build(std::wstring& message) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the mouse cursor back on each way out, including an exception the
    // handler below does not catch.
    struct RestoreCursor {
        ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    const NaFractalMountainFields f = fields;
    NaFractalGrid grid;
    // Large division counts can exhaust memory here. The message is then set and false returned
    // before any figure is added, so the dialog stays open.
    try {
        NaRandom15 random(seedSource()());
        grid = naFractalMountainGrid(f, random);
    } catch (const std::bad_alloc&) {
        message = naOutOfMemoryMessage();
        return false;
    }
    if (f.mesh)
        return addMesh(
            {L"フラクタル山の追加", NaMeshNormals::Flat, 90},
            [&](const NaPlacement& p, NaTriangleSink& s) { naGenerateFractalMesh(f, grid, p, s); },
            f.place, message);
    return naAddFractalHeightField(document(), material(), f, grid, L"フラクタル山の追加",
                                   message) != nullptr;
}
