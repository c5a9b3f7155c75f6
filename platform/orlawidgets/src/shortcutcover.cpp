/*
 * Draws a shaded overlay with shortcut text over a target widget, lets mouse clicks pass through
 * it, and follows the target's size through an event filter. It stores a shortcut index, a key
 * sequence and the text. setShortcut derives the text with key2String, while setShortCutText sets
 * it directly. key2String turns a key plus modifiers into text such as "Ctrl + Shift + S" and
 * returns empty text for a lone modifier or a key it cannot name. For a sequence, it joins the
 * per-key texts with ", ". The overlay starts hidden, and callers show it.
 */
#include "orlawidgets/shortcutcover.h"

#include <QEvent>
#include <QPainter>
#include <QStringList>

namespace orla::widgets {

namespace {

struct KeyName {
    int key;
    const char* name;
};

// Keys whose text is not their character. Both Enter keys read the same to a user, and
// Shift+Tab arrives as Backtab.
constexpr KeyName kKeyNames[] = {
    {Qt::Key_Escape, "Esc"},
    {Qt::Key_Space, "Space"},
    {Qt::Key_Return, "Enter"},
    {Qt::Key_Enter, "Enter"},
    {Qt::Key_Tab, "Tab"},
    {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Backspace, "Backspace"},
    {Qt::Key_Delete, "Delete"},
    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Home, "Home"},
    {Qt::Key_End, "End"},
    {Qt::Key_PageUp, "PageUp"},
    {Qt::Key_PageDown, "PageDown"},
    {Qt::Key_Left, "Left"},
    {Qt::Key_Right, "Right"},
    {Qt::Key_Up, "Up"},
    {Qt::Key_Down, "Down"},
};

// A modifier pressed alone makes no shortcut, nor does a key the keyboard layout cannot name.
constexpr int kNoShortcutKeys[] = {Qt::Key_Control, Qt::Key_Shift,    Qt::Key_Alt,
                                   Qt::Key_Meta,    Qt::Key_AltGr,    Qt::Key_Super_L,
                                   Qt::Key_Super_R, Qt::Key_CapsLock, Qt::Key_unknown};

struct ModifierName {
    Qt::KeyboardModifier modifier;
    const char* name;
};

// The text lists modifiers in this order, whatever order they were pressed in. Example: Meta, Alt,
// Shift and Ctrl with X gives "Ctrl + Shift + Alt + Meta + X". Modifiers not listed, such as the
// keypad one, are dropped.
constexpr ModifierName kModifierNames[] = {
    {Qt::ControlModifier, "Ctrl"},
    {Qt::ShiftModifier, "Shift"},
    {Qt::AltModifier, "Alt"},
    {Qt::MetaModifier, "Meta"},
};

// Tries the named-key table first, then function keys, then printable Latin-1 characters, and only
// then falls back to the text Qt gives the key.
QString keyName(int key) {
    for (const KeyName& entry : kKeyNames) {
        if (entry.key == key) {
            return QLatin1String(entry.name);
        }
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) {
        // Example: Key_F4 - Key_F1 + 1 = 4, giving "F4".
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    }
    // Printable Latin-1 keys carry their upper-case character as code.
    if (key > Qt::Key_Space && key <= Qt::Key_ydiaeresis) {
        // Example: Key_1 gives "1" and Key_Comma gives ",".
        return QString(QChar(key));
    }
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

}  // namespace

// target may be nullptr, in which case the cover neither sizes itself nor installs a filter.
struct ShortCutCover::Impl {
    QWidget* target = nullptr;
    EnumShortCutType index = EnumShortCutType::None;
    QString text;
    QKeySequence keys;
};

ShortCutCover::ShortCutCover(QWidget* target) : QWidget(target), _impl(std::make_unique<Impl>()) {
    _impl->target = target;
    setObjectName(QStringLiteral("shortCutCover"));
    // Mouse events go to the target underneath, so the cover never blocks a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    if (target != nullptr) {
        // The cover is the target's child, so the target's own rect covers it exactly.
        setGeometry(target->rect());
        target->installEventFilter(this);
    }
}

ShortCutCover::~ShortCutCover() = default;

void ShortCutCover::setShortCutIndex(EnumShortCutType index) {
    _impl->index = index;
}

EnumShortCutType ShortCutCover::shortCutIndex() const {
    return _impl->index;
}

int ShortCutCover::shortCutIndexNumber() const {
    return static_cast<int>(_impl->index);
}

QKeySequence ShortCutCover::shortcut() const {
    return _impl->keys;
}

void ShortCutCover::setShortcut(const QKeySequence& keys) {
    _impl->keys = keys;
    // The text is always rebuilt from the new keys, replacing any text that was set directly.
    setShortCutText(key2String(keys));
}

void ShortCutCover::setShortCutText(const QString& text) {
    _impl->text = text;
    update();
}

QString ShortCutCover::shortCutText() const {
    return _impl->text;
}

QString ShortCutCover::key2String(Qt::KeyboardModifiers modifiers, int key) {
    for (int noShortcutKey : kNoShortcutKeys) {
        if (key == noShortcutKey) {
            return QString();
        }
    }
    const QString name = keyName(key);
    // Key 0 reaches this check with an empty name and gives no shortcut text.
    if (name.isEmpty()) {
        return QString();
    }
    QStringList parts;
    for (const ModifierName& entry : kModifierNames) {
        if (modifiers.testFlag(entry.modifier)) {
            parts.append(QLatin1String(entry.name));
        }
    }
    parts.append(name);
    return parts.join(QStringLiteral(" + "));
}

QString ShortCutCover::key2String(const QKeySequence& sequence) {
    QStringList keys;
    for (int i = 0; i < sequence.count(); ++i) {
        // Each entry packs modifiers and key into one code, and the two masks split them. Example:
        // Ctrl+K splits into ControlModifier and Key_K.
        const int combined = sequence[i];
        keys.append(key2String(Qt::KeyboardModifiers(QFlag(combined & Qt::KeyboardModifierMask)),
                               combined & ~Qt::KeyboardModifierMask));
    }
    // An empty sequence has no entries and gives an empty string.
    return keys.join(QStringLiteral(", "));
}

bool ShortCutCover::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _impl->target && event->type() == QEvent::Resize) {
        setGeometry(_impl->target->rect());
    }
    // The base result is returned, so the target still receives every event it is sent.
    return QWidget::eventFilter(watched, event);
}

void ShortCutCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor shade = palette().color(QPalette::Shadow);
    // The shade is drawn partly transparent, so the target stays visible under the text.
    shade.setAlpha(160);
    painter.fillRect(rect(), shade);
    painter.setPen(palette().color(QPalette::BrightText));
    painter.drawText(rect(), Qt::AlignCenter, _impl->text);
}

}  // namespace orla::widgets
