// The transcript page over a real database file as the list events write it: the meeting read
// once and its utterances followed live, speakers numbered by first appearance, times on either
// clock, the length in whole minutes or "In progress", an unknown meeting reported, the dismiss
// button only inside another route, and a new utterance shown without rebuilding the others.
#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"

#include "kit/async/wait.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// 14:05:00 local time on 15 December 2026 (a Tuesday), as the database keeps it (UTC).
QDateTime localStart() { return QDateTime(QDate(2026, 12, 15), QTime(14, 5), Qt::LocalTime); }
DateTime stored(const QDateTime& value) {
    const QDateTime utc = value.toUTC();
    return zyn::UtcDateTime(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(), utc.time().minute(), utc.time().second());
}

struct MeetingTranscriptFixture : ::testing::Test {
    void SetUp() override {
        kit::runPostedUntilDone(repository->insertMeeting(QStringLiteral("m1"), QStringLiteral("list"), stored(localStart())));
    }
    std::shared_ptr<MeetingTranscriptViewModel> makeViewModel() {
        return std::make_shared<MeetingTranscriptViewModel>(errors, std::make_shared<GetMeetingUseCase>(repository),
                                                            std::make_shared<WatchMeetingUtterancesUseCase>(repository));
    }
    void say(const QString& id, std::int64_t speaker, std::chrono::milliseconds at, const QString& text) {
        kit::runPostedUntilDone(repository->insertMeetingUtterance(id, QStringLiteral("m1"), speaker, at, at + 1s, text));
        pump();
    }
    static void pump() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }
    bool until(const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
        return done();
    }
    // The page on a window of 800 x 600, once it has read the meeting.
    MeetingTranscriptPage* open(const QString& route, HourCycle hourCycle = HourCycle::twentyFour, const QString& meeting = "m1") {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card = new zyn::PageCard(window.get());
        card->setTitle(QStringLiteral("Meeting transcript"));
        MeetingTranscriptPage::Services services{[this] { return makeViewModel(); }, [this] { ++pops; }, hourCycle};
        auto* page = new MeetingTranscriptPage(std::move(services), meeting, route, card);
        card->setContent(page);
        layout->addWidget(card);
        window->show();
        until([&] { return page->isReady(); });
        pump();
        return page;
    }
    // The page over thirty utterances of three speakers, once they are all shown (null if not).
    MeetingTranscriptPage* openWithThirtyUtterances() {
        for (int i = 0; i < 30; ++i)
            kit::runPostedUntilDone(repository->insertMeetingUtterance(QStringLiteral("u%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("m1"), i % 3,
                                                                       std::chrono::seconds(i * 20), std::chrono::seconds(i * 20 + 5),
                                                                       QStringLiteral("Utterance %1 about the launch plan and the screenshots.").arg(i)));
        MeetingTranscriptPage* page = open("/lists/L/transcripts/m1");
        return until([&] { return page->itemCount() == 30; }) ? page : nullptr;
    }
    // Scrolled there, with the frames that follow run.
    static void scrollTo(MeetingTranscriptPage* page, double offset) {
        kit::sliver::SliverScrollView* view = page->scrollView();
        view->viewport().jumpTo(offset);
        for (int i = 0; i < 10; ++i) {
            kit::WindowContext::of(view).scheduler().runFrame();
            pump();
        }
    }
    void grabBoth(const QString& name) {
        const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
        if (dir.isEmpty()) return;
        QTest::qWait(300);
        window->grab().save(QDir(dir).filePath(name + "-light.png"));
        zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
        QTest::qWait(300);
        window->grab().save(QDir(dir).filePath(name + "-dark.png"));
        zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    }

    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDatabaseMeetingsRepository> repository = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    std::unique_ptr<QWidget> window;
    int pops = 0;
};

TEST_F(MeetingTranscriptFixture, SpeakersAreNumberedByFirstAppearanceAndTimedFromTheStart) {
    auto vm = makeViewModel();
    kit::runPostedUntilDone(vm->initialize(QStringLiteral("m1")));
    say("u1", 7, 90s, "first");
    say("u2", 3, 100s, "second");
    say("u3", 7, 110s, "third");
    say("u4", 9, 120s, "fourth");
    ASSERT_EQ(vm->utterancesCount(), 4);
    QList<int> speakers;
    for (int i = 0; i < 4; ++i) speakers << vm->utteranceAt(i).speaker.index;
    EXPECT_EQ(speakers, (QList<int>{0, 1, 0, 2}));
    const UtteranceStub first = vm->utteranceAt(0);
    EXPECT_EQ(first.timestamp, localStart().addSecs(90));
    EXPECT_EQ(meetingTranscriptTime(first.timestamp, HourCycle::twentyFour), "14:06");
    EXPECT_EQ(meetingTranscriptTime(first.timestamp, HourCycle::twelve), "2:06 PM");
    // An earlier utterance arriving later renumbers everyone in order of first appearance.
    say("u0", 9, 10s, "earliest");
    EXPECT_EQ(vm->utteranceAt(0).speaker.index, 0);
    EXPECT_EQ(vm->utteranceAt(1).speaker.index, 1) << "speaker 7 is now the second";
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(MeetingTranscriptFixture, TheLengthIsInWholeMinutesOrInProgress) {
    const struct {
        const char* name;
        std::optional<std::chrono::seconds> length;
        const char* shown;
    } cases[] = {{"running", std::nullopt, "In progress"}, {"59:59", 59min + 59s, "59 minutes"}, {"exactly an hour", 60min, "60 minutes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeetingStub meeting{"m", "l", localStart(), c.length};
        EXPECT_EQ(meetingTranscriptMetadataParts(meeting, HourCycle::twentyFour), (QStringList{"Tue, Dec 15", "14:05", c.shown}));
    }
    EXPECT_EQ(meetingTranscriptMetadataParts(MeetingStub{"m", "l", localStart(), std::nullopt}, HourCycle::twelve)[1], "2:05 PM");
    kit::runPostedUntilDone(repository->updateFinishedAtOnMeeting(QStringLiteral("m1"), stored(localStart().addSecs(59 * 60 + 59))));
    auto vm = makeViewModel();
    kit::runPostedUntilDone(vm->initialize(QStringLiteral("m1")));
    ASSERT_TRUE(vm->meeting());
    EXPECT_EQ(vm->meeting()->duration, std::optional<std::chrono::seconds>(59min + 59s));
}

TEST_F(MeetingTranscriptFixture, AnUnknownMeetingIsReportedAndNotFollowed) {
    auto vm = makeViewModel();
    kit::runPostedUntilDone(vm->initialize(QStringLiteral("nope")));
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"meeting summaries", "view model", "meeting not found"}));
    EXPECT_FALSE(vm->meeting());
    EXPECT_EQ(vm->utterancesCount(), 0);
}

// Over the list (pushed by the talk dialog) the toolbar has the dismiss button, which pops; as
// the transcript's own top-level path it has none.
TEST_F(MeetingTranscriptFixture, TheDismissButtonShowsOnlyInsideAnotherRoute) {
    EXPECT_TRUE(MeetingTranscriptPage::isShownInsideAnotherRoute("/lists/L/transcripts/m1", "m1"));
    EXPECT_FALSE(MeetingTranscriptPage::isShownInsideAnotherRoute("/transcripts/m1", "m1"));
    EXPECT_EQ(MeetingTranscriptPage::openTranscriptDetailsPath("m1"), "transcripts/m1");
    MeetingTranscriptPage* page = open("/transcripts/m1");
    EXPECT_EQ(page->dismissButton(), nullptr);
    page = open("/lists/L/transcripts/m1");
    ASSERT_NE(page->dismissButton(), nullptr);
    page->dismissButton()->activeButton()->props().onPressed();
    EXPECT_EQ(pops, 1);
}

// A running meeting with no utterances shows its metadata and no items; the utterances arrive
// one by one and each shows without the items before it being built again.
TEST_F(MeetingTranscriptFixture, UtterancesArriveLiveWithoutRebuildingTheOthers) {
    MeetingTranscriptPage* page = open("/lists/L/transcripts/m1");
    EXPECT_TRUE(page->metadataText().contains("In progress")) << page->metadataText().toStdString();
    EXPECT_TRUE(page->metadataText().startsWith("Tue, Dec 15")) << page->metadataText().toStdString();
    EXPECT_EQ(page->itemCount(), 0);
    grabBoth("meeting-transcript-empty");
    say("u1", 1, 5s, "Let's go through the launch plan before Friday.");
    say("u2", 2, 20s, "Sure. The landing page copy is ready, the screenshots are not.");
    ASSERT_TRUE(until([&] { return page->itemAt(1) != nullptr; }));
    MeetingTranscriptTimelineItem* first = page->itemAt(0);
    EXPECT_EQ(first->speakerName(), "Speaker 1");
    EXPECT_EQ(page->itemAt(1)->speakerName(), "Speaker 2");
    EXPECT_EQ(first->time(), "14:05");
    // The text selects: a drag over its first word, then all of it.
    const QPoint start(first->mapFrom(window.get(), first->mapTo(window.get(), QPoint(28 + 1, 30))));
    QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(first, start + QPoint(30, 0));
    QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 0));
    EXPECT_TRUE(QString("Let's go through the launch plan before Friday.").startsWith(first->selectedText()));
    EXPECT_FALSE(first->selectedText().isEmpty());
    first->selectAll();
    EXPECT_EQ(first->selectedText(), "Let's go through the launch plan before Friday.");
    say("u3", 1, 40s, "Then screenshots first. I will take them tomorrow morning.");
    ASSERT_TRUE(until([&] { return page->itemAt(2) != nullptr; }));
    EXPECT_EQ(page->itemAt(0), first);
    EXPECT_EQ(first->rebuilds(), 0);
    EXPECT_EQ(page->itemAt(1)->rebuilds(), 0);
    EXPECT_EQ(page->itemAt(2)->utterance().transcript, "Then screenshots first. I will take them tomorrow morning.");
    grabBoth("meeting-transcript");
}

// Scrolled past its heading, the page's toolbar collapses to the title over a blur of what lies
// under it; the blur follows the utterances scrolling under it and the theme, and a layout that
// changes neither keeps the picture it has.
TEST_F(MeetingTranscriptFixture, ScrolledPastTheHeadingTheToolbarBlursTheUtterancesUnderIt) {
    MeetingTranscriptPage* page = openWithThirtyUtterances();
    ASSERT_NE(page, nullptr);
    auto* toolbar = window->findChild<zyn::MutableSliverPageCardToolbar*>("meetingTranscriptToolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_FALSE(toolbar->values().collapsed);
    const auto at = [&](double offset) { scrollTo(page, offset); };
    at(400);
    ASSERT_TRUE(toolbar->values().collapsed);
    ASSERT_TRUE(toolbar->blur()->isVisible());
    const QImage light = toolbar->blur()->grab().toImage();
    at(440);
    const QImage scrolled = toolbar->blur()->grab().toImage();
    EXPECT_NE(scrolled, light) << "the utterances moved under the bar";
    zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    pump();
    at(400);
    const QImage dark = toolbar->blur()->grab().toImage();
    EXPECT_LT(qGray(dark.pixel(dark.width() / 2, dark.height() - 4)), qGray(light.pixel(light.width() / 2, light.height() - 4)))
        << "the dark page's blur is darker";
    zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
    at(440);
    // A new title paints the header again over the same utterances: taken, not blurred again.
    toolbar->blur()->grab();
    const int grabs = toolbar->backdropGrabs(), blurs = toolbar->backdropBlurs();
    toolbar->setTitle(QStringLiteral("Standup"));
    toolbar->blur()->grab();
    EXPECT_EQ(toolbar->backdropGrabs(), grabs + 1);
    EXPECT_EQ(toolbar->backdropBlurs(), blurs) << "nothing moved under it";
    toolbar->setTitle(QStringLiteral("Meeting transcript"));
    at(480);
    toolbar->blur()->grab();
    EXPECT_GT(toolbar->backdropBlurs(), blurs);
    grabBoth("meeting-transcript-collapsed");
}

// The collapsed header's blur is of what lies under it now, also when that changed without a
// layout: switched to the dark theme where it stands, the header is as it is when scrolled away
// and back, and an utterance under it whose text changes (its height does not) shows through
// (the blur was taken at layouts only, so it kept the old picture until the next scroll).
TEST_F(MeetingTranscriptFixture, TheCollapsedHeaderBlursWhatLiesUnderItNow) {
    MeetingTranscriptPage* page = openWithThirtyUtterances();
    ASSERT_NE(page, nullptr);
    auto* toolbar = window->findChild<zyn::MutableSliverPageCardToolbar*>("meetingTranscriptToolbar");
    ASSERT_NE(toolbar, nullptr);
    const auto at = [&](double offset) { scrollTo(page, offset); };
    // Scrolled so that the heading still fades out under the bar (its picture is the strongest).
    at(30);
    ASSERT_TRUE(toolbar->blur()->isVisible());
    // (The blur alone: the bar's dismiss button eases into the new theme's colours.)
    const QImage light = toolbar->blur()->grab().toImage();
    zyn::QuillaneTheme::provide(window.get(), zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    pump();
    const QImage switched = toolbar->blur()->grab().toImage();
    at(300);
    at(30);
    const QImage scrolledBack = toolbar->blur()->grab().toImage();
    EXPECT_NE(switched, light);
    EXPECT_EQ(switched, scrolledBack) << "the blur of the dark page, not of the light one";

    // An utterance under the bar takes its text backwards.
    at(400);
    MeetingTranscriptTimelineItem* under = nullptr;
    int most = 0;
    for (int i = 0; i < 30; ++i)
        if (MeetingTranscriptTimelineItem* item = page->itemAt(i); item && item->parentWidget() == toolbar->parentWidget()) {
            const int overlap = (item->geometry() & toolbar->geometry()).height();
            if (overlap > most) {
                most = overlap;
                under = item;
            }
        }
    ASSERT_NE(under, nullptr);
    const int height = under->height();
    const QImage before = toolbar->grab().toImage();
    UtteranceStub changed = under->utterance();
    std::reverse(changed.transcript.begin(), changed.transcript.end());  // the same letters
    under->setUtterance(changed);
    pump();
    ASSERT_EQ(under->heightForWidth(under->width()), height);
    EXPECT_NE(toolbar->grab().toImage(), before) << "the changed text shows through the blur";
}

}  // namespace
}  // namespace quillane
