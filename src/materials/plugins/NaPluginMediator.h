#pragma once

#include <QPointer>
#include <QWidget>

#include "viewmanager/Na3DViewManager.h"

class CTalvixDoc;
class QCoreApplication;

// The process-wide go-between through which the exported 3D-cursor functions reach the 3D cursor
// of the document's views. Made once the main window and its view manager exist, gone when the
// view manager goes. All four links are taken at creation.
class NaPluginMediator {
public:
    NaPluginMediator(QWidget* mainWindow, CTalvixDoc* document, Na3DViewManager* manager);
    virtual ~NaPluginMediator();
    NaPluginMediator(const NaPluginMediator&) = delete;
    NaPluginMediator& operator=(const NaPluginMediator&) = delete;

    // The one mediator, or null outside its lifetime.
    static NaPluginMediator* instance();

    QCoreApplication* application() const { return m_application; }
    QWidget* mainWindow() const { return m_mainWindow; }
    CTalvixDoc* document() const { return m_document; }
    Na3DViewManager* viewManager() const { return m_manager; }

private:
    QCoreApplication* m_application;
    QPointer<QWidget> m_mainWindow;
    CTalvixDoc* m_document;
    QPointer<Na3DViewManager> m_manager;
};
