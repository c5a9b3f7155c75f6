#pragma once

#include <memory>

#include <QKeySequence>
#include <QList>
#include <QObject>

#include "orlasettingswidgets/orlasettingswidgets_export.h"

namespace orla::settings {

// A cover is any QObject that shows or acts on one configurable shortcut. The manager reads its
// index from the int property kCoverIndexProperty and writes its keys to the QKeySequence
// property kCoverKeysProperty (an empty sequence when the index has no keys). A
// QAbstractButton with a dynamic "shortCutIndex" property is a cover: the manager sets its own
// "shortcut", so the keys click it.
inline constexpr char kCoverIndexProperty[] = "shortCutIndex";
inline constexpr char kCoverKeysProperty[] = "shortcut";

// The application's table of configurable shortcuts, from shortcut index to key sequence, and
// the covers that show them. Each key sequence belongs to one index at most. GUI thread only.
class ORLASETTINGSWIDGETS_EXPORT ShortCutMgr : public QObject {
    Q_OBJECT

public:
    explicit ShortCutMgr(QObject* parent = nullptr);
    ~ShortCutMgr() override;

    // The keys of `index`; empty when it has none.
    QKeySequence shortCut(int index) const;
    // The index that `keys` belong to, or -1.
    int shortCutIndex(const QKeySequence& keys) const;

    // Gives `index` the keys, taking them from the index that had them; an empty sequence
    // clears the index. The covers of every changed index are told at once.
    void setShortCut(int index, const QKeySequence& keys);

    // Binds the covers, in addition to those bound before, and tells each its keys now. A cover
    // without an index is not bound (with a warning); a destroyed cover unbinds itself.
    void setBindShortCutAndCover(const QList<QObject*>& covers);
    // Unbinds a cover and clears the keys it shows.
    void unbindCover(QObject* cover);
    // The covers bound to `index`, in binding order.
    QList<QObject*> covers(int index) const;

Q_SIGNALS:
    void shortCutChanged(int index, const QKeySequence& keys);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::settings
