/*
 * Tests that a PushButton owns a cover child that starts with index None and empty text, and that
 * the button's shortcut index and text are those of its cover. Also fixes the numeric values of
 * three shortcut kinds.
 */
#include <gtest/gtest.h>

#include "orlawidgets/pushbutton.h"
#include "orlawidgets/shortcutcover.h"

namespace orla::widgets {
namespace {

TEST(PushButton, New_HasItsOwnUnboundCover) {
    PushButton button;
    ShortCutCover* cover = button.getShortCutCover();
    ASSERT_NE(cover, nullptr);
    // The cover is the button's child, so the button deletes it.
    EXPECT_EQ(cover->parentWidget(), &button);
    EXPECT_EQ(cover->shortCutIndex(), EnumShortCutType::None);
    EXPECT_TRUE(button.getShortCutText().isEmpty());
}

TEST(PushButton, ShortCutIndex_IsCarriedByTheCover) {
    const EnumShortCutType indexes[] = {EnumShortCutType::RecoverDefaultLayout,
                                        EnumShortCutType::SaveLayout,
                                        EnumShortCutType::ManageLayouts};
    for (EnumShortCutType index : indexes) {
        PushButton button;
        button.setShortCutIndex(index);
        EXPECT_EQ(button.getShortCutCover()->shortCutIndex(), index);
    }
    // These exact integer values are expected, so reordering or renumbering the enum breaks this
    // test.
    EXPECT_EQ(static_cast<int>(EnumShortCutType::RecoverDefaultLayout), 193);
    EXPECT_EQ(static_cast<int>(EnumShortCutType::SaveLayout), 194);
    EXPECT_EQ(static_cast<int>(EnumShortCutType::ManageLayouts), 195);
}

TEST(PushButton, ShortCutText_FollowsWhatTheCoverIsBoundTo) {
    PushButton button;
    button.getShortCutCover()->setShortCutText(QStringLiteral("Ctrl + Shift + S"));
    EXPECT_EQ(button.getShortCutText(), QStringLiteral("Ctrl + Shift + S"));

    // Setting empty text on the cover clears what the button reports.
    button.getShortCutCover()->setShortCutText(QString());
    EXPECT_TRUE(button.getShortCutText().isEmpty());
}

}  // namespace
}  // namespace orla::widgets
