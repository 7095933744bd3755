/*
 * Carries a command from picking figures to a filed undo step, working on the document's figure
 * list and, when there are view hooks, on the views. Figures are addressed by their index in that
 * list, and new ones go on at its end, so indices gathered earlier stay right while figures are
 * appended. Flags remember whether the views are locked, the wait cursor is shown and a step was
 * recorded. They let the closing calls be repeated harmlessly, and let the destructor finish what
 * an early return left open.
 */
#include "commands/NaCommandFrame.h"

#include <QMessageBox>
#include <QString>
#include <algorithm>

#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaDocumentViewHooks.h"

std::vector<int> allFigureTypesExcept(const std::vector<int>& excluded) {
    std::vector<int> types;
    // Excluding 0 and 2, for example, gives 1, 3, 4 and so on; an excluded number outside the
    // range has no effect.
    for (int t = 0; t < NaFigureTypeCount; ++t)
        if (std::find(excluded.begin(), excluded.end(), t) == excluded.end()) types.push_back(t);
    return types;
}

NaCommandFrame::NaCommandFrame(CTalvixDoc& document, unsigned commandId)
    : m_document(document), m_views(document.getViewHooks()), m_commandId(commandId) {}

NaCommandFrame::~NaCommandFrame() {
    // The views redraw here only if a step was recorded. The cursor is reset separately because it
    // can be shown without a bracket.
    if (m_updating) endUpdate(m_recorded);
    setWaitCursor(false);
}

Na3DViewFigureBase* NaCommandFrame::figure(int index) const {
    return m_document.m_figures[static_cast<size_t>(index)];
}

int NaCommandFrame::figureCount() const {
    return static_cast<int>(m_document.m_figures.size());
}

bool NaCommandFrame::select(const NaCommandSelection& request, std::vector<int>& indices) {
    indices.clear();
    if (m_views) {
        NaSelectionRequest r;
        r.commandId = m_commandId;
        r.wholeTypes = request.types;
        r.partTypes = request.types;
        r.flag3 = request.anyType;
        r.acceptWhole = request.whole;
        r.acceptPart = request.part;
        // A cancelled wait may have filled part of the list, so it is emptied before returning.
        if (!m_views->waitForSelection(indices, r)) {
            indices.clear();
            return false;
        }
        m_views->endTransientTool();
    } else {
        // Without views the selection stands as it is: the same rule as the wait's collection.
        auto accepted = [&request](int type) {
            return request.anyType || std::find(request.types.begin(), request.types.end(), type) !=
                                          request.types.end();
        };
        for (int i = 0; i < figureCount(); ++i) {
            Na3DViewFigureBase* f = figure(i);
            if (!f->isShown() || !accepted(f->getType())) continue;
            // One test for both kinds of selection, so a figure that has both is still added once.
            if ((request.whole && f->isSelected()) || (request.part && f->hasPartSelection()))
                indices.push_back(i);
        }
    }
    // The handler works on list indices; keep the valid ones, in list order, each once.
    std::sort(indices.begin(), indices.end());
    // unique drops only neighbouring duplicates, so the sort has to come first: 4, 2, 4 becomes 2,
    // 4, 4 and then 2, 4.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::remove_if(indices.begin(), indices.end(),
                                 [this](int i) { return i < 0 || i >= figureCount(); }),
                  indices.end());
    return !indices.empty();
}

// A null figure, or one without a group, counts as not bound.
bool NaCommandFrame::isBoneBound(Na3DViewFigureBase* figure) {
    Na3DViewFigureGroup* g = figure ? figure->getGroup() : nullptr;
    return g && g->isBone();
}

bool NaCommandFrame::selectParts(const std::vector<int>& types, std::vector<int>& indices) {
    NaCommandSelection request;
    request.types = types;
    request.whole = false;
    request.part = true;
    return select(request, indices);
}

bool NaCommandFrame::dropBoneBound(std::vector<int>& indices, const wchar_t* text) {
    // The indices are used unchecked, so they must be valid, as those from select are.
    indices.erase(std::remove_if(indices.begin(), indices.end(),
                                 [this](int i) { return isBoneBound(figure(i)); }),
                  indices.end());
    if (!indices.empty()) return true;
    message(text);
    return false;
}

void NaCommandFrame::beginUpdate(bool waitCursor) {
    // The views are locked once however often this is called; a later call can still turn the wait
    // cursor on.
    if (!m_updating && m_views) m_views->beginUpdate();
    m_updating = true;
    if (waitCursor) setWaitCursor(true);
}

void NaCommandFrame::setWaitCursor(bool on) {
    // The views hear only of changes, so repeated calls with the same value do not pile up.
    if (on == m_waitCursor) return;
    m_waitCursor = on;
    if (m_views) m_views->setWaitCursor(on);
}

void NaCommandFrame::joinGroup(Na3DViewFigureGroup* group, Na3DViewFigureBase* figure) {
    if (!group || !figure) return;
    group->addFigure(figure, new Na3DViewFigureGroup::OneFigData);
    if (group->isBone()) group->rebuildBoneData(figure);
}

void NaCommandFrame::append(NaAddCommand* add, Na3DViewFigureBase* figure,
                            Na3DViewFigureGroup* group) {
    // The figure goes into the list first, because its index is then the count less one: the
    // eighth figure is recorded as 7.
    m_document.m_figures.push_back(figure);
    joinGroup(group, figure);
    add->addFigure(figureCount() - 1);
}

NaCommandComposite* NaCommandFrame::erase(const std::vector<int>& indices) {
    return m_document.EraseFigures(indices);
}

void NaCommandFrame::record(NaCommandBase* step, bool figuresChanged) {
    m_document.AddCommand(step);
    m_document.m_modified = true;
    if (figuresChanged) m_document.m_sceneChanged = true;
    m_recorded = true;
}

// The caller gives the step up either way, deleted or filed, and must not touch it afterwards.
void NaCommandFrame::recordUnlessEmpty(NaCommandComposite* step) {
    if (step->childCount() == 0) {
        delete step;
        return;
    }
    record(step);
    endUpdate();
}

void NaCommandFrame::endUpdate(bool redraw) {
    // The cursor is restored before the early return, so one shown without a locked view is
    // restored too. The redraw waits until the views are unlocked.
    setWaitCursor(false);
    if (!m_updating) return;
    m_updating = false;
    if (!m_views) return;
    m_views->endUpdate();
    if (redraw) m_views->redrawViews(0);
}

void NaCommandFrame::redraw() {
    if (m_views) m_views->redrawViews(0);
}

void NaCommandFrame::abortDrawing() {
    if (m_views) m_views->abortDrawing();
}

void NaCommandFrame::message(const std::wstring& text) {
    naMessage(QString::fromStdWString(text), QMessageBox::Warning);
}

void NaCommandFrame::inform(const std::wstring& text) {
    naMessage(QString::fromStdWString(text), QMessageBox::Information);
}

bool NaCommandFrame::askOkCancel(const std::wstring& text) {
    NaMessageRequest r;
    r.text = QString::fromStdWString(text);
    r.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    r.defaultButton = QMessageBox::Ok;
    r.icon = QMessageBox::Question;
    return naMessageBox(r) == QMessageBox::Ok;
}
