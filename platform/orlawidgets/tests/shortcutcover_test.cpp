/*
 * Tests ShortCutCover's text for single keys with modifiers and for multi-key sequences, including
 * empty text for lone modifiers and missing keys. Also tests the cover's starting state, the index
 * and text it stores, how its geometry follows the target, and that clicks pass through it.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "orlawidgets/shortcutcover.h"

namespace orla::widgets {
namespace {

struct KeyCase {
    Qt::KeyboardModifiers modifiers;
    int key;
    const char* text;
};

TEST(ShortCutCoverKey2String, KeyAndModifiers_GiveTheShortcutText) {
    // Default-constructed, this holds no modifier.
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Worked cases: Backtab maps to "Tab" and Shift still prints, giving "Shift + Tab". The keypad
    // modifier is not in the name list and drops out, leaving "Enter". Key 0 gets no name and
    // therefore no text.
    const KeyCase cases[] = {
        // Every shortcut the main window lets through while shortcuts are held.
        {ctrl, Qt::Key_C, "Ctrl + C"},
        {ctrl, Qt::Key_V, "Ctrl + V"},
        {ctrl, Qt::Key_X, "Ctrl + X"},
        {ctrl, Qt::Key_Left, "Ctrl + Left"},
        {ctrl, Qt::Key_Right, "Ctrl + Right"},
        {shift, Qt::Key_Left, "Shift + Left"},
        {shift, Qt::Key_Right, "Shift + Right"},
        {shift, Qt::Key_Down, "Shift + Down"},
        {shift, Qt::Key_Up, "Shift + Up"},
        {ctrl, Qt::Key_A, "Ctrl + A"},
        {ctrl | shift, Qt::Key_K, "Ctrl + Shift + K"},
        {ctrl | shift, Qt::Key_M, "Ctrl + Shift + M"},
        {ctrl, Qt::Key_H, "Ctrl + H"},
        {ctrl, Qt::Key_Z, "Ctrl + Z"},
        {ctrl, Qt::Key_Y, "Ctrl + Y"},
        {none, Qt::Key_Escape, "Esc"},
        {none, Qt::Key_Space, "Space"},
        {none, Qt::Key_Delete, "Delete"},
        {shift, Qt::Key_H, "Shift + H"},
        // Named keys, function keys, digits and punctuation.
        {ctrl, Qt::Key_S, "Ctrl + S"},
        {none, Qt::Key_Return, "Enter"},
        {Qt::KeypadModifier, Qt::Key_Enter, "Enter"},
        {none, Qt::Key_Tab, "Tab"},
        {shift, Qt::Key_Backtab, "Shift + Tab"},
        {none, Qt::Key_Backspace, "Backspace"},
        {none, Qt::Key_PageDown, "PageDown"},
        {none, Qt::Key_F1, "F1"},
        {Qt::AltModifier, Qt::Key_F4, "Alt + F4"},
        {none, Qt::Key_F12, "F12"},
        {ctrl, Qt::Key_1, "Ctrl + 1"},
        {ctrl, Qt::Key_Comma, "Ctrl + ,"},
        {Qt::MetaModifier, Qt::Key_Up, "Meta + Up"},
        {Qt::MetaModifier | Qt::AltModifier | shift | ctrl, Qt::Key_X,
         "Ctrl + Shift + Alt + Meta + X"},
        // No shortcut: a modifier alone, or no key.
        {ctrl, Qt::Key_Control, ""},
        {shift, Qt::Key_Shift, ""},
        {Qt::AltModifier, Qt::Key_Alt, ""},
        {none, Qt::Key_unknown, ""},
        {ctrl, 0, ""},
    };
    for (const KeyCase& c : cases) {
        // On failure, the key code is printed in hex.
        EXPECT_EQ(ShortCutCover::key2String(c.modifiers, c.key).toStdString(), c.text)
            << "key 0x" << std::hex << c.key;
    }
}

TEST(ShortCutCoverKey2String, KeySequence_GivesEachKeyJoinedByComma) {
    const struct {
        QKeySequence sequence;
        const char* text;
    } cases[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), "Ctrl + Shift + M"},
        {QKeySequence(Qt::Key_Escape), "Esc"},
        {QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C), "Ctrl + K, Ctrl + C"},
        {QKeySequence(), ""},
    };
    for (const auto& c : cases) {
        // A sequence of Ctrl+K then Ctrl+C becomes "Ctrl + K, Ctrl + C", and an empty sequence
        // gives "".
        EXPECT_EQ(ShortCutCover::key2String(c.sequence).toStdString(), c.text);
    }
}

TEST(ShortCutCover, StartsHiddenAndUnbound_KeepsIndexAndText) {
    QPushButton target;
    ShortCutCover cover(&target);
    EXPECT_TRUE(cover.isHidden());
    EXPECT_EQ(cover.shortCutIndex(), EnumShortCutType::None);
    EXPECT_TRUE(cover.shortCutText().isEmpty());

    cover.setShortCutIndex(EnumShortCutType::SaveLayout);
    cover.setShortCutText(QStringLiteral("Ctrl + S"));
    EXPECT_EQ(cover.shortCutIndex(), EnumShortCutType::SaveLayout);
    EXPECT_EQ(cover.shortCutText(), QStringLiteral("Ctrl + S"));
}

TEST(ShortCutCover, Shown_CoversItsTargetThroughResizes) {
    QPushButton target;
    target.resize(80, 30);
    // The target is the parent and deletes the cover.
    auto* cover = new ShortCutCover(&target);
    cover->show();
    target.show();
    // The target was sized before the cover was made, so the constructor already copied its rect.
    EXPECT_EQ(cover->geometry(), target.rect());

    target.resize(120, 40);
    // Resizing a shown target delivers the Resize event at once, so the filter has already updated
    // the cover.
    EXPECT_EQ(cover->geometry(), target.rect());
}

TEST(ShortCutCover, Shown_LetsClicksThroughToItsTarget) {
    QPushButton target;
    target.resize(80, 30);
    auto* cover = new ShortCutCover(&target);
    cover->show();
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    int clicks = 0;
    QObject::connect(&target, &QPushButton::clicked, [&clicks] { ++clicks; });

    // The click lands in the area the cover spans, yet reaches the target because the cover is
    // transparent to mouse events.
    QTest::mouseClick(&target, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace orla::widgets
