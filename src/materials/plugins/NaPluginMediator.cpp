/*
 * Publishes the most recently constructed mediator through one file-local pointer, which lets the
 * plug-in exports find the view manager without being handed it.
 */
#include "materials/plugins/NaPluginMediator.h"

#include <QCoreApplication>

#include "viewmanager/Na3DViewManager.h"

namespace {
NaPluginMediator* g_mediator = nullptr;
}  // namespace

NaPluginMediator::NaPluginMediator(QWidget* mainWindow, CTalvixDoc* document,
                                   Na3DViewManager* manager)
    : m_application(QCoreApplication::instance()),
      m_mainWindow(mainWindow),
      m_document(document),
      m_manager(manager) {
    g_mediator = this;
}

NaPluginMediator::~NaPluginMediator() {
    // A mediator destroyed after a newer one was made must leave the newer registration alone.
    if (g_mediator == this) g_mediator = nullptr;
}

NaPluginMediator* NaPluginMediator::instance() {
    return g_mediator;
}
