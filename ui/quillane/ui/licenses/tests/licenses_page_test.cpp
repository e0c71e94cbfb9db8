// The licences page in a themed window over real and hand-made registries: entries shown in
// arrival order (repeats kept, names joined), the failure line only, the loading icon until the
// stream ends, items built as they scroll into view; and the bundled registry's texts.
#include "ui/quillane/ui/licenses/licenses_page.h"

#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/state_switcher.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// A registry under the test's hand: entries and the end (or a failure) come when the test says.
struct HeldSource {
    // Empty until a page reads the source; a second page's read replaces the first page's
    // handlers.
    LicenseStreamHandlers handlers;
    int reads = 0;
    LicenseSource source() {
        // Only stores the handlers and calls none, so the page stays in its loading state until
        // the test acts. The lambda holds this object's address, so the source must not be called
        // after the object is gone.
        return [this](QObject*, LicenseStreamHandlers h) {
            ++reads;
            handlers = std::move(h);
        };
    }
};

// Gives each test a fresh window of 900 by 700 with a theme. Pages become children of that window
// and go with it.
class LicensesPageTest : public ::testing::Test {
protected:
    QWidget window;

    void SetUp() override {
        window.resize(900, 700);
        // The theme is in place before a page is opened, since the page's widgets look it up
        // through their parents.
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
    }

    // Each call adds a further page beside those already open; none is replaced. Reading starts in
    // the page's constructor, before it is shown.
    LicensesPage* open(LicenseSource source) {
        auto* page = new LicensesPage(std::move(source), &window);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }

    // The items the list has built, by index.
    static std::vector<LicenseItem*> builtItems(LicensesPage* page) {
        std::vector<LicenseItem*> items;
        // Call this only in the loaded state, as list() is null before it. Rows not built give
        // null and are skipped, so positions in the result equal entry indexes only when every row
        // is built.
        for (int i = 0; i < static_cast<int>(page->entries().size()); ++i)
            if (auto* item = qobject_cast<LicenseItem*>(page->list()->rowFor(i))) items.push_back(item);
        return items;
    }
};

TEST_F(LicensesPageTest, EntriesShowInArrivalOrderWithRepeatsKeptAndNamesJoined) {
    HeldSource held;
    LicensesPage* page = open(held.source());
    // The constructor has already read the source, so no event needs processing before this count.
    ASSERT_EQ(held.reads, 1);
    EXPECT_EQ(page->state(), LicensesPage::State::loading);
    EXPECT_NE(page->switcher()->child()->findChild<zyn::LoadingIcon*>(), nullptr) << "a loading icon until the stream ends";

    const std::vector<LicenseEntry> sent = {
        {{"zlib"}, {"Copyright Jean-loup Gailly and Mark Adler.", "Permission is granted."}},
        {{"libA", "libB", "libC"}, {"Shared text."}},
        {{"zlib"}, {"A second zlib licence."}},
    };
    // The handlers are called directly, without the event loop, so the page's state can be checked
    // straight after each call.
    for (const LicenseEntry& e : sent) held.handlers.entry(e);
    EXPECT_EQ(page->state(), LicensesPage::State::loading) << "entries alone do not end the loading";
    held.handlers.done();
    ASSERT_EQ(page->state(), LicensesPage::State::loaded);
    EXPECT_EQ(page->entries(), sent) << "no sorting, grouping or merging";
    // Checked before the event loop runs again, while the fade begun by done() cannot have
    // finished; the wait after it then lets the 300 ms pass.
    EXPECT_TRUE(page->switcher()->isSwitching()) << "the states cross-fade";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->switcher()->isSwitching(); }, 10000));

    // Lays the rows out at once, so that their geometry can be read below without waiting for
    // events.
    page->scrollView()->layoutNow();
    const auto items = builtItems(page);
    ASSERT_EQ(items.size(), 3u);
    struct Shown {
        const char* heading;
        const char* text;
    };
    const Shown expected[] = {
        {"zlib", "\nCopyright Jean-loup Gailly and Mark Adler.\n\nPermission is granted.\n\n"},
        {"libA, libB, libC", "\nShared text.\n\n"},
        {"zlib", "\nA second zlib licence.\n\n"},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->heading(), QString::fromUtf8(expected[i].heading)) << i;
        EXPECT_EQ(items[i]->text(), QString::fromUtf8(expected[i].text)) << i;
        // QRect::bottom() is the last row of pixels inside: an item at 100 with a height of 180
        // ends at 279, and the next may start at 280. The last item has no follower and is
        // compared with a bound far beyond the list.
        EXPECT_LT(items[i]->geometry().bottom(), (i + 1 < items.size() ? items[i + 1]->geometry().top() : 1 << 20)) << "stacked in order";
    }
    // The page's top space and the space under the title; the title's own height comes on top, so
    // this is a lower bound.
    EXPECT_GE(items[0]->geometry().top(), 64 + 24) << "the list starts with the space and the large title";

    // Late calls after the end change nothing.
    held.handlers.entry({{"late"}, {"x"}});
    // Both calls find the state already loaded, which is what the page's handlers check before
    // they act.
    held.handlers.failed(QStringLiteral("late"));
    EXPECT_EQ(page->entries().size(), 3u);
    EXPECT_EQ(page->state(), LicensesPage::State::loaded);
}

TEST_F(LicensesPageTest, AFailureShowsOnlyTheErrorLineAndIsNotRetried) {
    HeldSource held;
    LicensesPage* page = open(held.source());
    // An entry comes first, so the test also shows that a partly filled registry gives no list
    // once it fails.
    held.handlers.entry({{"zlib"}, {"text"}});
    held.handlers.failed(QStringLiteral("disk gone"));
    ASSERT_EQ(page->state(), LicensesPage::State::failed);
    EXPECT_EQ(page->switcher()->child()->objectName(), QStringLiteral("licensesError"));
    EXPECT_EQ(page->scrollView(), nullptr) << "no list after a failure";
    EXPECT_EQ(page->findChildren<LicenseItem*>().size(), 0);
    // An end that follows the failure must not bring the list up over the error line.
    held.handlers.done();
    EXPECT_EQ(page->state(), LicensesPage::State::failed);
    EXPECT_EQ(held.reads, 1) << "nothing is retried";

    // Each page reads the registry afresh.
    open(held.source());
    // The same HeldSource serves both pages, so its count shows one read for each.
    EXPECT_EQ(held.reads, 2);
}

TEST_F(LicensesPageTest, ALongRegistryIsBuiltItemByItemAsItScrolls) {
    HeldSource held;
    LicensesPage* page = open(held.source());
    // Enough to overflow the window many times: an item takes at least 49 for its divider and
    // space, so 300 need at least 14700 against a window height of 700.
    const int count = 300;
    for (int i = 0; i < count; ++i) held.handlers.entry({{QStringLiteral("package %1").arg(i)}, {QStringLiteral("Licence text %1.").arg(i)}});
    held.handlers.done();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->switcher()->isSwitching(); }, 10000));
    page->scrollView()->layoutNow();
    const std::size_t atTop = builtItems(page).size();
    EXPECT_GT(atTop, 0u);
    // With at least 49 per item, no more than about 15 fit into 700; the limit leaves room for
    // rows built ahead of the visible area.
    EXPECT_LT(atTop, 40u) << "only the items near the visible area are built";
    EXPECT_EQ(page->list()->rowFor(count - 1), nullptr);

    // Scrolls in steps, laying out after each, until the last row exists. The cap of 400 steps,
    // 240000 in all, makes a list that never builds it fail the test and not hang it.
    for (int i = 0; i < 400 && !page->list()->rowFor(count - 1); ++i) {
        page->scrollView()->scrollBy(600);
        page->scrollView()->layoutNow();
    }
    auto* last = qobject_cast<LicenseItem*>(page->list()->rowFor(count - 1));
    ASSERT_NE(last, nullptr) << "scrolling to the end builds the last item";
    EXPECT_EQ(last->heading(), QStringLiteral("package 299"));
    // The first rows were built at the top; were they kept while scrolling, the count would grow
    // towards 300.
    EXPECT_LT(builtItems(page).size(), 60u) << "items scrolled away are let go";
}

TEST(LicenseRegistryTest, TheBundledRegistryStreamsEveryLinkedComponentWithItsText) {
    QObject context;
    std::vector<LicenseEntry> got;
    bool done = false;
    QString failure;
    // The handlers are given in member order: entry, done, failed.
    bundledLicenses()(&context, {[&](LicenseEntry e) { got.push_back(std::move(e)); }, [&] { done = true; }, [&](QString why) { failure = why; }});
    EXPECT_TRUE(got.empty()) << "entries are posted, never delivered inside the call";
    // Waits for either outcome, so a failed read is reported with its reason at once and does not
    // run into the time limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done || !failure.isEmpty(); }, 10000));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QStringList names;
    for (const LicenseEntry& e : got) names += e.packages;
    for (const char* component : {"Qt", "QCoro", "SQLite", "PCRE2", "protobuf", "nlohmann-json", "libgumbo", "libpulse", "xkbcommon", "Inter", "Noto Color Emoji"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(component))) << component;
    // One paragraph alone would suggest that a text was not split or was cut short.
    for (const LicenseEntry& e : got) EXPECT_GE(e.paragraphs.size(), 2) << e.packages.join(", ").toStdString();
    // Rows arrive in table order, and Qt is the first of them.
    const LicenseEntry& qt = got.front();
    EXPECT_TRUE(qt.paragraphs.join(' ').contains(QStringLiteral("GNU LESSER GENERAL PUBLIC LICENSE"))) << "Qt's entry carries the LGPL text";
}

TEST(LicenseRegistryTest, AnUnreadableTextFailsTheStreamAfterTheEntriesBeforeIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile good(dir.filePath("good.txt"));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    // Covers each joining rule: unindented fields start new lines, indented lines join with a
    // space, a lone "." ends a paragraph, and two blank lines in a row end one without adding an
    // empty one.
    good.write("Files: *\nCopyright: 2020 Someone\nLicense: MIT\n Permission is hereby\n granted.\n .\n THE SOFTWARE IS PROVIDED.\n\n\nSecond paragraph.\n");
    good.close();
    QObject context;
    std::vector<LicenseEntry> got;
    bool done = false;
    QString failure;
    // The unreadable row stands between two readable ones, so the test sees both that the first is
    // delivered and that the third is not.
    licenseSourceFromFiles({{{"good"}, {good.fileName()}}, {{"missing"}, {dir.filePath("missing.txt")}}, {{"after"}, {good.fileName()}}})(
        &context, {[&](LicenseEntry e) { got.push_back(std::move(e)); }, [&] { done = true; }, [&](QString why) { failure = why; }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failure.isEmpty(); }, 10000));
    EXPECT_FALSE(done) << "a failure is not reported as the end";
    ASSERT_EQ(got.size(), 1u) << "nothing after the failure";
    EXPECT_EQ(got[0].paragraphs, (QStringList{"Files: *\nCopyright: 2020 Someone\nLicense: MIT Permission is hereby granted.", "THE SOFTWARE IS PROVIDED.",
                                              "Second paragraph."}));
    EXPECT_TRUE(failure.contains(QStringLiteral("missing.txt")));
}

TEST(LicenseRegistryTest, NothingArrivesOnceTheReaderIsGone) {
    // Held by pointer so that it can be destroyed after the read was started but before the event
    // loop has run.
    auto context = std::make_unique<QObject>();
    int calls = 0;
    bundledLicenses()(context.get(), {[&](LicenseEntry) { ++calls; }, [&] { ++calls; }, [&](QString) { ++calls; }});
    context.reset();
    QObject probe;
    bool later = false;
    // Posted after the reader's first step, this timer shows that the loop has turned, so a count
    // of zero means more than that nothing has had time to run.
    QTimer::singleShot(0, &probe, [&] { later = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return later; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

TEST_F(LicensesPageTest, TheBundledRegistryFillsThePage) {
    LicensesPage* page = open(bundledLicenses());
    EXPECT_EQ(page->state(), LicensesPage::State::loading) << "the registry's entries come later";
    // The state becomes loaded before the cross-fade is over, so both are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state() == LicensesPage::State::loaded && !page->switcher()->isSwitching(); }, 10000));
    ASSERT_EQ(page->entries().size(), bundledLicenseFiles().size());
    page->scrollView()->layoutNow();
    auto* first = qobject_cast<LicenseItem*>(page->list()->rowFor(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->heading(), QStringLiteral("Qt"));

    // For looking at: QUILLANE_GRAB_DIR gets the page at its top and scrolled, light and dark.
    const QByteArray dir = qgetenv("QUILLANE_GRAB_DIR");
    // Without the variable the test ends here; the part below only saves pictures and checks
    // nothing.
    if (dir.isEmpty()) return;
    for (const bool dark : {false, true}) {
        const auto data = dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData();
        zyn::QuillaneTheme::provide(&window, data);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        page->scrollView()->layoutNow();
        // Lets the event loop run for a while, so that pending updates are handled before the
        // window is grabbed.
        QTest::qWait(300);
        window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/licenses-") + theme + QStringLiteral(".png"));
        page->scrollView()->scrollBy(500);
        page->scrollView()->layoutNow();
        QTest::qWait(300);
        window.grab().save(QString::fromUtf8(dir) + QStringLiteral("/licenses-scrolled-") + theme + QStringLiteral(".png"));
        // Back to the top, so that the next theme's first picture shows the same place.
        page->scrollView()->scrollBy(-500);
        page->scrollView()->layoutNow();
    }
}

}  // namespace
}  // namespace quillane
