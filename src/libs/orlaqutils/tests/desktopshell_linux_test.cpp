#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "desktopshell_linux.h"
#include "testsupport.h"

namespace orla::qutils {
namespace {

using test::writeFile;

// ---- file-manager call ------------------------------------------------------------------

TEST(PlanFileManagerCall, SelectsItemsOpensFoldersAndFallsBackToTheNearestFolder) {
    struct Case {
        const char* name;
        QString target;
        bool select;
        FileManagerCall expected;
    };
    const Case cases[] = {
        {"existing file",
         "/srv/show/clip 1.mp4",
         true,
         {"ShowItems", {"file:///srv/show/clip%201.mp4"}, "/srv/show"}},
        {"existing folder", "/srv/show/", true, {"ShowItems", {"file:///srv/show"}, "/srv"}},
        {"nearest existing folder",
         "/srv/show",
         false,
         {"ShowFolders", {"file:///srv/show"}, "/srv/show"}},
        {"walk reached the root", "", false, {"ShowFolders", {"file:///home/user"}, "/home/user"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplorerRequest request;
        request.target = c.target;
        request.select = c.select;
        const FileManagerCall call = planFileManagerCall(request, "/home/user");
        EXPECT_EQ(call.method, c.expected.method);
        EXPECT_EQ(call.uris, c.expected.uris);
        EXPECT_EQ(call.fallbackFolder, c.expected.fallbackFolder);
    }
}

// ---- drive kind from the mount table -----------------------------------------------------

// A fake /proc/self/mounts and /sys/block in a temporary folder. The mount points lie below a
// folder that does not exist, so no real link is followed.
class DriveKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_temp.isValid());
        _sysBlock = _temp.filePath("sys/block");
        writeFile(_sysBlock + "/qfixed/removable", "0\n");
        ASSERT_TRUE(QDir().mkpath(_sysBlock + "/qfixed/qfixed2"));
        writeFile(_sysBlock + "/qstick/removable", "1\n");
        ASSERT_TRUE(QDir().mkpath(_sysBlock + "/qstick/qstick1"));
        writeFile(_sysBlock + "/qodd/removable", "maybe\n");
        writeFile(_temp.filePath("mounts"),
                  "/dev/qfixed2 / ext4 rw,relatime 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "/dev/qstick1 /qm/usb vfat rw 0 0\n"
                  "/dev/qstick /qm/whole vfat rw 0 0\n"
                  "/dev/qfixed2 /qm/usb/inner ext4 rw 0 0\n"
                  "/dev/qstick1 /qm/my\\040stick vfat rw 0 0\n"
                  "server:/export /qm/nfs nfs4 rw 0 0\n"
                  "//server/share /qm/smb cifs rw 0 0\n"
                  "user@host:/ /qm/ssh fuse.sshfs rw 0 0\n"
                  "tmpfs /qm/ram tmpfs rw 0 0\n"
                  "/dev/qsr0 /qm/dvd iso9660 ro 0 0\n"
                  "overlay /qm/overlay overlay rw 0 0\n"
                  "/dev/qnosys /qm/nosys ext4 rw 0 0\n"
                  "/dev/qodd /qm/odd ext4 rw 0 0\n"
                  "/dev/qfixed2 /qm/stacked ext4 rw 0 0\n"
                  "/dev/qstick1 /qm/stacked vfat rw 0 0\n");
    }
    DriveKind kindOf(const QString& path, const QString& mounts) const {
        return driveKindFromTables(path, mounts, _sysBlock);
    }
    DriveKind kindOf(const QString& path) const { return kindOf(path, _temp.filePath("mounts")); }

    QTemporaryDir _temp;
    QString _sysBlock;
};

TEST_F(DriveKindTest, AnswersFromTheDeepestMountHoldingThePath) {
    struct Case {
        const char* path;
        DriveKind expected;
    };
    const Case cases[] = {
        {"/qm/none/file", DriveKind::Fixed},         // partition of a fixed disk, via "/"
        {"/qm/usb/clip.mp4", DriveKind::Removable},  // partition of a removable disk
        {"/qm/usb", DriveKind::Removable},           // the mount point itself
        {"/qm/usb2/clip.mp4", DriveKind::Fixed},     // a sibling name is not below /qm/usb
        {"/qm/usb/inner/x", DriveKind::Fixed},       // deeper mount wins
        {"/qm/usb/x/../inner/y", DriveKind::Fixed},  // the path is cleaned first
        {"/qm/whole/x", DriveKind::Removable},       // a whole disk without partitions
        {"/qm/my stick/x", DriveKind::Removable},    // escaped blank in the mount point
        {"/qm/nfs/x", DriveKind::Remote},
        {"/qm/smb/x", DriveKind::Remote},
        {"/qm/ssh/x", DriveKind::Remote},
        {"/qm/ram/x", DriveKind::RamDisk},
        {"/qm/dvd/x", DriveKind::CdRom},
        {"/qm/overlay/x", DriveKind::Unknown},    // no block device behind it
        {"/qm/nosys/x", DriveKind::Unknown},      // device unknown to sysfs
        {"/qm/odd/x", DriveKind::Unknown},        // unreadable removable flag
        {"/qm/stacked/x", DriveKind::Removable},  // the last mount hides the earlier one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(kindOf(c.path), c.expected);
    }
}

TEST_F(DriveKindTest, MissingTableOrRootMountIsNotAFixedDisk) {
    EXPECT_EQ(kindOf("/qm/usb/x", _temp.filePath("no-such-table")), DriveKind::Unknown);
    writeFile(_temp.filePath("rootless"), "/dev/qstick1 /qm/usb vfat rw 0 0\n");
    EXPECT_EQ(kindOf("/qm/other/x", _temp.filePath("rootless")), DriveKind::NoRoot);
}

}  // namespace
}  // namespace orla::qutils
