#pragma once
// A view manager without views for the tool tests: the document, the add tools registered as
// the application registers them, and starts by command id.

#include <gtest/gtest.h>

#include <memory>

#include "app/NaExtensions.h"
#include "document/CTalvixDoc.h"
#include "document/NaCommandBase.h"
#include "viewmanager/Na3DViewManager.h"

namespace tools_test {

struct ToolFixture {
    CTalvixDoc doc;
    Na3DViewManager manager;
    ToolFixture() {
        manager.setDocument(&doc);
        NaExtensions::setUpManager(manager);
    }
    ~ToolFixture() { manager.installNormalHandler(); }
    template <class H>
    H* handler() const {
        return dynamic_cast<H*>(manager.currentHandler());
    }
    std::wstring lastStepName() const {
        std::wstring name;
        if (doc.m_historyIndex >= 0) doc.m_history[doc.m_historyIndex]->getName(name);
        return name;
    }
};

}  // namespace tools_test
