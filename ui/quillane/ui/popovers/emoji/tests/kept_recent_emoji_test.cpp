// The recent emoji in the helper's preferences file, read and written by the windows' pickers.
#include "ui/quillane/ui/popovers/emoji/kept_recent_emoji.h"

#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/quillane/ui/popovers/emoji/emoji_catalogue.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"

#include "kit/async/publish_subject.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace kept_recent_emoji_tests {
namespace {

const char* const kFixture = R"(# group: Smileys & Emotion
1F600                                                  ; fully-qualified     # 😀 E1.0 grinning face
1F642                                                  ; fully-qualified     # 🙂 E1.0 slightly smiling face
# group: Animals & Nature
1F436                                                  ; fully-qualified     # 🐶 E0.6 dog face
)";

class KeptRecentEmojiTest : public testing::IpcFixture {
protected:
    KeptRecentEmojiTest() { serve(); }

    // The helper over the preferences file as it is on disk now, as after a start.
    void restartHelper() {
        handler_.reset();
        killServer();
        startServer();
        serve();
    }
    void serve() {
        store_ = std::make_shared<JsonFilePreferencesStore>(file_);
        handler_ = serveRecentEmojiRepository(*server_, std::make_shared<SharedPreferencesRecentEmojiRepository>(store_));
    }
    QByteArray fileText() const {
        QFile file(file_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opens a picker on the engine's recent emoji, on the given tab.
    EmojiPickerPopover* open(std::shared_ptr<RecentEmoji> recent, int tab) {
        EmojiPickerPopover::Props props;
        props.catalogue = catalogue_;
        props.recent = std::move(recent);
        props.onEmojiChosen = [this](const QString& e) { chosen_ << e; };
        picking_.emplace(openEmojiPickerPopover(window_.opener, std::move(props)));
        testing::PopoverTestWindow::settle(clock_);
        EmojiPickerPopover* p = window_.visible<EmojiPickerPopover>();
        if (p) p->showTab(tab);
        return p;
    }
    void clickCell(EmojiPickerPopover* p, int index) {
        QTest::mouseClick(p->grid(), Qt::LeftButton, {}, p->grid()->cellRect(index).center());
        testing::PopoverTestWindow::settle(clock_);
        pump();
    }

    QTemporaryDir dir_;
    QString file_ = dir_.filePath(QStringLiteral("preferences.json"));
    std::shared_ptr<JsonFilePreferencesStore> store_;
    std::shared_ptr<void> handler_;
    testing::PopoverTestWindow window_{QSize(500, 500)};
    std::shared_ptr<const EmojiCatalogue> catalogue_ = std::make_shared<EmojiCatalogue>(EmojiCatalogue::parse(QString::fromUtf8(kFixture)));
    QStringList chosen_;
    std::optional<QCoro::Task<>> picking_;
};

TEST_F(KeptRecentEmojiTest, TheListIsKeptInThePreferencesFileForEveryWindow) {
    IpcRecentEmojiRepository first(startClient());
    IpcRecentEmojiRepository second(startClient());
    EXPECT_TRUE(await(second.getRecentEmoji()).isEmpty());
    const QStringList picked{QStringLiteral("🐶"), QStringLiteral("😀")};
    await(first.setRecentEmoji(picked));
    EXPECT_EQ(await(second.getRecentEmoji()), picked);
    EXPECT_TRUE(fileText().contains(R"("recentEmoji")")) << fileText().toStdString();
    restartHelper();
    IpcRecentEmojiRepository third(startClient());
    EXPECT_EQ(await(third.getRecentEmoji()), picked) << "read back from the file";

    // A value that is no list of texts reads as none; clearing removes the key.
    store_->setString(RecentEmojiRepository::kRecentEmojiKey, QStringLiteral("{\"not\": \"a list\"}"));
    EXPECT_TRUE(await(third.getRecentEmoji()).isEmpty());
    await(third.setRecentEmoji(picked));
    await(third.clear());
    EXPECT_FALSE(fileText().contains(R"("recentEmoji")")) << fileText().toStdString();
    EXPECT_TRUE(await(third.getRecentEmoji()).isEmpty());
}

TEST_F(KeptRecentEmojiTest, APickFromACategoryShowsInTheNextPickerAndAfterARestart) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_.window));
    std::shared_ptr<RecentEmoji> recent = keptRecentEmoji(std::make_shared<IpcRecentEmojiRepository>(startClient()));
    pump();
    EmojiPickerPopover* p = open(recent, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->showsNoRecents());
    p->showTab(2);
    clickCell(p, 0);
    EXPECT_EQ(chosen_, QStringList{"🐶"});

    // Another picker of the same engine, then a search pick, which is not kept.
    p = open(recent, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->shownEmoji(), QStringList{"🐶"});
    QTest::keyClicks(p->searchField()->findChild<QLineEdit*>(), QStringLiteral("grin"));
    clickCell(p, 0);
    p = open(recent, 1);
    clickCell(p, 1);
    EXPECT_EQ(chosen_, (QStringList{"🐶", "😀", "🙂"}));

    // The application restarts: a new helper reads the file, a new window its answer.
    recent.reset();
    restartHelper();
    std::shared_ptr<RecentEmoji> restarted = keptRecentEmoji(std::make_shared<IpcRecentEmojiRepository>(startClient()));
    pump();
    p = open(restarted, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->shownEmoji(), (QStringList{"🙂", "🐶"}));
    window_.grab(QStringLiteral("emoji-recent"), QRect(0, 0, 300, 380));
    EXPECT_TRUE(reported_.empty());
}

// The list is the signed-in person's: a sign-out drops it (and clears the store), and the next
// sign-in reads the store again. A read begun before a drop is not restored after it.
TEST_F(KeptRecentEmojiTest, ASignOutDropsTheListAndTheNextSignInReadsTheStoreAgain) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_.window));
    auto repository = std::make_shared<IpcRecentEmojiRepository>(startClient());
    await(repository->setRecentEmoji({QStringLiteral("🐶")}));
    kit::PublishSubject<bool> signedIn;
    std::shared_ptr<RecentEmoji> recent = keptRecentEmoji(repository, signedIn.stream());
    signedIn.add(true);
    pump();
    EXPECT_EQ(recent->emoji(), QStringList{"🐶"}) << "read for the person signed in at the start";

    signedIn.add(false);
    EXPECT_TRUE(recent->emoji().isEmpty()) << "dropped at once";
    await(repository->clear());
    signedIn.add(true);
    pump();
    EmojiPickerPopover* p = open(recent, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->showsNoRecents());
    p->showTab(1);
    clickCell(p, 0);
    EXPECT_EQ(recent->emoji(), QStringList{"😀"});
    EXPECT_EQ(await(repository->getRecentEmoji()), QStringList{"😀"});

    // Signed out and in again before the store has answered: only the last read counts.
    signedIn.add(false);
    signedIn.add(true);
    signedIn.add(false);
    pump();
    EXPECT_TRUE(recent->emoji().isEmpty());
    signedIn.add(true);
    pump();
    EXPECT_EQ(recent->emoji(), QStringList{"😀"});
    EXPECT_TRUE(reported_.empty());
}

}  // namespace
}  // namespace kept_recent_emoji_tests
}  // namespace quillane
