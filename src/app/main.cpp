#include <QApplication>

#include "app/CMainFrame.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    CMainFrame frame;
    frame.showMaximized();
    return app.exec();
}
