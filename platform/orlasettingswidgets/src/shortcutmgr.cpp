/*
 * Keeps the shortcut table as a map from index to keys, plus a list of bound covers, each with the
 * index it read and the connection that unbinds it when it is destroyed. Every change goes through
 * setShortCut. It first strips the keys from any other index, then writes the new ones, telling
 * the covers of each index it touched and emitting one signal per index. Binding reads a cover's
 * index property once, so a later change to that property takes effect only when the cover is
 * bound again.
 */
#include "orlasettingswidgets/shortcutmgr.h"

#include <algorithm>
#include <vector>

#include <QMap>
#include <QVariant>
#include <QtDebug>

namespace orla::settings {

namespace {

// The cover's own destruction unbinds it, so a bound pointer is always alive.
struct BoundCover {
    QObject* cover;
    int index;
    QMetaObject::Connection destroyed;
};

void tellCover(QObject* cover, const QKeySequence& keys) {
    cover->setProperty(kCoverKeysProperty, QVariant::fromValue(keys));
}

}  // namespace

struct ShortCutMgr::Impl {
    QMap<int, QKeySequence> keys;
    std::vector<BoundCover> covers;

    std::vector<BoundCover>::iterator find(const QObject* cover) {
        return std::find_if(covers.begin(), covers.end(),
                            [cover](const BoundCover& bound) { return bound.cover == cover; });
    }

    void tellCovers(int index) const {
        // value() gives an empty sequence for an index without keys, so the covers of a cleared
        // index are told an empty sequence rather than left showing old keys.
        const QKeySequence indexKeys = keys.value(index);
        for (const BoundCover& bound : covers) {
            if (bound.index == index) {
                tellCover(bound.cover, indexKeys);
            }
        }
    }
};

ShortCutMgr::ShortCutMgr(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {}

ShortCutMgr::~ShortCutMgr() = default;

QKeySequence ShortCutMgr::shortCut(int index) const {
    return _impl->keys.value(index);
}

int ShortCutMgr::shortCutIndex(const QKeySequence& keys) const {
    if (keys.isEmpty()) {
        return -1;
    }
    // key() scans the map for the first index with equal keys. The empty check keeps an empty
    // sequence from ever matching, and setShortCut never stores one.
    return _impl->keys.key(keys, -1);
}

void ShortCutMgr::setShortCut(int index, const QKeySequence& keys) {
    // Also returns early when clearing an index that has no keys, since value() then returns an
    // empty sequence.
    if (shortCut(index) == keys) {
        return;
    }
    // Two indexes with the same keys would make the keys ambiguous, so neither would fire.
    const int previousOwner = shortCutIndex(keys);
    if (previousOwner != -1) {
        _impl->keys.remove(previousOwner);
        _impl->tellCovers(previousOwner);
        emit shortCutChanged(previousOwner, QKeySequence());
    }
    if (keys.isEmpty()) {
        _impl->keys.remove(index);
    } else {
        _impl->keys.insert(index, keys);
    }
    _impl->tellCovers(index);
    emit shortCutChanged(index, keys);
}

void ShortCutMgr::setBindShortCutAndCover(const QList<QObject*>& covers) {
    for (QObject* cover : covers) {
        if (cover == nullptr) {
            qWarning("--ShortCutMgr-- a null cover is not bound.");
            continue;
        }
        bool isIndex = false;
        // toInt with the ok flag rejects both a missing property, whose variant is invalid, and
        // text that is not a number.
        const int index = cover->property(kCoverIndexProperty).toInt(&isIndex);
        if (!isIndex) {
            qWarning() << "--ShortCutMgr-- a cover without a shortcut index is not bound:" << cover;
            continue;
        }
        const auto bound = _impl->find(cover);
        // A cover listed twice or bound again keeps one entry and one destroyed connection; only
        // its index is updated. For example, a cover moved from 194 to 193 then shows the keys of
        // 193.
        if (bound != _impl->covers.end()) {
            bound->index = index;
        } else {
            // The lambda runs while the cover is being destroyed and erases its entry, so
            // tellCovers never reaches a dead object. With the manager as context object, the
            // connection goes away if the manager is destroyed first.
            const auto unbind = [this, cover] { _impl->covers.erase(_impl->find(cover)); };
            _impl->covers.push_back(
                {cover, index, connect(cover, &QObject::destroyed, this, unbind)});
        }
        tellCover(cover, shortCut(index));
    }
}

void ShortCutMgr::unbindCover(QObject* cover) {
    const auto bound = _impl->find(cover);
    if (cover == nullptr || bound == _impl->covers.end()) {
        return;
    }
    // Without the disconnect, destroying the cover later would run the unbind lambda for an entry
    // that is no longer in the list.
    disconnect(bound->destroyed);
    _impl->covers.erase(bound);
    // Clears what the cover shows; for a button this removes its shortcut, so the old keys stop
    // clicking it.
    tellCover(cover, QKeySequence());
}

QList<QObject*> ShortCutMgr::covers(int index) const {
    QList<QObject*> result;
    for (const BoundCover& bound : _impl->covers) {
        if (bound.index == index) {
            result << bound.cover;
        }
    }
    return result;
}

}  // namespace orla::settings
