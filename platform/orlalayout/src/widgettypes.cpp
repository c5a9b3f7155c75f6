/*
 * Keeps one set of known panel type names for the whole process. Registering and asking both take
 * the same mutex, so they can be called from any thread.
 */
#include "orlalayout/widgettypes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace orla::layout {

namespace {

struct TypeRegistry {
    QMutex mutex;
    QSet<QString> types;
};

TypeRegistry& typeRegistry() {
    static TypeRegistry instance;
    return instance;
}

}  // namespace

void registerWidgetType(const QString& type) {
    // Empty names are dropped here, so lookup never reports one as registered.
    if (type.isEmpty()) {
        return;
    }
    TypeRegistry& r = typeRegistry();
    const QMutexLocker lock(&r.mutex);
    r.types.insert(type);
}

bool isRegisteredWidgetType(const QString& type) {
    TypeRegistry& r = typeRegistry();
    const QMutexLocker lock(&r.mutex);
    return r.types.contains(type);
}

}  // namespace orla::layout
