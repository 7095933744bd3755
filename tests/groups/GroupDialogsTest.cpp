// The new-group dialog with its detail dialogs, the add-to-group dialog and the group property
// values: default ranges, degrees and order of ranges, what the dialog remembers, what an OK of
// the properties records, and the pictures of the trees' nodes.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>
#include <cmath>

#include "app/NaCommandIcons.h"
#include "common/NaIconPixels.h"
#include "document/NaCommandComposite.h"
#include "figures/NaAppSession.h"
#include "groups/GroupsDialogSupport.h"
#include "groups/JointTestSupport.h"
#include "groups/NaGroupProperties.h"
#include "groups/ui/NaAddToGroupDlg.h"
#include "groups/ui/NaSelectGroupAddGroupDetailDlg.h"
#include "groups/ui/NaSelectGroupAddGroupDlg.h"

namespace {

// Works the group dialogs through their controls and reads back the settings they return, then
// applies property values to documents and undoes them. Ranges travel as radians in
// NaJointSettings and as degrees in the edit boxes, so the dialog tests check the conversion both
// ways. A dialog opened by openDetails is worked by a handler that has to be set beforehand, and
// message boxes are caught by the Messages hook. The new-group dialog shares its remembered choice
// with later dialogs, so the test that uses it resets that choice before and after.
constexpr float kPi = 3.1415927f;

// Message boxes are read, never shown: a refusal the test did not expect would otherwise wait for
// a click.
struct Messages {
    Messages() {
        // The hook captures this, so the object has to stay where it is while the hook is set, and
        // the destructor puts the former hook back before texts goes.
        old = naSetMessageBoxHook([this](const NaMessageRequest& m) {
            texts.append(m.text);
            return QMessageBox::Ok;
        });
    }
    ~Messages() { naSetMessageBoxHook(old); }
    QStringList texts;
    NaMessageBoxHook old;
};

// OK with the mouse; a dialog that stays open (a refused value) is cancelled so that the test goes
// on and reports it.
void pressOk(QDialog* d) {
    EXPECT_TRUE(NaAppSession::clickButton(d, QStringLiteral("OK")));
    if (d->isVisible()) {
        ADD_FAILURE() << "OK was refused";
        d->reject();
    }
}

// A click on a check box, as a user gives it.
void tick(QWidget* dialog, int id) {
    auto* box = child<QCheckBox>(dialog, id);
    ASSERT_NE(box, nullptr) << id;
    clickOn(box);
}

// A missing field gives NAN, which fails any EXPECT_NEAR, so a wrong id cannot pass as a value.
// Text that is not a number reads as 0.
double shown(QWidget* dialog, int id) {
    auto* e = child<QLineEdit>(dialog, id);
    return e ? e->text().toDouble() : NAN;
}

TEST(GroupDialogs, DefaultRangesByKindAndOccasion) {
    using O = NaRangeOccasion;
    struct Row {
        // The dialogs count kinds from 0, one lower than the joint's own kind: index 1 here is the
        // rotation joint that makeJoint builds as 2, and index 3 is the free rotation, 4 there.
        int kind;
        O occasion;
        float min1, max1, min2, max2;
    };
    const Row rows[] = {
        {0, O::Construction, 0, 1, 0, 0},          {0, O::KindChanged, 0, 10, 0, 0},
        {0, O::DetailsWithoutLimits, 0, 10, 0, 0}, {1, O::KindChanged, -kPi, kPi, 0, 0},
        {2, O::Construction, 1, 10, 0, 0},         {3, O::DetailsWithoutLimits, 0, kPi, -kPi, kPi},
        {4, O::KindChanged, 0, 1, 0, 0},
    };
    for (const Row& r : rows) {
        NaJointSettings s;
        // 7 is none of the expected values, so a field that the call leaves unwritten shows up,
        // even where the row expects 0.
        s.min1 = s.max1 = s.min2 = s.max2 = 7;
        naApplyDefaultRanges(s, r.kind, r.occasion);
        EXPECT_EQ(s.min1, r.min1) << r.kind;
        EXPECT_EQ(s.max1, r.max1) << r.kind;
        EXPECT_EQ(s.min2, r.min2) << r.kind;
        EXPECT_EQ(s.max2, r.max2) << r.kind;
    }
    // A path joint: the details keep its range; a construction drops the bone flag.
    NaJointSettings path;
    path.min1 = 0.25f, path.bone = true;
    naApplyDefaultRanges(path, 4, O::DetailsWithoutLimits);
    EXPECT_EQ(path.min1, 0.25f);
    EXPECT_TRUE(path.bone);
    naApplyDefaultRanges(path, 4, O::Construction);
    EXPECT_FALSE(path.bone);
}

TEST(GroupDialogs, DetailsShowDegreesAndOrderTheirRanges) {
    Messages messages;
    // Rotation: -180 and 180 shown; 90 and -30 typed come back as [-30, 90] degrees in radians.
    NaJointSettings rotation;
    // Limits have to be on for typed ranges to be kept; with them off, an OK brings back the
    // kind's defaults, as the new-group test below shows.
    rotation.useLimits = true;
    naApplyDefaultRanges(rotation, 1, NaRangeOccasion::KindChanged);
    NaSelectGroupAddGroupDetailDlg r(1, rotation, true, L"");
    EXPECT_EQ(r.windowTitle(), QStringLiteral("回転関節の詳細"));
    // The float kPi comes to about 180.000005 degrees, so the shown value is compared with a
    // tolerance and not exactly.
    EXPECT_NEAR(shown(&r, 1793), -180, 1e-4);
    EXPECT_NEAR(shown(&r, 1794), 180, 1e-4);
    typeInto(&r, 1793, QStringLiteral("90"));
    typeInto(&r, 1794, QStringLiteral("-30"));
    r.accept();
    EXPECT_EQ(r.result(), QDialog::Accepted);
    EXPECT_NEAR(r.settings().min1, -30 * 0.0174532925199433, 1e-6);
    EXPECT_NEAR(r.settings().max1, 90 * 0.0174532925199433, 1e-6);

    // Free rotation: a tilt of 120 to 30 is kept as 30 to 120; a tilt over 180 is refused.
    NaJointSettings free;
    free.useLimits = true;
    naApplyDefaultRanges(free, 3, NaRangeOccasion::KindChanged);
    NaSelectGroupAddGroupDetailDlg f(3, free, true, L"");
    // The tilt has its own pair of edit boxes, 1797 and 1798, but is returned in min1 and max1,
    // the same fields that a rotation joint uses for its angle.
    typeInto(&f, 1797, QStringLiteral("120"));
    typeInto(&f, 1798, QStringLiteral("30"));
    f.accept();
    EXPECT_NEAR(f.settings().min1, 30 * 0.0174532925199433, 1e-6);
    EXPECT_NEAR(f.settings().max1, 120 * 0.0174532925199433, 1e-6);
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();

    // A bone flag that may not change: the message, and the check returns.
    NaSelectGroupAddGroupDetailDlg locked(0, NaJointSettings(), false, L"変更できません。");
    locked.show();
    tick(&locked, 1799);
    EXPECT_FALSE(child<QCheckBox>(&locked, 1799)->isChecked());
    // The two dialogs before left the list empty, so comparing the whole list also shows that the
    // message came just once.
    EXPECT_EQ(messages.texts, QStringList{QStringLiteral("変更できません。")});
}

TEST(GroupDialogs, NewGroupDialogRemembersItsChoicesButNotNamesOrRanges) {
    Messages messages;
    // The remembered choice outlives the dialogs, so without this reset the first dialog would
    // start from whatever an earlier test had accepted.
    naRememberedGroupChoice() = NaRememberedGroupChoice();
    {
        NaSelectGroupAddGroupDlg first;
        EXPECT_TRUE(child<QRadioButton>(&first, 1747)->isChecked());
        EXPECT_FALSE(child<QComboBox>(&first, 1778)->isEnabled());
        EXPECT_EQ(child<QComboBox>(&first, 1778)->currentIndex(), 0);
        child<QRadioButton>(&first, 1777)->setChecked(true);
        EXPECT_TRUE(first.isJoint());
        EXPECT_EQ(first.settings().min1, 0);
        EXPECT_EQ(first.settings().max1, 1);
    }

    NaSelectGroupAddGroupDlg dialog;
    dialog.setName(L"elbow");
    child<QRadioButton>(&dialog, 1777)->setChecked(true);
    child<QComboBox>(&dialog, 1778)->setCurrentIndex(1);
    // Details with limits on: a range, the bone flag and weights.
    NaAppSession::onNextDialog([](QDialog* d) {
        tick(d, 1792);
        typeInto(d, 1793, QStringLiteral("-45"));
        typeInto(d, 1794, QStringLiteral("45"));
        tick(d, 1799);
        typeInto(d, 1800, QStringLiteral("0.25"));
        pressOk(d);
    });
    // This returns only when the detail dialog has closed. The handler set above works the dialog
    // meanwhile, so it must be in place before the call.
    dialog.openDetails();
    EXPECT_TRUE(dialog.settings().useLimits);
    EXPECT_NEAR(dialog.settings().max1, kPi / 4, 1e-6);
    // Details again with limits off: the kind's defaults come back whatever was typed.
    NaAppSession::onNextDialog([](QDialog* d) {
        // The dialog opens with the limits on from the last OK, so the same click now turns them
        // off.
        tick(d, 1792);
        typeInto(d, 1794, QStringLiteral("10"));
        pressOk(d);
    });
    dialog.openDetails();
    NaAppSession::onNextDialog([](QDialog* d) {
        EXPECT_NEAR(shown(d, 1793), -180, 1e-4);
        EXPECT_NEAR(shown(d, 1794), 180, 1e-4);
        pressOk(d);
    });
    dialog.openDetails();
    dialog.accept();
    EXPECT_TRUE(messages.texts.isEmpty()) << messages.texts.join(QLatin1Char('|')).toStdString();

    // Accepting the former dialog stored its choice: joint, kind 1, the bone flag and the weight
    // of 0.25 come back. The name "elbow" does not, and the range is the kind's default from -kPi.
    NaSelectGroupAddGroupDlg next;
    EXPECT_TRUE(next.isJoint());
    EXPECT_EQ(next.kindIndex(), 1);
    EXPECT_TRUE(next.name().empty());
    EXPECT_TRUE(next.settings().bone);
    EXPECT_EQ(next.settings().originWeight, 0.25f);
    EXPECT_FALSE(next.settings().useLimits);
    EXPECT_EQ(next.settings().min1, -kPi);
    naRememberedGroupChoice() = NaRememberedGroupChoice();
}

TEST(GroupDialogs, AddToGroupOffersTheRootAndExpandsThePanesGroups) {
    CTalvixDoc doc;
    auto* top = makeJoint(doc, L"top", {0});
    auto* kid = makeJoint(doc, L"kid", {0}, top);
    makeJoint(doc, L"grandchild", {0}, kid);
    // The list holds indices into the document's groups: 1 is kid, whose item is opened, while its
    // parent top stays closed.
    NaAddToGroupDlg dialog(&doc, {1});
    QTreeWidget* tree = dialog.tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem* topItem = root->child(0);
    QTreeWidgetItem* kidItem = topItem->child(0);
    EXPECT_EQ(kidItem->text(0), QStringLiteral("kid"));
    EXPECT_TRUE(kidItem->isExpanded());
    EXPECT_FALSE(topItem->isExpanded());
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("OK")) ok = b;
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    tree->setCurrentItem(topItem);
    EXPECT_EQ(dialog.chosenIndex(), 0);
    tree->setCurrentItem(root);
    EXPECT_TRUE(ok->isEnabled());
    // The root is a valid choice, not a missing one: -1 stands for the top level, while 0 is the
    // document's first group.
    EXPECT_EQ(dialog.chosenIndex(), -1);
}

// Shoulder, elbow and hand bones on the X axis with a skin on the shoulder.
struct SkinnedArm {
    SkinnedArm() {
        shoulder = makeJoint(doc, L"shoulder", {2, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, true});
        elbow = makeJoint(doc, L"elbow", {2, {10, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, shoulder);
        hand = makeJoint(doc, L"hand", {2, {20, 0, 0}, {1, 0, 0}, {0, 0, 1}, true}, elbow);
        skin = new TestFigure({Na3DPoint(5, 0, 0), Na3DPoint(15, 0, 0)});
        doc.m_figures.push_back(skin);
        shoulder->addFigure(skin, true);
    }
    ~SkinnedArm() { releaseMembers(doc); }
    // Compares the 12 numbers of each bone's bind matrix with those of a default-built one,
    // exactly and without a tolerance. The skin must be a member of the shoulder, and an empty set
    // of matrices also gives true.
    bool bindIsIdentity() const {
        for (const auto& e : shoulder->figureData(skin)->m_bindMatrices)
            for (int k = 0; k < 12; ++k)
                if (e.second.m[k] != Na3DViewFigureGroup::BindMatrix().m[k]) return false;
        return true;
    }
    CTalvixDoc doc;
    Na3DViewFigureGroup *shoulder, *elbow, *hand;
    TestFigure* skin;
};

TEST(GroupProperties, OnlyARealWeightChangeRebindsTheChain) {
    SkinnedArm arm;
    NaCommandComposite pose;
    // Bending the elbow makes the bind matrices differ from the identity, so finding the identity
    // later means that the skin was bound anew in the bent pose.
    arm.elbow->setJointValues(&pose, 0.5, 0, false, 0);
    ASSERT_FALSE(arm.bindIsIdentity());

    NaGroupPropValues v = naGroupPropValues(*arm.elbow);
    // The weight change that triggers a new binding lies between the two steps tried: 0.00001
    // leaves the matrices alone, and a further 0.001 on top of it resets them.
    v.joint.originWeight += 0.00001f;
    NaCommandComposite small(L"グループ/関節の属性変更");
    naApplyGroupProperties(arm.doc, *arm.elbow, v, &small);
    EXPECT_FALSE(arm.bindIsIdentity());

    v.joint.originWeight += 0.001f;
    NaCommandComposite large(L"グループ/関節の属性変更");
    naApplyGroupProperties(arm.doc, *arm.elbow, v, &large);
    EXPECT_TRUE(arm.bindIsIdentity());
    EXPECT_EQ(arm.elbow->m_originWeight, v.joint.originWeight);
    // Undo gives the shoulder its former binding back.
    large.undo();
    EXPECT_FALSE(arm.bindIsIdentity());
    // Copied while the elbow is still bent, so a y other than 0 proves the bend. Straightening the
    // elbow brings the point back to (15, 0, 0) only if the undo restored the former matrices.
    const Na3DPoint before = arm.skin->pts()[1];
    arm.elbow->setJointValues(&pose, 0, 0, false, 0);
    EXPECT_NE(before.y, 0);
    EXPECT_TRUE(near3(arm.skin->pts()[1], Na3DPoint(15, 0, 0), 1e-9));
}

TEST(GroupProperties, LockDeselectsOnlyOwnMembersAndFusionIsKeptWithoutMetaballs) {
    CTalvixDoc doc;
    auto* g = makeJoint(doc, L"g", {0});
    auto* kid = makeJoint(doc, L"kid", {0}, g);
    auto* own = new TestFigure();
    auto* kids = new TestFigure();
    doc.m_figures = {own, kids};
    g->addFigure(own, false);
    kid->addFigure(kids, false);
    own->m_selected = kids->m_selected = true;

    NaGroupPropValues v = naGroupPropValues(*g);
    EXPECT_EQ(naGroupKindText(*g), L"グループ");
    v.selectionLock = true;
    v.fusion = 2;
    v.name = L"renamed";
    NaCommandComposite step(L"グループ/関節の属性変更");
    naApplyGroupProperties(doc, *g, v, &step);
    EXPECT_TRUE(g->isSelectionLocked());
    EXPECT_FALSE(own->isSelected());
    // The properties lock this one group, so the child's member stays selected. The tree pane's
    // lockGroups differs: it takes the descendants as well.
    EXPECT_TRUE(kids->isSelected());
    // The document has no metaballs and no polygoniser: the fusion mode is stored all the same.
    EXPECT_EQ(g->metaballFusion(), 2);
    EXPECT_EQ(g->m_name, L"renamed");

    step.undo();
    EXPECT_FALSE(g->isSelectionLocked());
    EXPECT_TRUE(own->isSelected());
    EXPECT_EQ(g->metaballFusion(), 0);
    EXPECT_EQ(g->m_name, L"g");
    releaseMembers(doc);
}

// The state is fixed by a figure on the bone itself or on a bone above it. The shoulder holds the
// skin directly; the hand has none, but the skin hangs on its ancestor, which gives the other
// message.
TEST(GroupProperties, BoneStateIsFixedWhileFiguresHangOnIt) {
    SkinnedArm arm;
    std::wstring message;
    EXPECT_FALSE(naBoneStateMayChange(*arm.shoulder, message));
    EXPECT_EQ(message, L"属している図形がある関節のボーン状態は変更できません。");
    EXPECT_FALSE(naBoneStateMayChange(*arm.hand, message));
    EXPECT_EQ(message, L"先祖のボーンに属している図形があるため、ボーン状態を変更できません。");
    EXPECT_EQ(naGroupKindText(*arm.elbow), L"回転関節");
    EXPECT_EQ(naGroupCountsText(*arm.elbow),
              L"図形の数：0\r\n先祖に属する図形の数：1\r\n子孫の数：1\r\n子孫に属する図形の数：0");
}

}  // namespace

TEST(GroupDialogs, TreeNodesShowTheProgramsDrawings) {
    CTalvixDoc doc;
    makeJoint(doc, L"plain", {0});
    Na3DViewFigureGroup* locked = makeJoint(doc, L"locked", {0});
    locked->setSelectionLock(true);
    makeJoint(doc, L"joint", {2});
    NaAddToGroupDlg dialog(&doc, {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTreeWidget* tree = dialog.tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    // Both sides of each comparison are drawn at this one size, as images of different sizes would
    // never be equal.
    const QSize size = tree->iconSize().isValid() ? tree->iconSize() : QSize(16, 16);
    const auto image = [size](const QIcon& icon) { return icon.pixmap(size).toImage(); };
    const auto node = [&](const char* name) -> QImage {
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->text(0) == QString::fromUtf8(name)) return image(root->child(i)->icon(0));
        ADD_FAILURE() << name;
        return {};
    };
    EXPECT_EQ(node("plain"), image(naNamedIcon("group")));
    EXPECT_EQ(node("joint"), image(naNamedIcon("tree_joint")));
    EXPECT_EQ(image(root->icon(0)), image(naNamedIcon("tree_root")));
    // Two blank pictures would compare equal above, so each drawing must also have some outline of
    // its own.
    for (const QImage& i : {node("plain"), node("joint"), image(root->icon(0)), node("locked")})
        EXPECT_GT(naOutlinePixels(i), 4);
    // A locked group is the group's drawing with the yellow key over its corner.
    const QImage key = node("locked");
    EXPECT_NE(key, node("plain"));
    // Only pixels of exactly this colour count, not blended ones at the key's edge, so the test
    // asks for just a few.
    int yellow = 0;
    for (int y = 0; y < key.height(); ++y)
        for (int x = 0; x < key.width(); ++x)
            yellow += key.pixelColor(x, y) == QColor(255, 215, 0);
    EXPECT_GT(yellow, 3);
}
