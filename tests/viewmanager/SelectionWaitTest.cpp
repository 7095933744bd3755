// The selection before a command: the nested loop, its dialogs, the undo steps made during the
// wait, and the ways the wait ends.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "viewmanager/NaSelectionBeforeCommandDlg.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"
#include "viewmanager/NaSelectionOptions.h"
#include "viewmanager/NaToolModes.h"
#include "viewmanager/VmViewFixture.h"

namespace {

// A one-off tool that commits one undo record when it ends, as a finished edit would.
class CommittingTool : public Na3DViewHandler {
public:
    CommittingTool(Na3DViewManager* m, int* undone) : m_manager(m), m_undone(undone) {}
    ~CommittingTool() override { m_manager->document()->AddCommand(new VmMarkCommand(m_undone)); }
    Na3DViewManager* m_manager;
    int* m_undone;
};

class SelectionWaitTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        NaSelectionOptions::figure() = NaSelectionOptions();
        NaSelectionOptions::part() = NaSelectionOptions();
        mesh = addQuad(-30, 0, 0, 5, kFigTriangleMesh);
        line = addQuad(30, 0, 0, 5, kFigPolyline);
        main->setTopView();
        settle();
    }

    NaSelectionBeforeCommandHandler* waitTool() {
        return dynamic_cast<NaSelectionBeforeCommandHandler*>(manager->currentHandler());
    }

    // Runs `during` inside the nested loop once the wait has begun.
    bool waitWith(std::vector<int>& out, const NaSelectionRequest& request,
                  std::function<void()> during) {
        QTimer::singleShot(0, manager, [this, during] {
            ASSERT_TRUE(manager->isWaitingForSelection());
            ASSERT_NE(waitTool(), nullptr);
            during();
        });
        return manager->waitForSelection(out, request);
    }

    static NaSelectionRequest anyRequest(unsigned command = 32814) {
        NaSelectionRequest r;
        r.commandId = command;
        r.acceptWhole = true;
        r.acceptPart = true;
        return r;
    }

    VmQuad *mesh, *line;
    int undone = 0;
};

TEST_F(SelectionWaitTest, SuitableSelectionReturnsAtOnceWithoutHistory) {
    mesh->setSelected(true);
    std::vector<int> out;
    EXPECT_TRUE(manager->waitForSelection(out, anyRequest()));
    EXPECT_EQ(out, std::vector<int>{0});
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    EXPECT_EQ(manager->getMode(), 0);
}

TEST_F(SelectionWaitTest, OkAfterAClickReturnsTheChosenFigures) {
    std::vector<int> out;
    bool okBefore = true, okAfter = false;
    std::wstring title, message, prompt;
    const bool r = waitWith(out, anyRequest(), [&] {
        auto* dlg = waitTool()->figureDialog();
        title = dlg->windowTitle().toStdWString();
        message = dlg->message();
        prompt = manager->lastStatusText();
        okBefore = dlg->okButton->isEnabled();
        click(Qt::LeftButton, at(line->centre()));
        okAfter = dlg->okButton->isEnabled();
        dlg->okButton->click();
    });
    EXPECT_TRUE(r);
    EXPECT_EQ(out, std::vector<int>{1});
    EXPECT_EQ(title, L"選択された図形の削除");
    EXPECT_EQ(message, L"図形を選択して下さい。");
    EXPECT_EQ(
        prompt,
        L"左：図形を選択します。＋Shift：以前の選択が解除されません。 右：選択を解除します。");
    EXPECT_FALSE(okBefore);
    EXPECT_TRUE(okAfter);
    // The selection step of the wait stays in the history; the default tool is current.
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"図形の選択");
    EXPECT_FALSE(manager->isWaitingForSelection());
    EXPECT_EQ(manager->getMode(), NaToolModes::kSelectionBeforeCommand);
    EXPECT_EQ(waitTool(), nullptr);
    EXPECT_TRUE(doc.m_historyEnabled);
    EXPECT_FALSE(doc.m_historyLocked);
    // The caller restores the resumable tool by ending the transient mode 85.
    manager->endTransientTool();
    EXPECT_EQ(manager->getMode(), 0);
}

TEST_F(SelectionWaitTest, CancelRestoresTheDocumentAndTheOldSelection) {
    // Only the polyline is selected, but the command takes meshes only.
    line->setSelected(true);
    NaSelectionRequest r;
    r.commandId = 32795;
    r.wholeTypes = {kFigTriangleMesh};
    r.acceptWhole = true;
    std::vector<int> out{7};
    std::vector<bool> during;
    int positionDuring = -1;
    const bool ok = waitWith(out, r, [&] {
        // The unsuitable selection was cleared as one undo step.
        during = selection();
        positionDuring = doc.GetHistoryPosition();
        click(Qt::LeftButton, at(mesh->centre()));
        waitTool()->figureDialog()->cancelButton->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(during, (std::vector<bool>{false, false}));
    EXPECT_EQ(positionDuring, 1);
    EXPECT_EQ(selection(), (std::vector<bool>{false, true}));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    EXPECT_TRUE(doc.m_historyEnabled);
}

TEST_F(SelectionWaitTest, CancelKeepsWhatThePreviousToolCommitted) {
    manager->registerToolFactory(18, [this](Na3DViewManager& m, const NaToolStartArgs&) {
        return new CommittingTool(&m, &undone);
    });
    ASSERT_TRUE(manager->startTool(18));
    std::vector<int> out;
    EXPECT_FALSE(waitWith(out, anyRequest(), [&] {
        click(Qt::LeftButton, at(mesh->centre()));
        waitTool()->figureDialog()->reject();  // Esc
    }));
    // The add tool's record is still in effect; only the wait's own steps were undone.
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(doc.GetHistoryPosition(), 1);
    EXPECT_EQ(historyName(doc, 1), L"mark");
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
}

TEST_F(SelectionWaitTest, TypeFilterIgnoresUnacceptedFiguresAndKeepsOkDisabled) {
    NaSelectionRequest r;
    r.commandId = 32795;
    r.wholeTypes = {kFigTriangleMesh};
    r.acceptWhole = true;
    std::vector<int> out;
    bool okAfterLine = true;
    std::wstring message;
    const bool ok = waitWith(out, r, [&] {
        auto* dlg = waitTool()->figureDialog();
        message = dlg->message();
        EXPECT_FALSE(dlg->switchButton->isEnabled());  // parts are not wanted
        click(Qt::LeftButton, at(line->centre()));
        okAfterLine = dlg->okButton->isEnabled();
        click(Qt::LeftButton, at(mesh->centre()));
        dlg->okButton->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(out, std::vector<int>{0});
    EXPECT_FALSE(okAfterLine);
    EXPECT_EQ(message, L"次の図形を選択して下さい。\r\n" + figureTypeName(kFigTriangleMesh));
    EXPECT_EQ(doc.GetHistoryPosition(), 1);  // the polyline click registered nothing
}

TEST_F(SelectionWaitTest, CommandArrivingDuringTheWaitCancelsIt) {
    std::vector<int> out;
    EXPECT_FALSE(waitWith(out, anyRequest(), [&] {
        click(Qt::LeftButton, at(mesh->centre()));
        manager->cancelSelectionWait();  // what the main frame does for a menu command
    }));
    EXPECT_EQ(manager->selectionWaitResult(), 1);
    EXPECT_EQ(waitTool(), nullptr);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
}

TEST_F(SelectionWaitTest, SecondRequestDuringAWaitEndsTheFirst) {
    std::vector<int> outer, inner{5};
    bool innerResult = true;
    EXPECT_FALSE(waitWith(outer, anyRequest(), [&] {
        click(Qt::LeftButton, at(mesh->centre()));
        innerResult = manager->waitForSelection(inner, anyRequest());
    }));
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(inner, std::vector<int>{5});  // untouched when refused
    EXPECT_EQ(manager->selectionWaitResult(), 2);
    EXPECT_TRUE(doc.m_historyEnabled);
    EXPECT_FALSE(doc.m_historyLocked);
    // A wait ended this way keeps its selection steps.
    EXPECT_EQ(selection(), (std::vector<bool>{true, false}));
}

TEST_F(SelectionWaitTest, PartOnlyRequestOpensThePartDialogAlone) {
    NaSelectionRequest r;
    r.commandId = 32814;
    r.partTypes = {kFigTriangleMesh, kFigPoint};
    r.acceptWhole = false;
    r.acceptPart = true;
    std::vector<int> out;
    EXPECT_FALSE(waitWith(out, r, [&] {
        auto* t = waitTool();
        EXPECT_TRUE(t->isPartMode());
        EXPECT_TRUE(t->partDialog()->isVisible());
        EXPECT_FALSE(t->figureDialog()->isVisible());
        EXPECT_FALSE(t->partDialog()->switchButton->isEnabled());
        EXPECT_EQ(t->partDialog()->message(),
                  L"次の図形を部分選択して下さい。\r\n" + figureTypeName(kFigTriangleMesh));
        t->partDialog()->cancelButton->click();
    }));
}

TEST_F(SelectionWaitTest, SwitchingModesChangesPromptAndDialog) {
    std::vector<int> out;
    std::wstring partPrompt;
    EXPECT_FALSE(waitWith(out, anyRequest(), [&] {
        auto* t = waitTool();
        t->figureDialog()->switchButton->click();
        EXPECT_TRUE(t->isPartMode());
        partPrompt = manager->lastStatusText();
        t->partDialog()->switchButton->click();
        EXPECT_FALSE(t->isPartMode());
        t->figureDialog()->cancelButton->click();
    }));
    EXPECT_EQ(partPrompt,
              L"左：図形の部分を選択します。＋Shift：以前の選択が解除されません。 "
              L"右：部分選択を解除します。");
}

TEST_F(SelectionWaitTest, QuitDuringTheWaitTearsItDown) {
    std::vector<int> out;
    EXPECT_FALSE(waitWith(out, anyRequest(), [&] { QCoreApplication::exit(0); }));
    EXPECT_FALSE(manager->isWaitingForSelection());
    EXPECT_EQ(waitTool(), nullptr);
    EXPECT_TRUE(doc.m_historyEnabled);
    EXPECT_FALSE(doc.m_historyLocked);
    // The quit stays pending for the application loop: a new wait does not start.
    EXPECT_FALSE(manager->waitForSelection(out, anyRequest()));
    EXPECT_FALSE(manager->isWaitingForSelection());
    EXPECT_EQ(waitTool(), nullptr);
    // Let the application loop take the quit, so that the following tests can run loops.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST(SelectionCaptionTest, MenuTextIsCutBeforeAcceleratorOrEllipsis) {
    EXPECT_EQ(Na3DViewManager::selectionCaption(32814), L"選択された図形の削除");
    EXPECT_EQ(Na3DViewManager::selectionCaption(33132), L"選択された図形の書き出し");
}

}  // namespace

namespace {

// The whole road of a document command that needs a selection: "選択された図形の削除" with
// nothing selected waits, the user clicks a figure and confirms, the command deletes it.
TEST_F(SelectionWaitTest, DeleteCommandWaitsThenDeletesTheChosenFigure) {
    ASSERT_TRUE(manager->startTool(4));  // a resumable tool that comes back afterwards
    QTimer::singleShot(0, manager, [this] {
        click(Qt::LeftButton, at(line->centre()));
        waitTool()->figureDialog()->okButton->click();
    });
    doc.OnDeleteSelectedFigures();
    ASSERT_EQ(doc.m_figures.size(), 1u);
    EXPECT_EQ(doc.m_figures[0], mesh);
    EXPECT_EQ(historyName(doc, doc.GetHistoryPosition()), L"図形の削除");
    EXPECT_EQ(manager->getMode(), 4);
    // Undo brings the figure back.
    doc.OnUndo();
    EXPECT_EQ(doc.m_figures.size(), 2u);
}

TEST_F(SelectionWaitTest, CancelledDeleteLeavesTheDocumentUnchanged) {
    mesh->setSelected(false);
    QTimer::singleShot(0, manager, [this] {
        click(Qt::LeftButton, at(line->centre()));
        waitTool()->figureDialog()->cancelButton->click();
    });
    doc.OnDeleteSelectedFigures();
    EXPECT_EQ(doc.m_figures.size(), 2u);
    EXPECT_EQ(doc.GetHistoryPosition(), 0);
    EXPECT_EQ(selection(), (std::vector<bool>{false, false}));
}

}  // namespace
