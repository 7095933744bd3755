/*
 * Holds the defining points of an arrange panel and keeps them in step with the coordinate fields.
 * m_points is in the user coordinate system; picks arrive in world coordinates and are converted
 * on the way in, and readPoints() converts back on the way out. A derived panel fills the top grid
 * and then calls finishLayout(), which creates the fields, fills them and connects the buttons.
 * Picks, typed numbers and computed points all reach the preview through the fields.
 */
#include "tools/transform/NaMoveCPointArrangeDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "tools/transform/NaTransformFields.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveCPointArrangeDlg::NaMoveCPointArrangeDlg(Na3DViewManager* manager,
                                               NaMoveCPointSession* session, const QString& title,
                                               int points, bool collapsed)
    : NaToolDialog(manager, title),
      m_session(session),
      m_points(static_cast<size_t>(points), Na3DPoint(0, 0, 0)),
      m_collapsed(collapsed) {
    m_outer = new QVBoxLayout(this);
    m_top = new QGridLayout;
    m_outer->addLayout(m_top);
}

// `ids` holds one group of three object names per point, in X, Y, Z order. There must be as many
// groups as points, because readPoints() takes three fields for every point. m_points should hold
// its starting values before the call, as the fields are filled from it here.
void NaMoveCPointArrangeDlg::finishLayout(const std::vector<std::vector<int>>& ids) {
    const char* groups[3] = {"第1点", "第2点", "第3点"};
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    m_coordinates = new QWidget(this);
    m_coordinates->setObjectName(QStringLiteral("1065"));
    auto* row = new QHBoxLayout(m_coordinates);
    row->setContentsMargins(0, 0, 0, 0);
    for (size_t g = 0; g < ids.size() && g < 3; ++g) {
        auto* box = new QGroupBox(QString::fromUtf8(groups[g]), m_coordinates);
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 3; ++k) {
            auto* l = new QLabel(QString::fromUtf8(names[k]), box);
            Na3DViewInputEdit* e = makeEdit(box, ids[g][static_cast<size_t>(k)], 3);
            colourAxis(l, e, k);
            grid->addWidget(l, k, 0);
            grid->addWidget(e, k, 1);
            // Appending in this order puts axis k of point g at index 3 * g + k, which the other
            // methods count on: Z of the second point is field 5.
            m_edits.push_back(e);
        }
        row->addWidget(box);
    }
    auto* applyButton = new QPushButton(QStringLiteral("適用"), m_coordinates);
    applyButton->setObjectName(QStringLiteral("1333"));
    // Qt makes push buttons in a dialog auto-default, so Enter in a field could otherwise press
    // this one.
    applyButton->setAutoDefault(false);
    row->addWidget(applyButton, 0, Qt::AlignBottom);
    m_outer->addWidget(m_coordinates);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    auto* cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancelButton->setObjectName(QStringLiteral("2"));
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    for (QPushButton* b : {ok, cancelButton}) b->setAutoDefault(false);
    buttons->addWidget(m_expand);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancelButton);
    m_outer->addLayout(buttons);

    showLowerPart(m_coordinates, m_expand, m_collapsed);
    showFields();
    connect(applyButton, &QPushButton::clicked, this, [this] { showPreview(); });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this, &NaMoveCPointArrangeDlg::toggleCollapsed);
    // arrange() is virtual and called through `this`, so the derived panel's version runs.
    onOk = [this] { arrange(); };
    onCancel = [this] { cancel(); };
}

void NaMoveCPointArrangeDlg::toggleCollapsed() {
    flipLowerPart(m_collapsed, m_coordinates, m_expand);
}

// The point is a copy changed in place; without a manager or document it comes back unchanged.
Na3DPoint NaMoveCPointArrangeDlg::toUser(Na3DPoint p) const {
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(p);
    return p;
}

Na3DPoint NaMoveCPointArrangeDlg::toWorld(Na3DPoint p) const {
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

void NaMoveCPointArrangeDlg::showFields() {
    // The second condition makes this do nothing for points that have no fields yet.
    for (size_t i = 0; i < m_points.size() && 3 * i + 2 < m_edits.size(); ++i) {
        const double c[3] = {m_points[i].x, m_points[i].y, m_points[i].z};
        for (size_t k = 0; k < 3; ++k) setPreciseValue(m_edits[3 * i + k], c[k]);
    }
}

void NaMoveCPointArrangeDlg::setPoints(const std::vector<Na3DPoint>& userSystem) {
    for (size_t i = 0; i < m_points.size() && i < userSystem.size(); ++i)
        m_points[i] = userSystem[i];
    showFields();
}

bool NaMoveCPointArrangeDlg::readPoints(std::vector<Na3DPoint>& world) {
    std::vector<double> v(m_edits.size());
    // All fields are read before anything is stored, so a failure leaves both m_points and `world`
    // as they were.
    if (!naReadNumbers(m_edits.data(), m_edits.size(), v.data())) return false;
    world.clear();
    for (size_t i = 0; i < m_points.size(); ++i) {
        m_points[i] = Na3DPoint(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
        world.push_back(toWorld(m_points[i]));
    }
    return true;
}

void NaMoveCPointArrangeDlg::addPickedPoint(const Na3DPoint& world) {
    m_points[static_cast<size_t>(m_picked)] = toUser(world);
    // Must come before showPreview(), which reads the points back from the fields.
    showFields();
    // For a line, the first pick fills point 0 and makes m_picked 1; the second fills point 1,
    // reaches 2, starts the count over and shows the preview. A further pick then replaces point
    // 0.
    if (++m_picked == pointCount()) {
        m_picked = 0;
        showPreview();
    }
}

void NaMoveCPointArrangeDlg::removePickedPoint() {
    // Steps back the count alone: the old coordinates stay in the fields until the next pick
    // overwrites them.
    if (m_picked > 0) --m_picked;
}

void NaMoveCPointArrangeDlg::clearPreview() {
    if (!m_manager) return;
    m_manager->beginUpdate();
    m_manager->clearMarkers();
    m_manager->endUpdate();
}

void NaMoveCPointArrangeDlg::leave() {
    m_picked = 0;
    if (onLeave) onLeave();
}

// Takes the preview off and leaves, but keeps the points, so they are still in the fields
// afterwards.
void NaMoveCPointArrangeDlg::cancel() {
    clearPreview();
    if (onRedraw) onRedraw();
    leave();
}
