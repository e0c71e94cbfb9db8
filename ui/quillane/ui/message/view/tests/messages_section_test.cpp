// The conversation's section in a themed window: the menu of one's own messages and its dialog,
// the suggestion card over its row, and an audio message's player.
#include "ui/quillane/ui/message/view/messages_section.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"
#include "ui/quillane/ui/message/interactive_message_view_model.h"
#include "ui/quillane/ui/message/view/audio_waveform_player.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/mobile_menu.h"
#include "ui/zyn_native_extensions/overlay_widget.h"

#include <QApplication>
#include <QDir>
#include <QPointingDevice>
#include <QPointer>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace quillane {
namespace {

using zyn::desktop_menu::DrawnMenu;

// Plays nothing; says nothing (the player's own state logic has its own tests).
class SilentPlayer final : public AudioPlayer {
public:
    // The play calls finish at once and emit nothing, so a clip counts as playing only when a test
    // adds a state or a position to the subjects below.
    QCoro::Task<> playAsset(QString) override { co_return; }
    QCoro::Task<> playFile(QString) override { co_return; }
    QCoro::Task<> playNetwork(QUrl) override { co_return; }
    void pause() override {}
    void resume() override {}
    void seek(std::chrono::milliseconds) override {}
    void stop() override {}
    void release() override {}
    kit::Stream<std::chrono::milliseconds> durationChanged() override { return durations.stream(); }
    kit::Stream<std::chrono::milliseconds> positionChanged() override { return positions.stream(); }
    kit::Stream<AudioPlayerState> stateChanged() override { return states.stream(); }
    // Public so that tests can play the device's part: whatever is added here reaches the view
    // model through the streams above.
    kit::PublishSubject<std::chrono::milliseconds> durations, positions;
    kit::PublishSubject<AudioPlayerState> states;
};

// Hosts one section in a window whose timers run on a fake clock. The callbacks write what they
// were asked to do into `log`, so a test checks an action by its lines and their order.
class MessagesSectionTest : public ::testing::Test {
protected:
    // Declared before `scope`, which refers to it, and before the widgets, so it is destroyed
    // after them.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    QWidget window;
    MessagesSection* section = nullptr;
    QStringList log;
    // One subject feeds every card, because `watchMessage` ignores the id it is asked for. A test
    // that shows two suggestions would send each added row to both.
    kit::PublishSubject<rows::Message> cardRow;
    // Borrowed pointers: each player belongs to the audio service made with it. Use one only while
    // its message is still shown.
    std::vector<SilentPlayer*> players;
    // Weak, so that the fixture does not keep a view model alive and a test can see it go. The
    // size also counts how often the section asked for a player.
    std::vector<std::weak_ptr<AudioWaveformPlayerViewModel>> made;

    void SetUp() override {
        window.resize(500, 700);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        MessagesSection::Props props;
        props.taskId = "t1";
        props.horizontalInset = 24;
        props.engine = &engine;
        props.onDelete = [this](const QString& id) { log << "delete " + id; };
        props.makeInteractiveViewModel = [this] {
            InteractiveMessageViewModel::Services services;
            services.watchMessage = [this](QString) { return cardRow.stream(); };
            // Finds no task, so the cards here work from the message and its row alone.
            services.getTask = [](QString) -> QCoro::Task<std::optional<Task>> { co_return std::nullopt; };
            services.changeDueDate = [this](QString id, std::optional<DueDate> due) -> QCoro::Task<> {
                log << "due " + id + " " + (due ? due->toString() : QStringLiteral("none"));
                co_return;
            };
            services.dismissMessage = [this](QString task, QString message, QString reason) -> QCoro::Task<> {
                log << "dismiss " + task + " " + message + " " + reason;
                co_return;
            };
            // A fixed day, so that the result does not depend on the date the test runs.
            services.today = [] { return zyn::LocalDate(2026, 12, 30); };
            return std::make_shared<InteractiveMessageViewModel>(std::move(services));
        };
        props.makeAudioPlayerViewModel = [this](bool own) {
            auto player = std::make_unique<SilentPlayer>();
            // The pointer has to be taken before the move in the next line; afterwards `player` is
            // null.
            players.push_back(player.get());
            auto service = std::make_shared<AudioService>(std::move(player), QStringList{QDir::tempPath()});
            auto vm = std::make_shared<AudioWaveformPlayerViewModel>(std::move(service), nullptr, own);
            made.push_back(vm);
            return vm;
        };
        section = new MessagesSection(std::move(props), &window);
        // The window has no layout, so the section gets its size by hand and keeps it until a test
        // resizes it.
        section->setGeometry(window.rect());
        window.show();
        // Keyboard focus is given only within the active window, and the dialog test reads the
        // application's focus widget.
        QApplication::setActiveWindow(&window);
    }
    void TearDown() override {
        // `log`, `cardRow`, `players` and `made` are declared after `window` and so are destroyed
        // before it. Left to the window's destructor, the section would outlive the members its
        // callbacks refer to.
        delete section;
        // Moves time on while the clock and the window still exist, so that delayed work left by
        // the test comes due here and not in the middle of destruction.
        clock.elapse(std::chrono::seconds(2));
    }
    static ChatMessage message(const QString& id, bool own, MessageType type = MessageType::text, QString text = "Hi") {
        ChatMessage m;
        m.id = id;
        m.message = std::move(text);
        m.isAuthorCurrentUser = own;
        m.displayName = own ? "Me Myself" : "Anna Smith";
        m.authorId = own ? "me" : "anna";
        m.messageType = type;
        // Noon UTC falls on December 29 in local time from UTC-12 up to just under UTC+12.
        // Messages made here therefore share one day, which puts the header at row 0 and the first
        // message at row 1.
        m.createdAt = zyn::UtcDateTime(2026, 12, 29, 12, 0);
        return m;
    }
    // Looks the menu up among the window's descendants. Hidden ones are passed over, since a
    // closed menu may still exist for a while.
    DrawnMenu* openMenu() {
        for (DrawnMenu* menu : window.findChildren<DrawnMenu*>())
            if (menu->isVisible()) return menu;
        return nullptr;
    }
    QWidget* shownDialog() {
        for (QWidget* dialog : window.findChildren<QWidget*>("deleteMessageDialog")) {
            bool closing = false;
            // A dialog on its way out is recognised by itself or an ancestor ignoring the mouse.
            // The attribute has to be looked for on each parent, because `testAttribute` reads one
            // widget only. Without this, a dialog still fading would count as open.
            for (const QWidget* w = dialog; w; w = w->parentWidget()) closing = closing || w->testAttribute(Qt::WA_TransparentForMouseEvents);
            if (!closing && dialog->isVisible()) return dialog;
        }
        return nullptr;
    }
    // Moves the fake clock by 500 ms in five steps. Events and time alternate because handling an
    // event can start a timer, and that timer can post further events; one long step would not
    // follow such a chain.
    void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.elapse(std::chrono::milliseconds(100));
        }
    }
};

// Only one's own message offers a menu, with "Delete message" alone; it asks first: Escape
// deletes nothing, Enter deletes.
TEST_F(MessagesSectionTest, OwnMessagesOfferDeleteWhichAsksFirst) {
    section->setMessages({message("theirs", false), message("mine", true)});
    settle();
    EXPECT_FALSE(section->openMenu("theirs", window.mapToGlobal(QPoint(100, 100))));
    settle();
    EXPECT_EQ(openMenu(), nullptr);

    // The keyboard is the page's, where the menu gives it back.
    section->setFocusPolicy(Qt::StrongFocus);
    // Escape has to come first: `log` is not cleared between the rounds, so after a deletion the
    // Escape round could no longer expect it empty.
    for (const int answer : {Qt::Key_Escape, Qt::Key_Return}) {
        // The dialog of the round before took the keyboard, so each round starts by giving it to
        // the section again.
        section->setFocus();
        ASSERT_TRUE(section->openMenu("mine", window.mapToGlobal(QPoint(300, 100))));
        settle();
        DrawnMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        // Down puts the selection on the only entry and Return chooses it.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        // The menu may delete itself once closed. The guarded pointer turns null then, so the wait
        // below accepts both a hidden and a deleted menu.
        QPointer<DrawnMenu> going(menu);
        // The menu fades out on real time, then runs the choice.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !going || !going->isVisible(); }, 3000)) << "the menu closes with the choice";
        settle();
        QWidget* dialog = shownDialog();
        // Only helps to read a failure: it names the visible widgets and the log before the
        // assertion below ends the test.
        if (!dialog) {
            QStringList names;
            for (QWidget* w : QApplication::allWidgets()) if (!w->objectName().isEmpty() && w->isVisible()) names << w->objectName();
            ADD_FAILURE() << names.join(", ").toStdString() << " log " << log.join(",").toStdString();
        }
        ASSERT_NE(dialog, nullptr) << "the menu's action asks first";
        // Has to be fatal, as the next lines dereference the focus widget.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "delete") << "Delete has the keyboard";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(answer));
        settle();
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_EQ(log, answer == Qt::Key_Escape ? QStringList{} : QStringList{"delete mine"});
    }
}

// A finger held on one's own message opens its menu as a touch menu beside the lifted bubble, and
// a tap on its entry asks first, as the pointer's menu does; another person's message lifts nothing.
TEST_F(MessagesSectionTest, AFingerHeldOnOnesOwnMessageOpensItsTouchMenu) {
    using zyn::drag_interaction::OverlayWidget;
    section->setMessages({message("theirs", false), message("mine", true)});
    settle();
    QPointingDevice* finger = QTest::createTouchDevice();
    const auto hold = [&](const QString& id) {
        const QWidget* bubble = window.findChild<QWidget*>("taskDetailsMessage:" + id);
        // Inside a lambda a failed assertion leaves the lambda only; the test itself goes on.
        ASSERT_NE(bubble, nullptr) << id.toStdString();
        const QPoint at = bubble->mapTo(&window, bubble->rect().center());
        // The touch sequence is sent when this temporary is destroyed at the end of the statement,
        // so the press has arrived before the clock moves.
        QTest::touchEvent(&window, finger).press(0, at);
        // The hold is measured on the fake clock, so the test does not wait a real second.
        clock.elapse(std::chrono::milliseconds(1000));
        QTest::touchEvent(&window, finger).release(0, at);
        clock.elapse(std::chrono::milliseconds(100));
    };
    // Tried first, while no overlay can be left from the other hold.
    hold("theirs");
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    hold("mine");
    const auto overlay = OverlayWidget::shownIn(&window);
    ASSERT_TRUE(overlay);
    const auto levels = overlay->menuStack()->levels();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].rows.size(), 1u);
    // Compared with the localised string, so the check holds in whichever language is current.
    EXPECT_EQ(levels[0].rows[0].title, AppLocalizations::current().messagesContextMenuDelete());
    // A row's rectangle is relative to its menu, so the menu's corner is added to get a point of
    // the window. A row centred at (80, 20) in a menu at (150, 300) is tapped at (230, 320).
    const QPoint entry = (levels[0].rows[0].rect.center() + overlay->geometry().menu->rect.topLeft()).toPoint();
    QTest::touchEvent(&window, finger).press(1, entry);
    // Short enough to be a tap and not another hold.
    clock.elapse(std::chrono::milliseconds(40));
    QTest::touchEvent(&window, finger).release(1, entry);
    settle();
    EXPECT_FALSE(OverlayWidget::shownIn(&window));
    EXPECT_NE(shownDialog(), nullptr) << "the entry asks first";
    // Choosing the entry deletes nothing by itself; the callback waits for the dialog's answer.
    EXPECT_TRUE(log.isEmpty());
}

// The suggestion: nothing actionable before its row; then the question with its buttons, the
// new due of "Change due date" and its answer; the row's answer turns the card into its line.
TEST_F(MessagesSectionTest, TheSuggestionCardAsksThenShowsItsAnswer) {
    // The text of a suggestion is a number of seconds: 259200 / 86400 = 3, the "3 days" of the
    // question expected below.
    section->setMessages({message("s1", true, MessageType::dueDateChangeSuggested, "259200")});
    settle();
    // `value(1)` skips the day's header, and gives an empty string instead of failing hard when
    // there is no such row.
    EXPECT_EQ(section->shownRows().value(1), "s1 card This due date change suggestion was dismissed");
    rows::Message row;
    row.uuid = "s1";
    row.taskId = "t1";
    row.content = "259200";
    row.messageType = MessageType::dueDateChangeSuggested;
    cardRow.add(row);
    settle();
    EXPECT_EQ(section->shownRows().value(1),
              "s1 card Looks like this task is overdue.\nHow about we set a new due date for 3 days from today?");
    auto* change = window.findChild<zyn::ZynButton*>("suggestionChangeDueDate");
    ASSERT_NE(change, nullptr);
    ASSERT_NE(window.findChild<zyn::ZynButton*>("suggestionRemove"), nullptr);
    ASSERT_NE(window.findChild<zyn::ZynButton*>("messageAlertDismiss"), nullptr);
    // Calls the button's handler directly, so the check does not depend on where the button is
    // laid out.
    change->props().onPressed();
    settle();
    // Comparing the whole list checks the order as well: the due date is changed first, then the
    // message is dismissed with the reason.
    EXPECT_EQ(log, (QStringList{"due t1 DueDate(due: TaskDue.date(date: 2027-01-01), repetition: null)", "dismiss t1 s1 setNewDueDate"}));
    // The services here only write to the log, so the card learns of its answer the way it would
    // from storage: the same row comes again, now with a choice.
    row.dismissChoice = "setNewDueDate";
    cardRow.add(row);
    settle();
    EXPECT_EQ(section->shownRows().value(1), "s1 card This due date change suggestion was dismissed");
    // `processEvents` alone does not carry out `deleteLater` here, and `findChild` would still
    // find a button that is waiting to be deleted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<zyn::ZynButton*>("suggestionChangeDueDate"), nullptr);
    // Made again with other messages, the card keeps its answer.
    section->setMessages({message("s1", true, MessageType::dueDateChangeSuggested, "259200"), message("m2", true)});
    settle();
    EXPECT_EQ(section->shownRows().value(1), "s1 card This due date change suggestion was dismissed");
}

// An audio message of 3 minutes 5 seconds shows 03:05 in its player; one without its address or
// metadata shows an idle 00:00.
TEST_F(MessagesSectionTest, AnAudioMessageShowsItsLength) {
    ChatMessage audio = message("a1", false, MessageType::audio, "");
    audio.mediaUrl = "https://files.example.com/a.m4a";
    // The duration is in microseconds: 185000000 is 185 seconds, which is 3 * 60 + 5 and so reads
    // 03:05.
    audio.metadata = R"({"waveformResponse": {"format": "json", "sample_rate": 100, "duration": 185000000, "data": [-20, -10, -30]}, "duration": 185000000})";
    section->setMessages({audio, message("a2", true, MessageType::audio, "")});
    settle();
    const QStringList rows = section->shownRows();
    ASSERT_EQ(rows.size(), 3) << rows.join(" | ").toStdString();
    // Only the start and the end are compared, because the time of day between them depends on the
    // local time zone.
    EXPECT_TRUE(rows[1].startsWith("a1 theirs ") && rows[1].endsWith(" audio 03:05")) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].startsWith("a2 mine ") && rows[2].endsWith(" audio 00:00")) << rows[2].toStdString();
}

// Keyed by id: a message arriving, one delivered earlier in its day, one removed, one edited, a
// late suggestion and a day's last message gone each change their own row (and header) only;
// every other row stays the same widget, and the menu open on one's own message stays open.
TEST_F(MessagesSectionTest, OnlyTheRowsOfWhatChangedAreMadeOrDropped) {
    const auto at = [](const QString& id, int day, int minute, bool own = false, MessageType type = MessageType::text, QString text = "Hi") {
        ChatMessage m = message(id, own, type, std::move(text));
        // Replaces the noon that `message` sets, so that the messages can be spread over days and
        // minutes.
        m.createdAt = zyn::UtcDateTime(2026, 12, day, 9, minute);
        return m;
    };
    // The shown rows' widgets by message id, or by a header's text.
    const auto widgets = [&] {
        std::map<QString, QWidget*> out;
        for (QWidget* row : section->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A dropped row can remain a hidden child until it is deleted, and must not count as
            // shown.
            if (row->isHidden()) continue;
            const QString id = row->property("messageId").toString();
            // A row without a message id is a day's header, which is a label; the cast relies on
            // that.
            out[id.isEmpty() ? static_cast<QLabel*>(row)->text() : id] = row;
        }
        return out;
    };
    // The rows' order: message ids, "|" for a header.
    const auto order = [&] {
        QStringList out;
        // A header such as "Monday, December 28" is told by its comma. A message row has none
        // here, and its first word is the id. A text with a comma in a suggestion would be
        // mistaken for a header.
        for (const QString& row : section->shownRows()) out << (row.contains(u',') ? QStringLiteral("|") : row.section(u' ', 0, 0));
        return out.join(u' ');
    };
    std::vector<ChatMessage> shown{at("a", 28, 0, true), at("b", 28, 5), at("c", 29, 0, true)};
    ASSERT_TRUE(section->setMessages(shown));
    settle();
    ASSERT_EQ(order(), "| a b | c");
    // The menu belongs to "a", the one message no step edits, moves or removes, so it has to stay
    // open through them all.
    ASSERT_TRUE(section->openMenu("a", window.mapToGlobal(QPoint(300, 40))));
    settle();
    ASSERT_NE(openMenu(), nullptr);

    // One change to the list and what it may touch. `change` edits the same vector each time, so
    // the steps build on one another and their indices hold in this order only.
    struct Step {
        const char* what;
        std::function<void(std::vector<ChatMessage>&)> change;
        QStringList made;  // rows (ids, headers' texts) new or made again
        QStringList gone;
        const char* order;
    };
    // The late suggestion at 9:30 is put before "c" of 9:00 and is expected to stay there: within
    // a day the delivered order counts, not the time.
    const std::vector<Step> steps{
        {"a message arrives on a new day", [&](auto& m) { m.push_back(at("d", 30, 0)); }, {"d", "Wednesday, December 30"}, {}, "| a b | c | d"},
        {"one delivered earlier in its day", [&](auto& m) { m.insert(m.begin() + 1, at("x", 28, 2)); }, {"x"}, {}, "| a x b | c | d"},
        {"one removed", [&](auto& m) { m.erase(m.begin() + 2); }, {}, {"b"}, "| a x | c | d"},
        {"one edited", [&](auto& m) { m[2].message = "Edited"; }, {"c"}, {}, "| a x | c | d"},
        {"a late suggestion", [&](auto& m) { m.insert(m.begin() + 2, at("s", 29, 30, true, MessageType::dueDateChangeSuggested, "259200")); },
         {"s"}, {}, "| a x | s c | d"},
        {"a day's last message removed", [&](auto& m) { m.pop_back(); }, {}, {"d", "Wednesday, December 30"}, "| a x | s c"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const auto before = widgets();
        step.change(shown);
        ASSERT_TRUE(section->setMessages(shown));
        settle();
        EXPECT_EQ(order(), step.order);
        const auto after = widgets();
        for (const auto& [key, widget] : after) {
            if (step.made.contains(key)) {
                // A made row is either new or, when its message was edited, another widget under
                // the same key.
                EXPECT_NE(before.count(key) ? before.at(key) : nullptr, widget) << key.toStdString() << " made";
            } else {
                // Fatal, because `at` in the next line throws for a missing key.
                ASSERT_TRUE(before.count(key)) << key.toStdString() << " appeared unasked";
                EXPECT_EQ(before.at(key), widget) << key.toStdString() << " is the same widget";
            }
        }
        for (const QString& key : step.gone) EXPECT_FALSE(after.count(key)) << key.toStdString() << " gone";
        // Only keys that were not there before add to the count; an edited row replaces its own.
        // The first step goes from 5 rows to 7 (the message and its header), the last from 8 to 6.
        EXPECT_EQ(after.size(), before.size() + std::size_t(std::count_if(step.made.begin(), step.made.end(), [&](const QString& k) { return !before.count(k); })) -
                                    std::size_t(step.gone.size()));
        EXPECT_NE(openMenu(), nullptr) << "the menu stays open";
    }
    // The fixture gives no `makeTextViewModel`, so there are no styled texts to list, and the
    // edited words are looked for in the row's labels instead.
    EXPECT_EQ(section->shownTexts().size(), 0u) << "texts without styling view models";
    const auto edited = widgets().at("c");
    EXPECT_TRUE(edited->findChildren<QLabel*>().size() > 0);
    bool shows = false;
    for (const QLabel* label : edited->findChildren<QLabel*>()) shows = shows || label->text() == "Edited";
    EXPECT_TRUE(shows) << "the edited text shows";
    // At its height, the rows stand one under the other, and rowAt and rowTop read them.
    section->resize(section->width(), section->heightForWidth(section->width()));
    settle();
    int y = 0;
    for (const QString& row : {QString("Monday, December 28"), QString("a"), QString("x"), QString("Tuesday, December 29"), QString("s"), QString("c")}) {
        const QWidget* widget = widgets().at(row);
        EXPECT_EQ(widget->y(), y) << row.toStdString();
        EXPECT_GT(widget->height(), 0) << row.toStdString();
        // `bottom()` is the last pixel inside the rectangle, so the next row starts one below it:
        // a row at 0 with a height of 30 ends at 29 and the next one is expected at 30.
        y = widget->geometry().bottom() + 1;
        // Asks one pixel below the row's top, so that `below` has to be 1 if it is measured from
        // the row and not from the section.
        const auto point = section->rowAt(widget->y() + 1);
        ASSERT_TRUE(point) << row.toStdString();
        EXPECT_EQ(point->below, 1);
        // The key goes back through `rowTop` and has to give the same top, which is what a
        // scrolling host relies on to hold its place.
        EXPECT_EQ(section->rowTop(point->key), widget->y());
    }
}

// A clip plays on while the rows are made again (a new message, another theme): its player is
// kept by message id; it stops with its message's removal.
TEST_F(MessagesSectionTest, AClipPlaysOnWhileTheRowsAreMadeAgain) {
    ChatMessage audio = message("a1", false, MessageType::audio, "");
    audio.mediaUrl = "https://files.example.com/a.m4a";
    audio.metadata = R"({"waveformResponse": {"format": "json", "sample_rate": 100, "duration": 185000000, "data": [-20, -10, -30]}, "duration": 185000000})";
    section->setMessages({audio});
    settle();
    ASSERT_EQ(made.size(), 1u);
    players[0]->states.add(AudioPlayerState::playing);
    // 65 of the 185 seconds have been played, which leaves 120, shown as 02:00.
    players[0]->positions.add(std::chrono::milliseconds(65'000));
    settle();
    EXPECT_TRUE(section->shownRows().value(1).endsWith(" audio 02:00")) << section->shownRows().join(" | ").toStdString();

    section->setMessages({audio, message("m2", true)});
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    settle();
    // The factory was not called again, although the list and the theme both changed.
    EXPECT_EQ(made.size(), 1u) << "the same player";
    ASSERT_FALSE(made[0].expired());
    EXPECT_FALSE(made[0].lock()->isDisposed());
    // No position was added since, so the time left can only come from the player that was kept.
    EXPECT_TRUE(section->shownRows().value(1).endsWith(" audio 02:00")) << section->shownRows().join(" | ").toStdString();

    section->setMessages({message("m2", true)});
    settle();
    // Either will do, since something else may still hold the view model for a moment after it was
    // disposed. `lock()` is reached only when it has not expired.
    EXPECT_TRUE(made[0].expired() || made[0].lock()->isDisposed()) << "gone with its message";
}

}  // namespace
}  // namespace quillane
