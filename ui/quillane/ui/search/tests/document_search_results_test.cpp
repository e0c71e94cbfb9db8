/*
 * Drives the found lists of a search twice: first the results widget alone over its view model,
 * then a whole search page where tasks stand beside the lists. ListSources plays the data side:
 * its subjects deliver lists, nesting and starred ids when a test adds them, and a star or emoji
 * request is merely written to `calls`. A request therefore changes nothing on screen until the
 * test feeds the matching subject, as the real watches would. The fixture's tests set the term on
 * the model, while the page tests type it into the field. In the page tests the tasks are added
 * after typing, because the task watch starts with the first change of the term.
 */
#include "ui/quillane/ui/search/document_search_results.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/search/document_search_view_model.h"
#include "ui/quillane/ui/search/search_page.h"
#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace document_search_results_tests {
namespace {

// The same emoji goes to each list, so a test about emojis has to set a different one on the
// result, as the one for "roof" does.
ShareableDocumentModel list(const QString& id, const QString& title, bool shared = false) {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    d.emoji = QStringLiteral("📁");
    d.isShared = shared;
    return d;
}

// The lists' watches as subjects the test feeds, and every use-case call and opening.
struct ListSources {
    // Adding to one of these is the sole way a test changes what the model sees; the use-case
    // lambdas below leave them alone.
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<DocumentSearchViewModel::Forest> forest;
    kit::PublishSubject<QSet<QString>> starred;
    QStringList calls;

    // The lambdas capture `this`, so a ListSources has to stay at its address for as long as a
    // model made from it uses the services. Models made by several calls share the same subjects
    // and the same `calls`.
    std::shared_ptr<DocumentSearchViewModel> make() {
        DocumentSearchViewModel::Services s;
        s.watchAllShareableDocuments = [this] { return documents.stream(); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchStarredDocumentIds = [this] { return starred.stream(); };
        // Records the request without touching `starred`, which lets a test look at the row
        // between the request and the answer. The id is taken by value, so the coroutine owns its
        // copy.
        s.starDocument = [this](QString id) -> QCoro::Task<> {
            calls << "star " + id;
            co_return;
        };
        s.unstarDocument = [this](QString id) -> QCoro::Task<> {
            calls << "unstar " + id;
            co_return;
        };
        s.updateEmoji = [this](QString id, QString emoji) -> QCoro::Task<> {
            calls << "emoji " + id + " " + emoji;
            co_return;
        };
        return std::make_shared<DocumentSearchViewModel>(std::move(s));
    }
    // Home > Projects > Roof plan; Groceries on its own, shared.
    void feed() {
        // The nesting is sent before the lists, so the ancestors are known when the titles arrive.
        // The order of the vector matters too: rows are expected as groceries, home, projects,
        // roof, whichever of them a term finds.
        DocumentSearchViewModel::Forest f;
        f.addNode("home");
        f.addChild("home", "projects");
        f.addChild("projects", "roof");
        f.addNode("groceries");
        forest.add(f);
        documents.add({list("groceries", "Groceries", true), list("home", "Home"), list("projects", "Projects"), list("roof", "Roof plan")});
    }
};

// Fixture with the results widget in a shown window, its lists fed and the term still empty.
// `sources` is declared before `model` because the model's initializer calls `sources.make()`. The
// window owns `results` as its Qt parent, so no test deletes it.
class DocumentSearchResultsTest : public ::testing::Test {
protected:
    QWidget window;
    ListSources sources;
    std::shared_ptr<DocumentSearchViewModel> model = sources.make();
    // Ids passed to `openList`, in order; a test that expects no opening checks that it is still
    // empty.
    QStringList opened;
    DocumentSearchResults* results = nullptr;

    // The theme is provided before the widget is made under the window, and the model is
    // initialized before the feed so that its watches receive it. The events processed at the end
    // let the window show and lay out before a test clicks or compares positions.
    void SetUp() override {
        window.resize(600, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        model->initialize();
        sources.feed();
        DocumentSearchResults::Props props;
        props.model = model;
        props.openList = [this](const QString& id) { opened << id; };
        results = new DocumentSearchResults(std::move(props), &window);
        results->setGeometry(0, 0, 600, 300);
        window.show();
        QApplication::processEvents();
    }
    QStringList shownIds() const {
        QStringList ids;
        for (SearchDocumentResultItem* row : results->rows()) ids << row->props().document.id;
        return ids;
    }
    // Gives nullptr when the list has no row. The pointer is good only until the next change of
    // term or lists, which can delete the row, so tests look it up again or hold it in a QPointer.
    SearchDocumentResultItem* row(const QString& id) const {
        for (SearchDocumentResultItem* r : results->rows())
            if (r->props().document.id == id) return r;
        return nullptr;
    }
};

TEST_F(DocumentSearchResultsTest, RowsFollowTheTermWithTheirParentsAndSharedMark) {
    // The lists have already arrived here, so it is the empty term that leaves the widget without
    // rows and hidden.
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_FALSE(results->isVisible());
    // An "o" occurs in all four titles: Groceries, Home, Projects and Roof plan.
    model->setSearchTerm("o");
    EXPECT_EQ(shownIds(), (QStringList{"groceries", "home", "projects", "roof"}));
    EXPECT_TRUE(results->isVisible());
    model->setSearchTerm("roof");
    ASSERT_EQ(shownIds(), QStringList{"roof"});
    SearchDocumentResultItem* roof = row("roof");
    // Top-most ancestor first, down to the direct parent.
    ASSERT_NE(roof->parentsButton(), nullptr);
    EXPECT_EQ(roof->props().parentTitles, (QStringList{"Home", "Projects"}));
    EXPECT_FALSE(roof->showsSharedMark());
    model->setSearchTerm("groc");
    SearchDocumentResultItem* groceries = row("groceries");
    ASSERT_NE(groceries, nullptr);
    EXPECT_EQ(groceries->parentsButton(), nullptr);  // a top-level list has no parents button
    EXPECT_TRUE(groceries->showsSharedMark());
    // A renamed parent shows its new title.
    model->setSearchTerm("roof");
    // The nesting is not sent again, so the ancestors stay home and projects; just the title
    // looked up for "home" differs. Groceries is missing from this emission, which does not matter
    // for the term "roof".
    sources.documents.add({list("home", "House"), list("projects", "Projects"), list("roof", "Roof plan")});
    EXPECT_EQ(row("roof")->props().parentTitles, (QStringList{"House", "Projects"}));
}

// A keystroke keeps the rows of lists that still show as they did (their widgets and the focus),
// drops the others and makes rows only for new or changed lists, in the lists' order.
TEST_F(DocumentSearchResultsTest, RowsThatStillShowAsTheyDidAreKeptAcrossTerms) {
    model->setSearchTerm("o");
    ASSERT_EQ(shownIds(), (QStringList{"groceries", "home", "projects", "roof"}));
    // A QPointer turns null when its widget is deleted, which tells a row that was destroyed from
    // one that was merely hidden.
    const QPointer<SearchDocumentResultItem> home = row("home");
    const QPointer<SearchDocumentResultItem> projects = row("projects");
    const QPointer<SearchDocumentResultItem> groceries = row("groceries");
    // A widget has keyboard focus only inside the active window, so without this the `hasFocus()`
    // check below could not hold.
    QApplication::setActiveWindow(&window);
    projects->setFocus(Qt::OtherFocusReason);
    // "oj" occurs in "Projects" alone, so one row must survive and three must go.
    model->setSearchTerm("oj");
    EXPECT_EQ(shownIds(), QStringList{"projects"});
    EXPECT_EQ(row("projects"), projects.data()) << "the same row";
    EXPECT_TRUE(projects->hasFocus());
    // No events were processed since the term changed, so the rows have to be deleted at once;
    // with `deleteLater()` these pointers would still be set here.
    EXPECT_TRUE(home.isNull() && groceries.isNull()) << "the rows of lists no longer found are gone";
    model->setSearchTerm("o");
    EXPECT_EQ(shownIds(), (QStringList{"groceries", "home", "projects", "roof"})) << "back in the lists' order";
    EXPECT_EQ(row("projects"), projects.data());
    // A list that changed gets a row of its own with what it shows now; the others stay.
    const QPointer<SearchDocumentResultItem> roof = row("roof");
    // Only the title of "roof" differs from the first feed. The other three compare equal to what
    // their rows show and keep their widgets.
    sources.documents.add({list("groceries", "Groceries", true), list("home", "Home"), list("projects", "Projects"), list("roof", "Roof repair")});
    ASSERT_EQ(shownIds(), (QStringList{"groceries", "home", "projects", "roof"}));
    EXPECT_EQ(row("projects"), projects.data());
    EXPECT_TRUE(roof.isNull());
    EXPECT_EQ(row("roof")->props().document.title, "Roof repair");
    // The layout moves the rows when events are processed; before that, a new row need not be at
    // its final position.
    QApplication::processEvents();
    // Compares each of the four rows with the one above it, so a kept row left at an old position,
    // or a new one appended at the end, fails.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_GT(results->rows()[i]->y(), results->rows()[i - 1]->y()) << "laid out in order";
    }
}

TEST_F(DocumentSearchResultsTest, ARowOpensItsListAndAParentOpensThatList) {
    model->setSearchTerm("roof");
    SearchDocumentResultItem* roof = row("roof");
    ASSERT_NE(roof, nullptr);
    // On the title, right of the emoji.
    QTest::mouseClick(roof->tile(), Qt::LeftButton, {}, QPoint(roof->tile()->leadingWidth() + 60, roof->height() / 2));
    EXPECT_EQ(opened, QStringList{"roof"});
    // Counted from the top-most ancestor: 0 is Home, 1 is Projects.
    roof->props().onParentChosen(0);
    roof->props().onParentChosen(1);
    EXPECT_EQ(opened, (QStringList{"roof", "home", "projects"}));
    // `hasFocus()` is also true when a focus proxy holds the focus, so the key is sent to the
    // application's focus widget and not to the row.
    roof->setFocus();
    ASSERT_TRUE(roof->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The entry before was "projects", so "roof" at the end can only come from the Return key.
    EXPECT_EQ(opened.last(), QStringLiteral("roof"));
}

TEST_F(DocumentSearchResultsTest, TheStarAsksTheUseCasesAndShowsWhatTheStarredIdsSay) {
    model->setSearchTerm("groc");
    SearchDocumentResultItem* groceries = row("groceries");
    ASSERT_NE(groceries, nullptr);
    groceries->setFocus();
    ASSERT_TRUE(groceries->hasFocus());
    // Ctrl+D on the focused row asks for the star, the same request its star button makes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(sources.calls, QStringList{"star groceries"});
    EXPECT_FALSE(row("groceries")->props().isStarred);  // not until the starred ids come back
    // Plays the answer of the watch. The row must take the new state in place: a replaced row
    // would lose the keyboard focus checked below.
    sources.starred.add({"groceries"});
    ASSERT_TRUE(row("groceries")->props().isStarred);
    EXPECT_EQ(row("groceries"), groceries) << "the row stays, its star fading to the new state";
    EXPECT_TRUE(groceries->tile()->starToggle()->props().value);
    // The tooltip names what the next click does, so a starred list offers the removal.
    EXPECT_EQ(groceries->starButton()->props().tooltip, QStringLiteral("Remove from favorites"));
    EXPECT_TRUE(row("groceries")->hasFocus()) << "the row keeps the keyboard";
    // The row is starred now, so the same button has to ask for the opposite, giving "unstar" as
    // the second call.
    QTest::mouseClick(row("groceries")->starButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(sources.calls, (QStringList{"star groceries", "unstar groceries"}));
    EXPECT_TRUE(opened.isEmpty()) << "the star is not a click on the row";
}

TEST_F(DocumentSearchResultsTest, AnEmojiChosenForARowGoesToItsListAndStaysAfterTheListsComeBack) {
    model->setSearchTerm("roof");
    ASSERT_NE(row("roof"), nullptr);
    ASSERT_NE(row("roof")->emojiButton(), nullptr);
    // Stands in for a choice in the emoji picker, which is not opened here.
    row("roof")->emojiButton()->emojiSelected(QStringLiteral("🏠"));
    QApplication::processEvents();
    EXPECT_EQ(sources.calls, QStringList{QStringLiteral("emoji roof 🏠")});
    // The list as it comes back after the update. The row is looked up anew afterwards, because a
    // changed list may get a new widget.
    ShareableDocumentModel roof = list("roof", "Roof plan");
    roof.emoji = QStringLiteral("🏠");
    sources.documents.add({list("home", "Home"), list("projects", "Projects"), roof});
    EXPECT_EQ(row("roof")->emojiButton()->emoji(), QStringLiteral("🏠"));
    EXPECT_TRUE(opened.isEmpty()) << "choosing an emoji does not open the list";
}

// A search page over the given tasks and lists, filling the shown window, the lists fed.
SearchPage* makePage(QWidget& window, kit::PublishSubject<std::vector<TaskItemModel>>& tasks, ListSources& sources) {
    SearchPage::Services s;
    s.model.watchAllTasks = [&tasks] { return tasks.stream(); };
    s.recognizers = testing::sharedRecognizers();
    s.makeDocumentSearch = [&sources] { return sources.make(); };
    auto* page = new SearchPage(std::move(s), &window);
    page->setGeometry(window.rect());
    window.show();
    sources.feed();
    return page;
}

// A light window of the given height holding a search page over the rig's tasks and lists.
struct SearchPageRig {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    kit::PublishSubject<std::vector<TaskItemModel>> tasks;
    ListSources sources;
    SearchPage* page = nullptr;

    explicit SearchPageRig(int height) {
        window.resize(600, height);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        page = makePage(window, tasks, sources);
    }
};

TEST(SearchPageListsTest, ATermThatFindsOnlyListsShowsThemInsteadOfThePlaceholder) {
    SearchPageRig rig(500);
    SearchPage* page = rig.page;
    auto& tasks = rig.tasks;
    // Typed letter by letter, so the page sees "r", "ro", "roo" and "roof" in turn. The first
    // letter starts the task watch that the next line answers with no tasks.
    QTest::keyClicks(&page->field()->field(), QStringLiteral("roof"));
    tasks.add({});
    QApplication::processEvents();
    ASSERT_NE(page->documentResults(), nullptr);
    EXPECT_EQ(page->documentResults()->rows().size(), 1u);
    EXPECT_TRUE(page->documentResults()->isVisible());
    EXPECT_FALSE(page->placeholder()->isVisible());
    // A term that finds nothing at all says so.
    QTest::keyClicks(&page->field()->field(), QStringLiteral("zzz"));
    QApplication::processEvents();
    EXPECT_TRUE(page->placeholder()->isVisible());
    EXPECT_EQ(page->placeholder()->text(), QStringLiteral("Oops, seems like we ran out of results..."));
    delete page;
}

// The arrows walk the results top to bottom, the found lists first, and Up from the first result
// gives the keyboard back to the term.
TEST(SearchPageListsTest, ArrowKeysWalkTheListsThenTheTasksAndUpFromTheTopReturnsToTheTerm) {
    SearchPageRig rig(700);
    SearchPage* page = rig.page;
    auto& tasks = rig.tasks;
    QApplication::setActiveWindow(&rig.window);
    TaskItemModel gutter;
    gutter.id = "t1";
    gutter.title = "Projector cable";
    TaskItemModel quote = gutter;
    quote.id = "t2";
    quote.title = "Projected costs";
    // "proj" finds the list Projects and both tasks, which gives the walk below one list row and
    // two task rows.
    QTest::keyClicks(&page->field()->field(), QStringLiteral("proj"));
    tasks.add({gutter, quote});
    QApplication::processEvents();
    ASSERT_EQ(page->documentResults()->rows().size(), 1u) << "Projects";
    ASSERT_EQ(page->list()->rows().size(), 2u);
    QWidget* field = &page->field()->field();
    QWidget* list = page->documentResults()->rows()[0];
    QWidget* first = page->list()->rows()[0];
    QWidget* second = page->list()->rows()[1];
    // Focus may rest on a child of a row, such as its title editor, so a descendant counts as well
    // as the widget itself.
    const auto holds = [](QWidget* widget) {
        QWidget* focused = QApplication::focusWidget();
        return focused && (focused == widget || widget->isAncestorOf(focused));
    };
    // One key press and the widget that must hold the focus after it; `name` identifies the step
    // in a failure message.
    struct Step {
        Qt::Key key;
        QWidget* then;
        const char* name;
    };
    // The steps form one walk, each starting where the one before ended: down from the term over
    // the list to the second task, then back the same way.
    for (const Step& step : {Step{Qt::Key_Down, list, "the term to the found list"}, Step{Qt::Key_Down, first, "the last list to the first task"},
                             Step{Qt::Key_Down, second, "between the tasks, the list's own move"},
                             Step{Qt::Key_Up, first, "back up between the tasks"}, Step{Qt::Key_Up, list, "the first task to the last list"},
                             Step{Qt::Key_Up, field, "the first result to the term"}}) {
        // The key goes to whichever widget has the focus, so the page has to handle arrows coming
        // from the field, a list row and a task row alike.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_TRUE(holds(step.then)) << step.name << ": " << QApplication::focusWidget()->objectName().toStdString();
    }
    EXPECT_EQ(page->model().searchTerm(), "proj") << "the term is as typed";
    // Without lists found, Up from the first task goes straight to the term.
    QTest::keyClicks(field, QStringLiteral("ector"));
    QApplication::processEvents();
    // Accepts a results widget without rows as well as a hidden one, since either leaves nothing
    // to stop at between the term and the tasks.
    ASSERT_TRUE(page->documentResults()->rows().empty() || !page->documentResults()->isVisible());
    QTest::keyClick(field, Qt::Key_Down);
    ASSERT_TRUE(holds(page->list()->rows()[0]));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(holds(field));
    delete page;
}

// Each theme: the doodle of an empty term is painted (its red glass shows in the page), then the
// lists and the tasks a term finds. QUILLANE_GRAB_DIR keeps the pictures.
TEST(SearchPageListsTest, PlaceholdersPaintTheirDoodleAndResultsShowBothKinds) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    // Empty when the variable is not set; the test then saves no picture and still makes all its
    // checks.
    const QString dir = qEnvironmentVariable("QUILLANE_GRAB_DIR");
    for (const bool dark : {false, true}) {
        QWidget window;
        window.resize(720, 560);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light,
                                                           dark ? zyn::Brightness::dark : zyn::Brightness::light));
        // Fills the window with the theme's own background, so the grabbed image shows the page on
        // the color it is meant for in both themes.
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, zyn::QuillaneTheme::of(&window).colorScheme().background);
        window.setPalette(palette);
        kit::PublishSubject<std::vector<TaskItemModel>> tasks;
        ListSources sources;
        SearchPage* page = makePage(window, tasks, sources);
        QApplication::processEvents();
        const QString suffix = dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        const QImage empty = window.grab().toImage();
        if (!dir.isEmpty()) empty.save(dir + "/search-empty" + suffix);
        int red = 0;
        for (int y = 0; y < empty.height(); ++y)
            for (int x = 0; x < empty.width(); ++x) {
                const QColor c = empty.pixelColor(x, y);
                // Counts strongly red pixels: (230, 60, 50) counts, while white fails on green and
                // blue and black fails on red. Neither a light nor a dark neutral background adds
                // to the number.
                if (c.red() > 200 && c.green() < 120 && c.blue() < 110) ++red;
            }
        // Asks for more than 50 such pixels, so a few stray ones at an edge do not pass for a
        // painted doodle.
        EXPECT_GT(red, 50) << "the doodle's glass is painted";
        TaskItemModel roofTask;
        roofTask.id = "t1";
        roofTask.title = "Fix the roof gutter";
        TaskItemModel paint;
        paint.id = "t2";
        paint.title = "Roofer's quote";
        // Any value marks the task as completed, the time itself is not checked. A completed task
        // must still be among the results, hence two task rows below.
        paint.completedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
        QTest::keyClicks(&page->field()->field(), QStringLiteral("roof"));
        tasks.add({roofTask, paint});
        QApplication::processEvents();
        EXPECT_EQ(page->documentResults()->rows().size(), 1u);
        EXPECT_EQ(page->list()->rows().size(), 2u);
        EXPECT_FALSE(page->placeholder()->isVisible());
        if (!dir.isEmpty()) window.grab().save(dir + "/search-results" + suffix);
        // Turns the term into "roofzzz", so the list and both tasks go and the placeholder
        // returns.
        QTest::keyClicks(&page->field()->field(), QStringLiteral("zzz"));
        QApplication::processEvents();
        EXPECT_TRUE(page->placeholder()->isVisible());
        if (!dir.isEmpty()) window.grab().save(dir + "/search-none" + suffix);
        // Ends the page while `tasks` and `sources`, which its services refer to, still exist; the
        // window would delete it only after them.
        delete page;
    }
}

}  // namespace
}  // namespace document_search_results_tests
}  // namespace quillane
