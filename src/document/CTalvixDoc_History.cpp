// The undo history of the document.
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "document/NaDocumentViewHooks.h"
#include "document/NaHistoryBar.h"

void CTalvixDoc::updateHistoryControls() {
    // Stricter than CanUndo: under a lock the controls are off, although steps made since the lock
    // can still be undone.
    if (m_historyBar) m_historyBar->enableUndoRedo(m_historyEnabled && !m_historyLocked);
}

// Takes ownership of a command whose effect is already in place; redo is not called here.
// m_historyIndex is the position of the last applied command, -1 when there is none, and whatever
// follows it is the redo tail.
void CTalvixDoc::AddCommand(NaCommandBase* command) {
    if (!command) return;
    // Drop the redo tail.
    const int size = static_cast<int>(m_history.size());
    // With five commands and index 2, commands 3 and 4 are deleted and three remain. The bar
    // counts entries rather than positions, hence the + 1.
    if (m_historyIndex < size - 1) {
        for (int i = m_historyIndex + 1; i < size; ++i) delete m_history[i];
        m_history.resize(m_historyIndex + 1);
        if (m_historyBar) m_historyBar->removeEntriesAfter(m_historyIndex + 1);
    }
    m_history.push_back(command);
    std::wstring name;
    command->getName(name);
    if (m_historyBar) m_historyBar->appendEntry(name);
    ++m_historyIndex;
    m_modified = true;

    if (m_viewHooks && m_viewHooks->toolEnablesHistoryOnCommand()) {
        m_historyEnabled = true;
        updateHistoryControls();
    }

    // With a maximum of 100 the 101st command pushes out the oldest one and the index goes from
    // 100 to 99. A maximum of 0 deletes even the command just added, so callers must not use it
    // after this call.
    if (!m_historyUnlimited && m_history.size() > m_historyMax) {
        const int m = static_cast<int>(m_history.size() - m_historyMax);
        for (int i = 0; i < m; ++i) delete m_history[i];
        m_history.erase(m_history.begin(), m_history.begin() + m);
        m_historyIndex -= m;
        // The barrier counts commands like the index does: it moves with them, so a tool that
        // locked the history can still undo its own steps after a trim.
        m_historyBarrier = std::max(-1, m_historyBarrier - m);
        if (m_historyBar) m_historyBar->removeOldestEntries(m);
    }
}

bool CTalvixDoc::CanUndo() const {
    if (m_historyIndex < 0 || !m_historyEnabled) return false;
    // Locked at index 4, command 5 can be undone but command 4 cannot. A barrier of -1 holds
    // nothing back, since index -1 has already been refused.
    if (m_historyLocked && m_historyBarrier >= m_historyIndex) return false;
    return true;
}

bool CTalvixDoc::CanRedo() const {
    return m_historyIndex + 1 != static_cast<int>(m_history.size()) && m_historyEnabled;
}

void CTalvixDoc::OnUndo() {
    if (!CanUndo()) return;
    if (m_viewHooks) m_viewHooks->beginUpdate();
    DeferImplicitSurfaceUpdate();
    if (m_viewHooks) m_viewHooks->beforeUndo();
    // The index still names the command being undone and drops afterwards. From index 3, command 3
    // is undone, the bar goes to position 3 (three commands applied) and the index becomes 2.
    m_history[m_historyIndex]->undo();
    if (m_historyBar) m_historyBar->selectPosition(m_historyIndex);
    --m_historyIndex;
    FlushImplicitSurfaceUpdate();
    m_sceneChanged = true;
    if (m_viewHooks) {
        m_viewHooks->afterUndo();
        m_viewHooks->endUpdate();
        m_viewHooks->redrawViews(0);
    }
    m_modified = true;
}

void CTalvixDoc::OnRedo() {
    if (m_historyIndex >= static_cast<int>(m_history.size()) - 1 || !m_historyEnabled) return;
    if (m_viewHooks) m_viewHooks->beginUpdate();
    DeferImplicitSurfaceUpdate();
    if (m_viewHooks) m_viewHooks->beforeRedo();
    // Advanced first, because the command to redo is the one after the last applied: from index 2,
    // command 3 runs and the bar goes to 4.
    ++m_historyIndex;
    m_history[m_historyIndex]->redo();
    if (m_historyBar) m_historyBar->selectPosition(m_historyIndex + 1);
    FlushImplicitSurfaceUpdate();
    m_sceneChanged = true;
    if (m_viewHooks) {
        m_viewHooks->afterRedo();
        m_viewHooks->endUpdate();
        m_viewHooks->redrawViews(0);
    }
    m_modified = true;
}

void CTalvixDoc::MoveHistoryTo(int n) {
    if (!m_historyEnabled) return;
    // n is the number of commands that shall be applied, from 0 to the history's size. Locked at
    // index 4, n = 5 goes back exactly to the locked state and is allowed, while n = 4 would pass
    // it.
    if (m_historyLocked && m_historyBarrier >= n) return;
    if (m_historyIndex == n - 1) return;
    if (n < 0 || n > static_cast<int>(m_history.size())) return;
    if (m_viewHooks) {
        m_viewHooks->beginUpdate();
        m_viewHooks->setWaitCursor(true);
    }
    DeferImplicitSurfaceUpdate();
    // From index 1, n = 5 redoes 2, 3 and 4; from index 4, n = 2 undoes 4, 3 and 2. Undo has to
    // run backwards, since a command expects the state it left behind.
    if (m_historyIndex < n - 1) {
        for (int i = m_historyIndex + 1; i <= n - 1; ++i) m_history[i]->redo();
    } else {
        for (int i = m_historyIndex; i >= n; --i) m_history[i]->undo();
    }
    m_historyIndex = n - 1;
    if (m_historyBar) m_historyBar->selectPosition(n);
    FlushImplicitSurfaceUpdate();
    // A jump changes the document like single steps do: without this, closing after a jump
    // would not ask about saving and the shown state would be lost.
    m_modified = true;
    m_sceneChanged = true;
    if (m_viewHooks) {
        m_viewHooks->setWaitCursor(false);
        m_viewHooks->endUpdate();
        m_viewHooks->redrawViews(0);
    }
}

void CTalvixDoc::SetHistoryEnabled(bool enabled) {
    m_historyEnabled = enabled;
    updateHistoryControls();
}

void CTalvixDoc::SetHistoryLock(bool locked) {
    // Taken on locking only. After unlocking the old value stays but is not consulted, as the
    // tests look at m_historyLocked first.
    if (locked) m_historyBarrier = m_historyIndex;
    m_historyLocked = locked;
    updateHistoryControls();
}

// A lower maximum does not shorten the list at once; the trim happens in the next AddCommand.
void CTalvixDoc::SetHistoryLimit(bool unlimited, unsigned maximum) {
    m_historyUnlimited = unlimited;
    m_historyMax = maximum;
}

void CTalvixDoc::GetHistoryLimit(bool& unlimited, unsigned& maximum) const {
    unlimited = m_historyUnlimited;
    maximum = m_historyMax;
}

// Forgets the steps without undoing them, so the document keeps its present state.
void CTalvixDoc::ClearHistory() {
    for (auto* c : m_history) delete c;
    m_history.clear();
    if (m_historyBar) m_historyBar->removeEntriesAfter(0);
    m_historyIndex = -1;
}

void CTalvixDoc::OnClearHistory() {
    if (m_viewHooks) {
        m_viewHooks->endTransientTool();
        if (m_viewHooks->ask(L"編集履歴を削除します。よろしいですか。",
                             NaQuestion::kOkCancelQuestion) != NaAnswer::kOk)
            return;
    }
    ClearHistory();
}
