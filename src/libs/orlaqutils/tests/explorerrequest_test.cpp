/*
 * Checks that buildExplorerRequest turns a path into a file-manager request for the nearest
 * existing item, and that openFolderContainingFile passes that request on to the installed
 * DesktopShell. expectedRequest builds the value each result is compared against. The fixture
 * gives every test a temporary folder holding a/file.txt. The desktop test installs a
 * FakeDesktopShell for its scope, so the requests are recorded instead of being sent anywhere.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "desktopshell.h"
#include "orlaqutils/pathhelper.h"
#include "testsupport.h"

namespace orla::qutils {
namespace {

using test::FakeDesktopShell;
using test::ScopedDesktopShell;
using test::writeFile;

// Builds the expected encoding. Slashes become backslashes, the path is wrapped in double quotes,
// and "/select," comes first only when the item itself is highlighted. For example, a selected
// "/t/a/file.txt" gives the parameters /select,"\t\a\file.txt". The target field keeps the
// unconverted path.
ExplorerRequest expectedRequest(const QString& target, bool select) {
    QString quoted = target;
    quoted.replace('/', '\\');
    ExplorerRequest request;
    request.verb = "open";
    request.program = "explorer";
    request.parameters = (select ? QString("/select,") : QString()) + '"' + quoted + '"';
    request.showMode = 10;
    request.target = target;
    request.select = select;
    return request;
}

class ExplorerRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_temp.isValid());
        // Writing the file also creates folder a, which every walk-up case ends at.
        writeFile(path("a/file.txt"));
    }
    QString path(const QString& relative) const { return _temp.filePath(relative); }

    QTemporaryDir _temp;
};

TEST_F(ExplorerRequestTest, WalksUpToTheNearestExistingFolder) {
    struct Case {
        const char* input;
        const char* target;
        bool select;
    };
    const Case cases[] = {
        {"a/file.txt", "a/file.txt", true},  // an existing file is shown selected
        {"a", "a", true},                    // so is an existing folder, in its parent
        {"a/missing.txt", "a", false},
        {"a/b/c/missing.txt", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(buildExplorerRequest(path(c.input)), expectedRequest(path(c.target), c.select));
    }
}

TEST_F(ExplorerRequestTest, AWalkThatReachesTheRootGivesAnEmptyQuotedPath) {
    // Both paths start at the root with no existing folder below it, so the walk runs out: the
    // target is empty and only the two quotes remain.
    for (const char* input : {"/qutils-missing-2f1c/file.txt", "/qutils-missing-2f1c"}) {
        SCOPED_TRACE(input);
        const ExplorerRequest request = buildExplorerRequest(input);
        EXPECT_EQ(request, expectedRequest(QString(), false));
        EXPECT_EQ(request.parameters, "\"\"");
    }
}

TEST_F(ExplorerRequestTest, OpenFolderContainingFileHandsTheRequestToTheDesktop) {
    // A space and non-ASCII letters check that the path survives the conversion to std::string and
    // back.
    writeFile(path("ä ö/ü.txt"));
    FakeDesktopShell shell;
    ScopedDesktopShell scope(shell);

    openFolderContainingFile(path("ä ö/ü.txt").toStdString());
    // The missing file resolves to its folder, unselected.
    openFolderContainingFile(path("ä ö/gone.txt").toStdString());

    const std::vector<ExplorerRequest> expected{expectedRequest(path("ä ö/ü.txt"), true),
                                                expectedRequest(path("ä ö"), false)};
    EXPECT_EQ(shell._explorerRequests, expected);
}

}  // namespace
}  // namespace orla::qutils
