// The manager's messages and questions reach the program's message box, so that a test (or a
// replaced box) sees the text and gives the answer, and the answer maps back to the caller's.

#include <gtest/gtest.h>

#include <vector>

#include "view/NaMessageBox.h"
#include "VmViewFixture.h"

namespace {

// Puts a hook in place of the program's message box for the length of a test: it stores each
// request in seen and returns reply as the button pressed. A test sets reply, calls the manager,
// then checks both the answer it gets and the recorded request. TearDown puts the previous hook
// back before the fixture is taken down, because the lambda holds this and must not outlive the
// test object. seen keeps growing, so clear it before counting.
class MessageBoxRoutingTest : public VmViewFixture {
protected:
    void SetUp() override {
        VmViewFixture::SetUp();
        old = naSetMessageBoxHook([this](const NaMessageRequest& r) {
            seen.push_back(r);
            return reply;
        });
    }
    void TearDown() override {
        naSetMessageBoxHook(old);
        VmViewFixture::TearDown();
    }

    NaMessageBoxHook old;
    std::vector<NaMessageRequest> seen;
    // NoButton is what a box closed without a choice reports.
    QMessageBox::StandardButton reply = QMessageBox::NoButton;
};

TEST_F(MessageBoxRoutingTest, QuestionsMapTheButtonPressedToTheAnswer) {
    // pressed goes in through the hook and answer comes out of ask; the other fields are what the
    // recorded request must hold.
    struct Case {
        NaQuestion kind;
        QMessageBox::StandardButton pressed;
        NaAnswer answer;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
    };
    const auto yesNo = QMessageBox::Yes | QMessageBox::No;
    const auto okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    const Case cases[] = {
        {NaQuestion::kYesNoExclamationDefaultNo, QMessageBox::Yes, NaAnswer::kYes, yesNo,
         QMessageBox::No, QMessageBox::Warning},
        {NaQuestion::kYesNoExclamationDefaultNo, QMessageBox::No, NaAnswer::kNo, yesNo,
         QMessageBox::No, QMessageBox::Warning},
        // Closing the box answers the safe way.
        {NaQuestion::kYesNoExclamationDefaultNo, QMessageBox::NoButton, NaAnswer::kNo, yesNo,
         QMessageBox::No, QMessageBox::Warning},
        {NaQuestion::kOkCancelQuestion, QMessageBox::Ok, NaAnswer::kOk, okCancel,
         QMessageBox::NoButton, QMessageBox::Question},
        {NaQuestion::kOkCancelQuestion, QMessageBox::Cancel, NaAnswer::kCancel, okCancel,
         QMessageBox::NoButton, QMessageBox::Question},
        {NaQuestion::kOkOnly, QMessageBox::Ok, NaAnswer::kOk, QMessageBox::Ok,
         QMessageBox::NoButton, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        seen.clear();
        // The hook reads reply while ask is running, so it has to be set before the call.
        reply = c.pressed;
        EXPECT_EQ(manager->ask(L"部品を削除しますか", c.kind), c.answer);
        // Stops the test before seen[0] is read when no box was asked for, and also catches a
        // question put twice.
        ASSERT_EQ(seen.size(), 1u);
        // The manager takes a wide string and the request holds a QString, so the Japanese text
        // also checks the conversion.
        EXPECT_EQ(seen[0].text, QString::fromUtf8("部品を削除しますか"));
        EXPECT_EQ(seen[0].buttons, c.buttons);
        EXPECT_EQ(seen[0].defaultButton, c.defaultButton);
        EXPECT_EQ(seen[0].icon, c.icon);
    }
}

TEST_F(MessageBoxRoutingTest, MessagesAndYesNoQuestionsReachTheBox) {
    reply = QMessageBox::Yes;
    EXPECT_TRUE(manager->askYesNo(L"続けますか"));
    reply = QMessageBox::No;
    EXPECT_FALSE(manager->askYesNo(L"続けますか"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].defaultButton, QMessageBox::No);

    seen.clear();
    manager->message(L"面がありません");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QString::fromUtf8("面がありません"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);

    // A manager-level hook still takes the message before the box does.
    std::vector<std::wstring> own;
    // The box hook stays installed: the message must arrive in own and leave seen empty.
    manager->messageHook = [&](const std::wstring& m) { own.push_back(m); };
    seen.clear();
    manager->message(L"x");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(own.size(), 1u);
}

}  // namespace
