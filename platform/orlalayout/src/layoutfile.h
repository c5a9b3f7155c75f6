#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include "orlalayout/layoutinfo.h"

// The layout file format, free of file access: bytes in, entries out, and back.
namespace orla::layout::layoutfile {

constexpr int kFormatVersion = 1;
constexpr const char* kFormatName = "orla.layout";
// No layout comes near this; a bigger file is refused before it is parsed.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

using TypeCheck = std::function<bool(const QString& type)>;

struct ReadResult {
    QList<LayoutInfo> entries;
    // Empty when the entries were read; otherwise why the file was refused.
    QString error;
};

// Why the entries cannot be stored, or an empty text: a layout has at least one entry, finite
// ratios with a positive size, and each panel, known to `isKnown`, in one entry only.
QString checkEntries(const QList<LayoutInfo>& entries, const TypeCheck& isKnown);

ReadResult parse(const QByteArray& bytes, const TypeCheck& isKnown);

// The file of entries that pass checkEntries; the same entries always give the same bytes.
QByteArray serialize(const QList<LayoutInfo>& entries);

}  // namespace orla::layout::layoutfile
