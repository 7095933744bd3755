#include <gtest/gtest.h>

#include <QApplication>

#include "app/CMainFrame.h"

TEST(MainFrame, OpensTitledWindow) {
    CMainFrame frame;
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Velmora"));
    EXPECT_TRUE(frame.isVisible());
}
