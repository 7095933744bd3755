// The selection a document command needs: the check of the current selection and the wait for
// the user's choice in a nested event loop.
#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "resources/NaMenuTable.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaSelectionBeforeCommandHandler.h"
#include "viewmanager/NaToolModes.h"

bool Na3DViewManager::collectSelectedFigures(std::vector<int>& result,
                                             const std::vector<int>& wholeTypes,
                                             const std::vector<int>& partTypes, bool anyType,
                                             bool wantWhole, bool wantPart) const {
    result.clear();
    if (!m_document) return false;
    auto has = [](const std::vector<int>& v, int t) {
        return std::find(v.begin(), v.end(), t) != v.end();
    };
    for (int i = 0; i < static_cast<int>(m_document->m_figures.size()); ++i) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        if (!f->isShown()) continue;
        if (wantWhole && f->isSelected() && (anyType || has(wholeTypes, f->getType()))) {
            result.push_back(i);
            continue;
        }
        if (wantPart && f->hasPartSelection() && (anyType || has(partTypes, f->getType())))
            result.push_back(i);
    }
    return !result.empty();
}

std::wstring Na3DViewManager::selectionCaption(unsigned commandId) {
    const char* text = NaMenuTable::menuText(commandId);
    if (!text) return std::wstring();
    const std::string s(text, NaMenuTable::shortTitleLength(text));
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toStdWString();
}

void Na3DViewManager::OnSelectionFinished(int code) {
    m_waitResult = code;
    m_waitingForSelection = false;
    if (m_waitLoop) m_waitLoop->quit();
}

void Na3DViewManager::cancelSelectionWait() {
    m_waitResult = 1;
    m_waitingForSelection = false;
    if (m_waitLoop) m_waitLoop->quit();
}

namespace {
// A request that names no kinds at all accepts every kind.
bool acceptsAnyType(const NaSelectionRequest& r) {
    return r.flag3 || (r.wholeTypes.empty() && r.partTypes.empty());
}
}  // namespace

bool Na3DViewManager::waitForSelection(std::vector<int>& indices,
                                       const NaSelectionRequest& request) {
    // A request during a wait ends the running wait (its handler reports "ended").
    if (m_waitingForSelection) {
        installNormalHandler();
        return false;
    }
    if (collectSelectedFigures(indices, request.wholeTypes, request.partTypes,
                               acceptsAnyType(request), request.acceptWhole, request.acceptPart))
        return true;
    if (!m_document) return false;

    // The previous tool commits first, so its work lies before the saved history position and
    // a Cancel of the wait never takes it back.
    installNormalHandler();
    auto* handler = new NaSelectionBeforeCommandHandler(
        this, request.wholeTypes, request.partTypes, acceptsAnyType(request), request.acceptWhole,
        request.acceptPart, selectionCaption(request.commandId), request.prompt);
    setHandler(handler);
    setMode(NaToolModes::kSelectionBeforeCommand);

    m_waitingForSelection = true;
    m_waitResult = 2;
    QEventLoop loop;
    m_waitLoop = &loop;
    loop.exec();
    m_waitLoop = nullptr;

    if (m_waitingForSelection) {
        // The loop was ended by the application quitting: tear the wait down and let the quit
        // reach the outer loop as well.
        m_waitingForSelection = false;
        m_waitResult = 2;
        if (m_handler == handler) installNormalHandler();
        QCoreApplication::exit(0);
        indices.clear();
        return false;
    }
    const int result = m_waitResult;
    if (result != 2) {
        if (result == 1 && m_handler == handler) handler->markCancelled();
        installNormalHandler();
    }
    if (result == 0 &&
        collectSelectedFigures(indices, request.wholeTypes, request.partTypes,
                               acceptsAnyType(request), request.acceptWhole, request.acceptPart))
        return true;
    indices.clear();
    return false;
}
