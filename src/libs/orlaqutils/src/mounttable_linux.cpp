/*
 * Works out what kind of drive holds a path on Linux from a mount table and a sysfs block folder.
 * The table is read into entries with unescaped fields. The path is made absolute, following links
 * when it exists, and the deepest mount point covering it is picked. That mount's file-system type
 * identifies network, optical and RAM drives. Otherwise a source under /dev/ is looked up in
 * sysfs, where the removable flag of the disk, or of the disk holding the partition, separates
 * Removable from Fixed.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "desktopshell_linux.h"

namespace orla::qutils {

namespace {

struct MountEntry {
    QString source;
    QString mountPoint;
    QString type;
};

// File systems whose data lives on another machine.
const QSet<QString>& networkTypes() {
    // Built once and matched against the type field exactly; a type not listed falls through to
    // the optical, RAM and block-device checks.
    static const QSet<QString> types{
        QStringLiteral("nfs"),
        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),
        QStringLiteral("smb3"),
        QStringLiteral("smbfs"),
        QStringLiteral("ncpfs"),
        QStringLiteral("afs"),
        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),
        QStringLiteral("9p"),
        QStringLiteral("davfs"),
        QStringLiteral("lustre"),
        QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.davfs2"),
        QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.glusterfs"),
    };
    return types;
}

// The kernel writes blanks, tabs, line feeds and backslashes in mount fields as "\ooo".
QString unescapeField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // Example: in "my\040stick" the backslash is followed by 0, 4 and 0, which gives 0*64 +
        // 4*8 + 0 = 32, a blank. Limiting the first digit to 0–3 keeps the value at or below 255.
        // The bound check requires all three digits to lie inside the field; otherwise the
        // backslash is copied as it is.
        const bool octal = field.at(i) == '\\' && i + 3 < field.size() && field.at(i + 1) >= '0' &&
                           field.at(i + 1) <= '3' && field.at(i + 2) >= '0' &&
                           field.at(i + 2) <= '7' && field.at(i + 3) >= '0' &&
                           field.at(i + 3) <= '7';
        if (octal) {
            out.append(static_cast<char>((field.at(i + 1) - '0') * 64 +
                                         (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0')));
            // Skips the three digits; the loop's own increment then moves past the escape.
            i += 3;
        } else {
            out.append(field.at(i));
        }
    }
    // Converts the raw bytes with the local 8-bit file-name encoding.
    return QFile::decodeName(out);
}

bool readMountTable(const QString& mountTable, QVector<MountEntry>& entries) {
    QFile file(mountTable);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // readLine returns an empty array only at the end or on error; a blank line still holds its
    // line feed, so it does not stop the loop.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        // Fields are source, mount point, type, then options; blanks inside a field are escaped,
        // so splitting on single blanks is enough.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 3) {
            continue;
        }
        entries.push_back({unescapeField(fields.at(0)), unescapeField(fields.at(1)),
                           unescapeField(fields.at(2))});
    }
    return true;
}

bool covers(const QString& mountPoint, const QString& path) {
    // The root covers every absolute path. Any other mount point needs an exact match or a "/"
    // boundary, so "/qm/usb2" is not under "/qm/usb".
    if (mountPoint == QLatin1String("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The removable flag of a disk, or of the disk that holds a partition.
DriveKind blockDeviceKind(const QString& device, const QString& sysBlock) {
    const QFileInfo deviceInfo(device);
    // Resolving an existing device node that is a link yields the node's own name, which is what
    // sysfs lists. When the node does not exist, the name as written is used.
    const QString name = deviceInfo.exists() ? QFileInfo(deviceInfo.canonicalFilePath()).fileName()
                                             : deviceInfo.fileName();
    QString flagFile = sysBlock + QLatin1Char('/') + name + QLatin1String("/removable");
    // A partition such as "qstick1" has no top-level flag; the disk folder that contains a
    // "qstick1" subfolder supplies "qstick/removable" instead.
    if (!QFileInfo::exists(flagFile)) {
        const QStringList disks = QDir(sysBlock).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& disk : disks) {
            if (QFileInfo(sysBlock + QLatin1Char('/') + disk + QLatin1Char('/') + name).isDir()) {
                flagFile = sysBlock + QLatin1Char('/') + disk + QLatin1String("/removable");
                break;
            }
        }
    }
    QFile flag(flagFile);
    if (!flag.open(QIODevice::ReadOnly)) {
        // A device found under no disk leaves a flag file that cannot be opened, and so yields
        // Unknown.
        return DriveKind::Unknown;
    }
    const QByteArray value = flag.readAll().trimmed();
    if (value == "1") {
        return DriveKind::Removable;
    }
    if (value == "0") {
        return DriveKind::Fixed;
    }
    // Any other content, such as "maybe", gives no answer.
    return DriveKind::Unknown;
}

}  // namespace

DriveKind driveKindFromTables(const QString& path, const QString& mountTable,
                              const QString& sysBlock) {
    QVector<MountEntry> entries;
    if (!readMountTable(mountTable, entries)) {
        return DriveKind::Unknown;
    }

    // Symbolic links are followed so that a link into a removable drive counts as on it.
    const QFileInfo info(path);
    // A missing path is only cleaned, so "/qm/usb/x/../inner/y" becomes "/qm/usb/inner/y" before
    // matching.
    const QString absolute =
        info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());

    // The deepest mount point wins; of equal ones the last mounted, which hides the others.
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : entries) {
        // Example: for "/qm/usb/inner/x", the mount points "/" (length 1), "/qm/usb" (7) and
        // "/qm/usb/inner" (13) all cover the path, and 13 wins. With ">=", a later entry of the
        // same length replaces the earlier one.
        if (covers(entry.mountPoint, absolute) &&
            (best == nullptr || entry.mountPoint.size() >= best->mountPoint.size())) {
            best = &entry;
        }
    }
    if (best == nullptr) {
        // Only a table without a covering entry, for example one with no "/" mount, gets here.
        return DriveKind::NoRoot;
    }
    if (networkTypes().contains(best->type)) {
        return DriveKind::Remote;
    }
    if (best->type == QLatin1String("iso9660") || best->type == QLatin1String("udf")) {
        return DriveKind::CdRom;
    }
    if (best->type == QLatin1String("tmpfs") || best->type == QLatin1String("ramfs")) {
        return DriveKind::RamDisk;
    }
    if (best->source.startsWith(QLatin1String("/dev/"))) {
        return blockDeviceKind(best->source, sysBlock);
    }
    // Sources outside /dev/, such as "overlay" or "proc", have no block device to ask.
    return DriveKind::Unknown;
}

}  // namespace orla::qutils
