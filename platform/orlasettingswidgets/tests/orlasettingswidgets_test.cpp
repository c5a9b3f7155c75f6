/*
 * Tests the shortcut manager against covers that record every key sequence they are told, checking
 * the order and count of those tells and of shortCutChanged signals. It also checks a real push
 * button, whose shortcut must click it. Each test builds its own manager. The file's own main
 * starts an offscreen widget application, so the button test can show a window.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "orlasettingswidgets/shortcutmgr.h"

namespace {

using orla::settings::ShortCutMgr;

// Two plain shortcut indexes; the manager accepts any int as an index.
constexpr int kRestore = 193;
constexpr int kSave = 194;

const QKeySequence kCtrlS(Qt::CTRL | Qt::Key_S);
const QKeySequence kCtrlL(Qt::CTRL | Qt::Key_L);

// A cover as a widget library shows it: it records the keys it is told and their text.
class RecordingCover : public QObject {
    Q_OBJECT
    Q_PROPERTY(int shortCutIndex MEMBER _index)
    Q_PROPERTY(QKeySequence shortcut READ shortcut WRITE setShortcut)

public:
    // The index is exposed through a MEMBER property, which is how the manager reads it when
    // binding.
    explicit RecordingCover(int index) : _index(index) {}

    // The last sequence told, or empty before any tell, so text() reflects the latest state while
    // told() counts every write.
    QKeySequence shortcut() const { return _told.empty() ? QKeySequence() : _told.back(); }
    void setShortcut(const QKeySequence& keys) { _told.push_back(keys); }
    QString text() const { return shortcut().toString(QKeySequence::PortableText); }
    const std::vector<QKeySequence>& told() const { return _told; }

private:
    int _index;
    std::vector<QKeySequence> _told;
};

struct Change {
    int index;
    QKeySequence keys;
    bool operator==(const Change& other) const {
        return index == other.index && keys == other.keys;
    }
};

// Each spy entry holds the signal's two arguments. Turning them into Change values lets a whole
// series of signals be compared in one expectation.
std::vector<Change> changes(const QSignalSpy& spy) {
    std::vector<Change> result;
    for (const QList<QVariant>& arguments : spy) {
        result.push_back({arguments[0].toInt(), arguments[1].value<QKeySequence>()});
    }
    return result;
}

TEST(ShortCutMgr, Bind_TellsEachCoverTheKeysOfItsIndex) {
    ShortCutMgr manager;
    manager.setShortCut(kSave, kCtrlS);
    RecordingCover save(kSave);
    RecordingCover restore(kRestore);

    // Binding tells every cover, even one whose index has no keys, so restore is told exactly one
    // empty sequence.
    manager.setBindShortCutAndCover({&save, &restore});

    EXPECT_EQ(save.text(), QStringLiteral("Ctrl+S"));
    ASSERT_EQ(restore.told().size(), 1u);
    EXPECT_TRUE(restore.shortcut().isEmpty());
    EXPECT_EQ(manager.covers(kSave), QList<QObject*>{&save});
    EXPECT_EQ(manager.covers(kRestore), QList<QObject*>{&restore});
}

TEST(ShortCutMgr, SetShortCut_RebindsAndClears_CoversFollow) {
    ShortCutMgr manager;
    RecordingCover save(kSave);
    RecordingCover otherSave(kSave);
    manager.setBindShortCutAndCover({&save, &otherSave});
    // The spy is created after binding, so it counts only the signals from setShortCut.
    QSignalSpy spy(&manager, &ShortCutMgr::shortCutChanged);

    manager.setShortCut(kSave, kCtrlS);
    manager.setShortCut(kSave, kCtrlS);  // no change, nothing told
    manager.setShortCut(kSave, kCtrlL);
    EXPECT_EQ(save.text(), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(otherSave.text(), QStringLiteral("Ctrl+L"));
    EXPECT_EQ(manager.shortCutIndex(kCtrlL), kSave);
    EXPECT_EQ(manager.shortCutIndex(kCtrlS), -1);

    manager.setShortCut(kSave, QKeySequence());
    EXPECT_TRUE(save.shortcut().isEmpty());
    EXPECT_TRUE(manager.shortCut(kSave).isEmpty());
    EXPECT_EQ(manager.shortCutIndex(QKeySequence()), -1);

    EXPECT_EQ(save.told().size(), 4u);  // bind, Ctrl+S, Ctrl+L, cleared
    EXPECT_EQ(changes(spy),
              (std::vector<Change>{{kSave, kCtrlS}, {kSave, kCtrlL}, {kSave, QKeySequence()}}));
}

TEST(ShortCutMgr, SetShortCut_KeysOfAnotherIndex_TakenFromIt) {
    ShortCutMgr manager;
    RecordingCover restore(kRestore);
    RecordingCover save(kSave);
    manager.setBindShortCutAndCover({&restore, &save});
    // Ctrl+S first belongs to restore. Giving it to save must clear restore and emit restore's
    // change before save's.
    manager.setShortCut(kRestore, kCtrlS);
    QSignalSpy spy(&manager, &ShortCutMgr::shortCutChanged);

    manager.setShortCut(kSave, kCtrlS);

    EXPECT_TRUE(manager.shortCut(kRestore).isEmpty());
    EXPECT_TRUE(restore.shortcut().isEmpty());
    EXPECT_EQ(save.text(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(changes(spy), (std::vector<Change>{{kRestore, QKeySequence()}, {kSave, kCtrlS}}));
}

TEST(ShortCutMgr, Unbind_ClearsCoverAndStopsTellingIt) {
    ShortCutMgr manager;
    manager.setShortCut(kSave, kCtrlS);
    RecordingCover save(kSave);
    manager.setBindShortCutAndCover({&save});

    // After unbinding, the Ctrl+L change must not reach the cover.
    manager.unbindCover(&save);
    manager.setShortCut(kSave, kCtrlL);

    EXPECT_TRUE(save.shortcut().isEmpty());
    EXPECT_EQ(save.told().size(), 2u);  // bound, unbound
    EXPECT_TRUE(manager.covers(kSave).isEmpty());
}

TEST(ShortCutMgr, Bind_SameCoverTwiceOrNewIndex_BoundOnce) {
    ShortCutMgr manager;
    manager.setShortCut(kRestore, kCtrlL);
    RecordingCover cover(kSave);
    // The same cover twice in one list must end up as one entry.
    manager.setBindShortCutAndCover({&cover, &cover});

    // The index property is read only while binding, so binding again is what moves the cover to
    // kRestore.
    cover.setProperty(orla::settings::kCoverIndexProperty, kRestore);
    manager.setBindShortCutAndCover({&cover});

    EXPECT_TRUE(manager.covers(kSave).isEmpty());
    EXPECT_EQ(manager.covers(kRestore), QList<QObject*>{&cover});
    EXPECT_EQ(cover.text(), QStringLiteral("Ctrl+L"));
}

TEST(ShortCutMgr, DestroyedCover_UnbindsItself) {
    ShortCutMgr manager;
    auto cover = std::make_unique<RecordingCover>(kSave);
    RecordingCover survivor(kSave);
    manager.setBindShortCutAndCover({cover.get(), &survivor});

    // The destroyed cover must be dropped before the next change tells the covers; otherwise
    // setShortCut would write to a freed object.
    cover.reset();
    manager.setShortCut(kSave, kCtrlS);

    EXPECT_EQ(manager.covers(kSave), QList<QObject*>{&survivor});
    EXPECT_EQ(survivor.text(), QStringLiteral("Ctrl+S"));
}

TEST(ShortCutMgr, CoverWithoutIndex_NotBound) {
    ShortCutMgr manager;
    QObject noIndex;
    QObject badIndex;
    // A text index fails toInt, so this object counts as having no index, like noIndex and the
    // null entry.
    badIndex.setProperty(orla::settings::kCoverIndexProperty, QStringLiteral("save"));

    manager.setBindShortCutAndCover({&noIndex, &badIndex, nullptr});
    manager.setShortCut(kSave, kCtrlS);

    // An invalid property shows the manager never wrote the keys property, neither at binding nor
    // at the later change.
    EXPECT_FALSE(noIndex.property(orla::settings::kCoverKeysProperty).isValid());
    EXPECT_FALSE(badIndex.property(orla::settings::kCoverKeysProperty).isValid());
}

// A push button with an index is a cover: its keys click it, in its window.
TEST(ShortCutMgr, ButtonCover_KeysClickIt_RebindAndUnbindStop) {
    ShortCutMgr manager;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Save"), &window);
    (new QVBoxLayout(&window))->addWidget(button);
    button->setProperty(orla::settings::kCoverIndexProperty, kSave);
    window.show();
    // The button's shortcut acts within its window, so the window must be active before any keys
    // are sent.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy clicked(button, &QPushButton::clicked);

    manager.setShortCut(kSave, kCtrlS);
    // The keys were set before binding, so binding alone must give the button Ctrl+S.
    manager.setBindShortCutAndCover({button});
    EXPECT_EQ(button->shortcut(), kCtrlS);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // The click can arrive after keyClick returns, so the test waits for it if it has not been
    // counted yet.
    ASSERT_TRUE(clicked.count() == 1 || clicked.wait(5000));

    manager.setShortCut(kSave, kCtrlL);
    // The old keys Ctrl+S must no longer press the button.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(button->isDown());  // a shortcut press holds the button down until its click
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(button->isDown());
    ASSERT_TRUE(clicked.count() == 2 || clicked.wait(5000));

    // Unbinding clears the button's shortcut, so Ctrl+L afterwards neither presses it nor adds a
    // click.
    manager.unbindCover(button);
    EXPECT_TRUE(button->shortcut().isEmpty());
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(button->isDown());
    EXPECT_EQ(clicked.count(), 2);
}

}  // namespace

// Covers are widgets; the offscreen platform gives a widget application everywhere.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Sets offscreen only when no platform is chosen, so a platform named in the environment still
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

#include "orlasettingswidgets_test.moc"
