#pragma once

#include <QKeySequence>
#include <QString>
#include <QWidget>
#include <memory>

#include "orlawidgets/orlawidgets_export.h"
#include "orlawidgets/shortcuttype.h"

namespace orla::widgets {

// An overlay that lies over a widget and shows the key bound to the shortcut the widget stands
// for. It starts hidden; whoever reviews the shortcuts shows it. Mouse events pass through it.
//
// The shortcut manager binds covers through two properties: the index as a number
// ("shortCutIndex") and the keys ("shortcut"), whose text the cover then shows.
class ORLAWIDGETS_EXPORT ShortCutCover : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int shortCutIndex READ shortCutIndexNumber)
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut)

public:
    explicit ShortCutCover(QWidget* target);
    ~ShortCutCover() override;

    void setShortCutIndex(EnumShortCutType index);
    EnumShortCutType shortCutIndex() const;
    int shortCutIndexNumber() const;
    // The keys bound to the shortcut; setting them sets the text (key2String).
    QKeySequence shortcut() const;
    void setShortcut(const QKeySequence& keys);

    // The key text shown, in the form key2String gives (e.g. "Ctrl + S"); empty when unbound.
    void setShortCutText(const QString& text);
    QString shortCutText() const;

    // "Ctrl + Shift + K", "Shift + Left", "Esc": modifiers in the order Ctrl, Shift, Alt, Meta,
    // then the key, joined with " + ". Empty for a modifier alone or an unknown key.
    static QString key2String(Qt::KeyboardModifiers modifiers, int key);
    // Every key of the sequence as above, joined with ", ".
    static QString key2String(const QKeySequence& sequence);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::widgets
