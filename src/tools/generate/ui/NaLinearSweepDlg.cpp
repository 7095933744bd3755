/*
 * Edits the length vector, divisions, rotation, scale and end faces of a straight extrusion. The
 * dialog works on m_values, a copy of the remembered values, with the vector and start point held
 * in UCS coordinates; the world getters and setters convert through the document. Picked points,
 * the cursor and the edits all meet in m_values: readFields parses the widgets into it and
 * writeFields shows it. Accept validates, stores most values for the next dialog and calls
 * `build`.
 */
#include "tools/generate/ui/NaLinearSweepDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/CTalvixApp.h"
#include "app/NaColorButton.h"
#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "tools/generate/ui/NaSweepDlgEdits.h"
#include "document/CTalvixDoc.h"
#include "tools/generate/NaExtrusionBuilders.h"
#include "tools/generate/NaRevolutionValues.h"

NaLinearSweepValues& NaLinearSweepValues::remembered() {
    static NaLinearSweepValues values;
    return values;
}

NaLinearSweepDlg::NaLinearSweepDlg(CTalvixDoc* document, bool disableFaces,
                                   const Na3DPoint& startPointUcs)
    : NaGenerateToolDlg(QStringLiteral("直線押し出し")),
      m_document(document),
      m_values(NaLinearSweepValues::remembered()),
      m_start(startPointUcs) {
    // Divisions start at 1 in each dialog; accept does not store them either.
    m_values.divisions = 1;
    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    auto* upper = new QGridLayout;
    upper->addWidget(new QLabel(QStringLiteral("分割数："), this), 0, 0);
    divisionsEdit = new Na3DViewInputEdit(this);
    divisionsEdit->setValueKind(NaInputEditLogic::UnsignedInt);
    divisionsEdit->setIntRange(1, true, 0, false);
    divisionsEdit->setFixedWidth(64);
    upper->addWidget(divisionsEdit, 0, 1);
    expandButton = new NaDlgExpandButton(this);
    upper->addWidget(expandButton, 1, 0);
    dragCheck = new QCheckBox(QStringLiteral("ドラッグ"), this);
    upper->addWidget(dragCheck, 1, 1);
    makeOkCancel();
    upper->addWidget(okButton, 0, 2);
    upper->addWidget(cancelButton, 1, 2);
    top->addLayout(upper);

    m_lower = new QWidget(this);
    auto* lower = new QGridLayout(m_lower);
    lower->setContentsMargins(0, 0, 0, 0);
    QGroupBox* box = naSweepXyzGroup(QStringLiteral("押し出す長さ"), vectorEdits, m_lower);
    // The cast relies on naSweepXyzGroup giving the box a grid layout; the button goes in row 3,
    // below the three component rows.
    auto* grid = static_cast<QGridLayout*>(box->layout());
    cursorButton = new QPushButton(QStringLiteral("三次元カーソル"), box);
    grid->addWidget(cursorButton, 3, 0, 1, 2);
    lower->addWidget(box, 0, 0, 5, 1);
    topCheck = new QCheckBox(QStringLiteral("上面"), m_lower);
    bottomCheck = new QCheckBox(QStringLiteral("下面"), m_lower);
    lower->addWidget(topCheck, 0, 1);
    lower->addWidget(bottomCheck, 1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("回転角度："), m_lower));
    rotationEdit = naSweepCoordEdit(m_lower);
    right->addWidget(rotationEdit);
    right->addWidget(new QLabel(QStringLiteral("拡大率："), m_lower));
    scaleEdit = naSweepCoordEdit(m_lower);
    right->addWidget(scaleEdit);
    lower->addLayout(right, 2, 1, 3, 1);
    top->addWidget(m_lower);

    // Disabling does not uncheck the boxes: readFields still takes their checked state.
    topCheck->setEnabled(!disableFaces);
    bottomCheck->setEnabled(!disableFaces);
    connect(expandButton, &QToolButton::clicked, this, [this] { setCompact(!m_values.compact); });
    connect(dragCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_values.dragMode = on;
        if (modeChanged) modeChanged();
    });
    // Edits typed so far are taken into m_values before the callback runs. If one of them does not
    // parse, m_values keeps its earlier contents as a whole.
    connect(cursorButton, &QPushButton::clicked, this, [this] {
        std::wstring ignored;
        readFields(m_values, ignored);
        if (axisFromCursor) axisFromCursor();
    });
    writeFields();
    setCompact(m_values.compact);
}

// The drag mode and the folded state survive Cancel too, while the numbers and the faces are
// remembered only by accept.
NaLinearSweepDlg::~NaLinearSweepDlg() {
    NaLinearSweepValues::remembered().dragMode = m_values.dragMode;
    NaLinearSweepValues::remembered().compact = m_values.compact;
}

void NaLinearSweepDlg::setCompact(bool compact) {
    m_values.compact = compact;
    showLowerPart(m_lower, expandButton, compact);
}

// Starts from a copy of `out`, so members without a widget here, such as `compact`, pass through
// unchanged. The copy is written back only when everything parsed; on false `out` is as it was.
bool NaLinearSweepDlg::readFields(NaLinearSweepValues& out, std::wstring& message) const {
    NaLinearSweepValues v = out;
    if (!naParseIntField(divisionsEdit->text().toStdWString(), 1, v.divisions, message))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!naParseRealField(vectorEdits[i]->text().toStdWString(), v.vector[i], message))
            return false;
    if (!naParseRealField(rotationEdit->text().toStdWString(), v.rotation, message) ||
        !naParseRealField(scaleEdit->text().toStdWString(), v.scale, message))
        return false;
    v.topFace = topCheck->isChecked();
    v.bottomFace = bottomCheck->isChecked();
    v.dragMode = dragCheck->isChecked();
    out = v;
    return true;
}

void NaLinearSweepDlg::writeFields() {
    divisionsEdit->setText(QString::number(m_values.divisions));
    for (int i = 0; i < 3; ++i) vectorEdits[i]->setText(naSweepNumber(m_values.vector[i]));
    rotationEdit->setText(naSweepNumber(m_values.rotation));
    scaleEdit->setText(naSweepNumber(m_values.scale));
    topCheck->setChecked(m_values.topFace);
    bottomCheck->setChecked(m_values.bottomFace);
    // Without the blocker, a changed drag box would fire toggled and call `modeChanged` although
    // the user switched nothing.
    const QSignalBlocker block(dragCheck);
    dragCheck->setChecked(m_values.dragMode);
}

// Picks work in pairs: the first sets the start, the second sets the vector to its difference from
// the start and returns true. In UCS coordinates, a start of (1, 2, 0) and a second pick of (4, 2,
// 5) give the vector (3, 0, 5). The edits are read first because writeFields below rewrites them
// all, and valid typed values would otherwise be lost.
bool NaLinearSweepDlg::addPickedPoint(const Na3DPoint& world) {
    Na3DPoint p = world;
    if (m_document) m_document->PointWorldToUCS(p);
    std::wstring ignored;
    readFields(m_values, ignored);
    bool completed = false;
    if (m_startSet) {
        m_values.vector[0] = static_cast<float>(p.x - m_start.x);
        m_values.vector[1] = static_cast<float>(p.y - m_start.y);
        m_values.vector[2] = static_cast<float>(p.z - m_start.z);
        // The next pick begins a new pair; m_start itself stays, so the start and end getters keep
        // describing this one.
        m_startSet = false;
        completed = true;
    } else {
        m_start = p;
        m_startSet = true;
    }
    writeFields();
    return completed;
}

// With no document the UCS coordinates are returned unchanged, as in the other conversions here.
Na3DPoint NaLinearSweepDlg::getStartPointWorld() const {
    Na3DPoint p = m_start;
    if (m_document) m_document->PointUCSToWorld(p);
    return p;
}

// Start and vector are added in UCS coordinates and only the sum is converted. The vector comes
// from m_values, so text typed since the last readFields has no effect.
Na3DPoint NaLinearSweepDlg::getEndPointWorld() const {
    Na3DPoint p(m_start.x + m_values.vector[0], m_start.y + m_values.vector[1],
                m_start.z + m_values.vector[2]);
    if (m_document) m_document->PointUCSToWorld(p);
    return p;
}

// A direction has no position, so it takes the vector conversion; the point conversion would bring
// in the UCS origin.
Na3DPoint NaLinearSweepDlg::getVectorWorld() const {
    Na3DPoint v(m_values.vector[0], m_values.vector[1], m_values.vector[2]);
    if (m_document) m_document->VectorUCSToWorld(v);
    return v;
}

void NaLinearSweepDlg::setVectorFromWorld(const Na3DPoint& world) {
    Na3DPoint v = world;
    if (m_document) m_document->VectorWorldToUCS(v);
    for (int i = 0; i < 3; ++i)
        m_values.vector[i] = static_cast<float>(i == 0 ? v.x : i == 1 ? v.y : v.z);
    // Drops a half-finished pair of picks, so the next picked point counts as a start and not as
    // an end.
    m_startSet = false;
    writeFields();
}

// Shows the message and returns with the dialog open when a field does not parse or the vector is
// rejected. In the second case m_values already holds the new input, but the remembered values are
// untouched.
void NaLinearSweepDlg::accept() {
    std::wstring message;
    if (!readFields(m_values, message)) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    message = NaExtrusionFrame::vectorMessage(
        Na3DPoint(m_values.vector[0], m_values.vector[1], m_values.vector[2]));
    if (!message.empty()) {
        naMessage(QString::fromStdWString(message), QMessageBox::Warning, this);
        return;
    }
    // Stored before `build` is called, so the values are remembered whatever the callback does.
    // The drag mode is left to the destructor.
    NaLinearSweepValues& kept = NaLinearSweepValues::remembered();
    kept.scale = m_values.scale;
    for (int i = 0; i < 3; ++i) kept.vector[i] = m_values.vector[i];
    kept.rotation = m_values.rotation;
    kept.topFace = m_values.topFace;
    kept.bottomFace = m_values.bottomFace;
    kept.compact = m_values.compact;
    if (build) build();
}
