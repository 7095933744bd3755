/*
 * Places a text figure and keeps it tied to the fields until the user goes on to the next one.
 * isNewText decides what a click does: when true, placeText() goes to addNewText(), which appends
 * a figure and its undo command; when false, updateLastText() rewrites the document's last figure.
 * Field changes take the second path through fieldLeft(), colourChanged() and chooseFont(). The
 * constructor locks the history and releaseHistory() unlocks it, while syncWithHistory() corrects
 * isNewText from the figure count.
 */
#include "tools/add/ui/NaAddTextInteractiveDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/basic/ui/NaTextFigurePropertyDlg.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/NaTextPlacement.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddTextInteractiveDlg::Remembered& NaAddTextInteractiveDlg::remembered() {
    // Shared by the dialogs of all documents until the program ends; storeRemembered() fills it
    // and the constructor reads it.
    static Remembered r;
    return r;
}

NaAddTextInteractiveDlg::NaAddTextInteractiveDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddToolDialog(document, manager, QStringLiteral("文字列の追加"), ColourRow::Material,
                      remembered().collapsed),
      text(remembered().text),
      font(naDefaultTextFont()),
      figureCountAtStart(static_cast<int>(document.m_figures.size())) {
    document.SetHistoryLock(true);
    m_locked = true;
    // A visible cursor gives the start values, and they must be set before the fields are built
    // and shown below.
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        Na3DTMatrix r;
        setRotateXYZMatrix(r, c.angles[0] * kNaDegToRad, c.angles[1] * kNaDegToRad,
                           c.angles[2] * kNaDegToRad);
        Na3DPoint x(1, 0, 0), y(0, 1, 0);
        r.transformPoint(x, x);
        r.transformPoint(y, y);
        // Steps from the cursor's centre back by half its size along its own rotated axes, to the
        // corner where the text starts. Unrotated, centre (10, 5, 0) with sizes 8 and 4 gives
        // origin (6, 3, 0) and, below, text height 4.
        const Na3DPoint o = Na3DPoint(c.centre[0], c.centre[1], c.centre[2]) -
                            x * (c.sizes[0] / 2) - y * (c.sizes[1] / 2);
        origin[0] = float(o.x), origin[1] = float(o.y), origin[2] = float(o.z);
        for (int k = 0; k < 3; ++k) rotation[k] = float(c.angles[k]);
        textHeight = float(c.sizes[1]);
    }
    m_addNext = addButton(1033, QStringLiteral("追加して次へ"));
    auto* close = addButton(2, QStringLiteral("閉じる"));
    upper()->addWidget(m_addNext);
    upper()->addWidget(close);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(new QLabel(QStringLiteral("文字列："), this));
    QLineEdit* textField = textEdit(1307, text);
    textRow->addWidget(textField);
    auto* fontButton = addButton(1308, QStringLiteral("フォント..."));
    textRow->addWidget(fontButton);
    outer()->addLayout(textRow);
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("文字列の高さ："), realEdit(1121, textHeight, 3));
    addRow(grid, 1, QStringLiteral("横："),
           comboBox(2151, {QStringLiteral("左"), QStringLiteral("中心"), QStringLiteral("右")},
                    horizontalAlign));
    addRow(grid, 2, QStringLiteral("縦："),
           comboBox(2150, {QStringLiteral("下"), QStringLiteral("中心"), QStringLiteral("上")},
                    verticalAlign));
    body()->addLayout(grid);
    xyzGroup(QStringLiteral("原点"), 1740, 1741, 1742, origin[0], origin[1], origin[2], 3, 1670);
    QGroupBox* tilt = addGroup(QStringLiteral("傾き（回転角度）"));
    auto* tiltGrid = new QGridLayout(tilt);
    const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                              QStringLiteral("Ｚ軸：")};
    const int ids[3] = {1181, 1183, 1184};
    for (int a = 0; a < 3; ++a)
        addRow(tiltGrid, a, axisLabel(names[a], a, 1673 + a), realEdit(ids[a], rotation[a], 3));
    body()->addWidget(
        checkBox(2155, QStringLiteral("傾きを\n法線方向に\n合わせる"), alignToNormal));
    // These fields write to the placed text when they lose the focus, not at every key. The combo
    // boxes do so on a choice instead.
    for (int id : {1307, 1121, 1740, 1741, 1742, 1181, 1183, 1184})
        control(id)->installEventFilter(this);
    // The text is also read while typing, because the button depends on whether it is empty; the
    // figure follows only when the field is left.
    connect(textField, &QLineEdit::textEdited, this, [this] {
        readFields(true);
        enableAddNext();
    });
    for (int id : {2151, 2150})
        connect(static_cast<QComboBox*>(control(id)), &QComboBox::activated, this,
                &NaAddTextInteractiveDlg::fieldLeft);
    // The placed text isn't rewritten here, as alignToNormal is used only by the next click in
    // placeText().
    connect(static_cast<QCheckBox*>(control(2155)), &QCheckBox::clicked, this,
            [this] { readFields(true); });
    connect(m_addNext, &QPushButton::clicked, this, &NaAddTextInteractiveDlg::addNext);
    connect(close, &QPushButton::clicked, this, &NaAddTextInteractiveDlg::accept);
    connect(fontButton, &QPushButton::clicked, this, &NaAddTextInteractiveDlg::chooseFont);
    finishToolLayout();
    enableAddNext();
}

void NaAddTextInteractiveDlg::enableAddNext() {
    m_addNext->setEnabled(!text.empty());
}

bool NaAddTextInteractiveDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) fieldLeft();
    return NaAddToolDialog::eventFilter(watched, event);
}

// Without a placed text the values are only stored in the members, for the text that comes next.
// Input that can't be read leaves the figure as it is.
void NaAddTextInteractiveDlg::fieldLeft() {
    if (!readFields(true)) return;
    if (!isNewText) updateLastText();
}

void NaAddTextInteractiveDlg::colourChanged() {
    if (!isNewText) updateLastText();
}

// Reads the fields first, so that the text, height and alignment are current, then overwrites the
// origin and perhaps the rotation with what the click gives. If the reading fails, the click does
// nothing.
void NaAddTextInteractiveDlg::placeText(const Na3DPoint& point, const Na3DPoint& normal,
                                        Na3DView* view) {
    if (!readFields()) return;
    Na3DPoint o = point;
    document().PointWorldToUCS(o);
    origin[0] = float(o.x), origin[1] = float(o.y), origin[2] = float(o.z);
    if (alignToNormal) {
        double ax = 0, ay = 0, az = 0;
        // The normal gives only the X and Z angles, in radians; Y starts at 0 but can change in
        // the conversion to the user system. The fields hold degrees.
        naTextAnglesToNormal(normal, ax, az);
        document().AnglesWorldToUCS(ax, ay, az);
        rotation[0] = float(ax * kNaRadToDeg);
        rotation[1] = float(ay * kNaRadToDeg);
        rotation[2] = float(az * kNaRadToDeg);
    } else if (view) {
        // The view's kind and the present angles decide the rotation. With no view and no
        // alignment to the normal, the angles in the fields stay.
        const double current[3] = {rotation[0], rotation[1], rotation[2]};
        double r[3];
        naTextRotationForView(view->viewKind, current, r);
        for (int k = 0; k < 3; ++k) rotation[k] = float(r[k]);
    }
    showFields();
    if (isNewText)
        addNewText();
    else
        updateLastText();
}

// An empty text adds nothing and leaves isNewText true, so the next click tries again.
void NaAddTextInteractiveDlg::addNewText() {
    if (text.empty()) return;
    // Must come before AddCommand() below, because the history may still be switched off for the
    // tool.
    if (isNewText) document().SetHistoryEnabled(true);
    isNewText = false;
    auto* figure = new Na3DViewTextFigure;
    figure->setMaterial(material());
    figure->setGeometry(new NaTextFigure);
    CTalvixDoc& doc = document();
    doc.m_figures.push_back(figure);
    auto* command = new NaAddCommand(&doc);
    // The command refers to the figure by its index, so the figure has to be in the list first:
    // with 5 figures before, the new one has index 5.
    command->addFigure(static_cast<int>(doc.m_figures.size()) - 1);
    doc.AddCommand(command);
    // The figure is still blank here; this call gives it the text, the font and the placement.
    updateLastText();
}

void NaAddTextInteractiveDlg::updateLastText() {
    CTalvixDoc& doc = document();
    // The edited text is found by its place at the end of the list, not by a kept pointer, which
    // could go stale through Undo. An empty list or a last figure of another kind ends the call.
    auto* figure =
        doc.m_figures.empty() ? nullptr : dynamic_cast<Na3DViewTextFigure*>(doc.m_figures.back());
    if (!figure) return;
    figure->setMaterial(material());
    NaTextFigure& t = figure->text();
    t.text = text;
    t.updateSize();
    t.font = font;
    t.updateSize();
    Na3DPoint p(origin[0], origin[1], origin[2]);
    // The figure needs world coordinates and radians; the fields hold user coordinates and
    // degrees.
    doc.PointUCSToWorld(p);
    t.setPosition(p);
    double ax = rotation[0] * kNaDegToRad, ay = rotation[1] * kNaDegToRad,
           az = rotation[2] * kNaDegToRad;
    doc.AnglesUCSToWorld(ax, ay, az);
    t.setRotation(ax, ay, az);
    t.setHeight(textHeight);
    t.horizontalAlignment = static_cast<signed char>(horizontalAlign);
    t.verticalAlignment = static_cast<signed char>(verticalAlign);
    t.updateMatrix();
    // The image is made after the text, font, size and alignment are set, so that it can't show an
    // earlier state.
    figure->makeTextImage();
    doc.m_sceneChanged = true;
    doc.m_textureListChanged = true;
    doc.m_modified = true;
    if (manager()) manager()->redrawViews(0);
}

// With no text placed yet, this adds one from the fields and keeps it open for editing. With one
// open, it writes the fields into it a last time and lets the next click start another.
void NaAddTextInteractiveDlg::addNext() {
    if (!readFields()) return;
    if (isNewText) {
        addNewText();
    } else {
        updateLastText();
        isNewText = true;
    }
}

void NaAddTextInteractiveDlg::chooseFont() {
    // The fields are read first, so that a text updated after the choice also gets their latest
    // values.
    if (!readFields()) return;
    auto& chooser = NaTextFigurePropertyDlg::fontChooser();
    // Without an installed chooser, or when it returns false, the text isn't updated.
    if (!chooser || !chooser(font, this)) return;
    if (!isNewText) updateLastText();
}

void NaAddTextInteractiveDlg::syncWithHistory() {
    // Compares counts only: with 5 figures at the start and 2 texts added, one Undo leaves 6, so
    // clicks edit the remaining text; a second leaves 5, and the next click adds a new one.
    isNewText = static_cast<int>(document().m_figures.size()) == figureCountAtStart;
    update();
}

void NaAddTextInteractiveDlg::storeRemembered() {
    remembered() = {text, isCollapsed()};
}

void NaAddTextInteractiveDlg::releaseHistory() {
    // Makes a repeated call do nothing, so the lock is given back once.
    if (!m_locked) return;
    m_locked = false;
    document().SetHistoryLock(false);
}
