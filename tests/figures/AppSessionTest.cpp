#include <gtest/gtest.h>

#include "figures/NaAppSession.h"

// The session fixture itself: the application starts with its four views, a menu item clicked
// with the mouse runs its command through the route, disabled and missing items are refused.
TEST(AppSession, StartsAndClicksThroughTheMenus) {
    NaAppSession session;
    ASSERT_TRUE(session.started());
    ASSERT_NE(session.manager(), nullptr);
    EXPECT_EQ(session.manager()->viewCount(), 4);
    EXPECT_TRUE(session.document().m_figures.empty());
    // A disabled item is refused, a missing one too.
    EXPECT_FALSE(session.clickMenu({QStringLiteral("編集"), QStringLiteral("元に戻す")}));
    EXPECT_FALSE(session.clickMenu({QStringLiteral("ありえないメニュー")}));
    const bool wire = session.manager()->isWireFrame();
    EXPECT_TRUE(
        session.clickMenu({QStringLiteral("表示"), QStringLiteral("面のワイヤーフレーム表示")}));
    EXPECT_NE(session.manager()->isWireFrame(), wire);
}
