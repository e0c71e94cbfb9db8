/*
 * Builds seven gallery pages that show feature widgets over data kept in memory, and registers
 * each builder under a page name. A builder takes the dark flag and a parent, gets its page from
 * zyn::gallery::themedPage, fills it through layouts and returns it. State that callbacks need
 * after the builder has returned lives behind a shared_ptr that the lambdas copy. Actions that can
 * only be shown once the page stands run from single-shot timers bound to a widget. User actions
 * are reported as lines on standard output through say.
 */
#include "ui/quillane/gallery/feature_blocks_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/banner/educational_banner_controller.h"
#include "ui/quillane/ui/common/dialogs/confirmation_dialog.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/common/scaffolds/scaffolds.h"
#include "ui/quillane/ui/common/search/search_popover_controller.h"
#include "ui/quillane/ui/image_search/view/image_search_view.h"
#include "ui/quillane/ui/common/search/view/search_views.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <map>
#include <set>
#include <memory>

namespace quillane::gallery {

// Qt::endl flushes as well as ending the line, so a reader on a pipe gets each line at once and in
// the order of the calls.
void say(const QString& line) {
    QTextStream out(stdout);
    out << line << Qt::endl;
}

namespace {

// The suppressed kinds of the page, kept in memory.
ConfirmationDialog::Services memoryServices(std::shared_ptr<DialogSet> suppressed) {
    // Both lambdas hold the same set, so a kind stored by suppressDialog is seen by the next
    // suppressedDialogs call. Neither body waits on anything: a QCoro task starts at once, so each
    // finishes inside the call and doesn't touch its captures later.
    ConfirmationDialog::Services s;
    s.suppressedDialogs = [suppressed]() -> QCoro::Task<DialogSet> { co_return *suppressed; };
    s.suppressDialog = [suppressed](DoNotShowAgainDialogType type) -> QCoro::Task<> {
        // Adding a kind twice leaves one entry, as the set is a plain sequence that would
        // otherwise take duplicates.
        if (std::find(suppressed->begin(), suppressed->end(), type) == suppressed->end()) suppressed->push_back(type);
        co_return;
    };
    return s;
}

// Shows the confirmation dialog in two ways: embedded as an ordinary child of the page, and opened
// through ConfirmationDialog::show from a button. The second path writes its answer both to the
// label under the button and to standard output.
QWidget* featureBlocksPage(bool dark, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(8);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(24, 24, 24, 24);

    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("confirmation: delete one task"), page), 0, 0);
    // Placed straight in the grid instead of through show, so it stands in the page as a plain
    // widget and no coroutine waits for its answer.
    auto* card = new ConfirmationDialog(
        ConfirmationDialog::Props{texts.deleteTaskConfirmationDialogTitle(), texts.deleteTaskConfirmationDialogDescription(), texts.deleteLabel(), {}},
        page);
    grid->addWidget(card, 1, 0);

    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("confirmation: convert a sublist (Enter confirms, Escape cancels)"), page), 0, 1);
    // Made once per page and shared by every press of the button, so a suppressed kind stays
    // suppressed for later presses and is forgotten when a new page is built.
    auto suppressed = std::make_shared<DialogSet>();
    QLabel* answer = zyn::gallery::galleryCaption(QStringLiteral("No answer yet"), page);
    answer->setObjectName(QStringLiteral("confirmationAnswer"));
    // Becomes null when the label is deleted. The coroutine below may resume long after the press,
    // so it must not hold a bare pointer.
    QPointer<QLabel> shownAnswer(answer);
    zyn::ZynButton::Props ask;
    ask.label = QStringLiteral("Ask");
    ask.onPressed = [page, suppressed, shownAnswer] {
        // Said before the modal opens: it stands, with the focus, once the call returns.
        say(QStringLiteral("confirmation: asking"));
        // Looked up again at the press, so the dialog takes the texts current at that moment and
        // the stored lambda keeps no reference to the builder's local name.
        const AppLocalizations& texts = AppLocalizations::current();
        auto asking = ConfirmationDialog::show(page, memoryServices(suppressed), texts.continueLabel(), DoNotShowAgainDialogType::convertSublistConfirmation,
                                               texts.convertSublistConfirmationDialogTitle());
        // The task and the label are passed as parameters, not captured. Parameters are moved into
        // the coroutine's own frame, while captures would stay in the temporary lambda, which is
        // gone by the time co_await resumes.
        kit::startDetached([](QCoro::Task<bool> asking, QPointer<QLabel> label) -> QCoro::Task<> {
            const bool confirmed = co_await std::move(asking);
            // The page may have closed while the question stood. The label is then skipped, but
            // the answer is still printed.
            if (label) label->setText(confirmed ? QStringLiteral("Confirmed") : QStringLiteral("Cancelled"));
            say(confirmed ? QStringLiteral("confirmation: confirmed") : QStringLiteral("confirmation: cancelled"));
        }(std::move(asking), shownAnswer));
    };
    auto* button = new zyn::ZynButton(std::move(ask), page);
    button->setObjectName(QStringLiteral("askConfirmation"));
    auto* cell = new QVBoxLayout;
    cell->setSpacing(8);
    cell->addWidget(button, 0, Qt::AlignLeft);
    cell->addWidget(answer, 0, Qt::AlignLeft);
    cell->addStretch(1);
    grid->addLayout(cell, 1, 1);
    // Row 2 holds nothing and takes the spare height, so the captions and the two cells stay at
    // the top of the page.
    grid->setRowStretch(2, 1);
    // Where the button stands in its window, once the page is laid out.
    QTimer::singleShot(200, button, [button] {
        // The position is relative to the window, not to the screen or the page. The timer is
        // bound to the button, so nothing runs if the button is deleted within the 200
        // milliseconds.
        const QPoint centre = button->mapTo(button->window(), button->rect().center());
        say(QStringLiteral("ask button at %1,%2").arg(centre.x()).arg(centre.y()));
    });
    return page;
}

// The banners of the four task pages over an account kept in memory: "Dismiss" stores the
// dismissal, which then collapses the banner; "Show again" takes it back.
QWidget* bannersPage(bool dark, QWidget* parent) {
    // Each kind gets a caption, a controller from the factory and a banner that works through that
    // controller. The controllers reach the account only through the services, so a dismissal
    // travels from the service into the subject for its banner id and out through the watched
    // stream.
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(760, 520);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(0);
    column->setContentsMargins(24, 24, 24, 24);
    struct Account {
        // Keyed by banner id. Indexing creates a missing subject, so watching, dismissing and the
        // first answer may come in any order. Nodes of a std::map don't move, so adding one id
        // leaves the subjects of the others where they are.
        std::map<QString, kit::PublishSubject<bool>> dismissed;
        // Held by unique_ptr because the banners keep the raw pointers: the vector may reallocate
        // as it grows, but the controllers themselves stay in place.
        std::vector<std::unique_ptr<EducationalBannerController>> controllers;
    };
    auto account = std::make_shared<Account>();
    EducationalBannerControllerFactory::Services s;
    s.watchBannerIsDismissed = [account](QString id) { return account->dismissed[id].stream(); };
    s.dismissBanner = [account](QString id) -> QCoro::Task<> {
        account->dismissed[id].add(true);
        co_return;
    };
    // Links and analytics events are swallowed, so trying the banners opens no browser and records
    // nothing.
    s.openUrl = [](QString) {};
    s.track = [](AnalyticsEvent) {};
    s.helpCenterUrl = QStringLiteral("https://help.example.org");
    const EducationalBannerControllerFactory factory(std::move(s));
    for (const auto& kind : educationalBannerKinds()) {
        column->addWidget(zyn::gallery::galleryCaption(kind.bannerId, page));
        column->addSpacing(6);
        // Stored before the banner is made, since the next line takes the raw pointer from the
        // back of the vector.
        account->controllers.push_back(factory.create(kind.bannerId));
        auto* banner = new EducationalBanner({account->controllers.back().get(), kind.text(), factory.linkFor(kind.articlePath)}, page);
        banner->setObjectName(kind.bannerId);
        column->addWidget(banner);
    }
    zyn::ZynButton::Props again;
    again.label = QStringLiteral("Show again");
    again.onPressed = [account] {
        // Only ids already in the map are reached. That covers each banner, because the timer
        // below indexes the map with every kind.
        for (auto& [id, subject] : account->dismissed) subject.add(false);
    };
    column->addWidget(new zyn::ZynButton(std::move(again), page), 0, Qt::AlignLeft);
    column->addStretch(1);
    // The account answers once the page stands: the banners expand then.
    QTimer::singleShot(0, page, [account] {
        // False means not dismissed. Sending it from a zero timer delays it until control is back
        // in the event loop, after all the banners have been created.
        for (const auto& kind : educationalBannerKinds()) account->dismissed[kind.bannerId].add(false);
    });
    QObject::connect(page, &QObject::destroyed, [account] { account->controllers.clear(); });
    return page;
}

// A task that cannot be reached at a nested route (with its back button), a list at a top-level
// one, and the photo search's failure.
QWidget* errorPagesPage(bool dark, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(1180, 520);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(8);
    grid->setHorizontalSpacing(24);
    grid->setContentsMargins(24, 24, 24, 24);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("task not found at lists/a/tasks/b"), page), 0, 0);
    // Both not-found pages get the same first callback, which answers false, and the same empty
    // last one. What sets them apart is the resource kind and the location that the middle
    // callback returns.
    grid->addWidget(makeResourceNotFoundPage(ResourceKind::task, {[] { return false; }, [] { return QStringLiteral("/lists/a/tasks/b"); }, [] {}}, page), 1, 0);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("list not found at lists/a"), page), 0, 1);
    grid->addWidget(makeResourceNotFoundPage(ResourceKind::list, {[] { return false; }, [] { return QStringLiteral("/lists/a"); }, [] {}}, page), 1, 1);
    grid->addWidget(zyn::gallery::galleryCaption(QStringLiteral("photo search failed"), page), 0, 2);
    grid->addWidget(new ErrorIndicator(texts.unsplashSearchErrorTitle(), texts.unsplashSearchErrorDescription(), page), 1, 2);
    // Equal stretch gives the three examples the same share of the width, whatever their texts
    // need. Row 1 then takes all the height that the captions leave.
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    grid->setRowStretch(1, 1);
    return page;
}

// The people search of a share popover over people kept in memory: typing filters them by name
// or e-mail, the arrows move the highlight, Enter or a click shows the pick; a pending invitee
// draws the placeholder avatar.
QWidget* personSearchPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(460, 460);
    // Shared by the search field, the result list and the callbacks. The field and the list get
    // the address of the controller, so the state has to stay alive, at a fixed place, for as long
    // as either may use it.
    struct State {
        SearchPopoverController controller;
        std::vector<std::shared_ptr<const SearchItem>> everyone;
        QPointer<QWidget> list;
    };
    auto state = std::make_shared<State>();
    const char* const names[][2] = {{"Ada Lovelace", "ada@example.org"},   {"Alan Turing", "alan@example.org"},
                                    {"Grace Hopper", "grace@example.org"}, {"Katherine Johnson", "katherine@example.org"},
                                    {"Edsger Dijkstra", "edsger@example.org"}, {"Barbara Liskov", "barbara@example.org"},
                                    {"Donald Knuth", "don@example.org"},   {"Margaret Hamilton", "margaret@example.org"}};
    int n = 0;
    for (const auto& [name, email] : names) {
        // Ids run from u0 to u7 in the order of the table. Index 5, the sixth person, is the
        // pending one; the others are active.
        state->everyone.push_back(std::make_shared<SearchUser>(QStringLiteral("u%1").arg(n), QString::fromUtf8(name), std::nullopt,
                                                               QString::fromUtf8(email), n == 5 ? UserStatus::pending : UserStatus::active));
        ++n;
    }
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    QLabel* picked = zyn::gallery::galleryCaption(QStringLiteral("Nobody picked yet"), page);
    picked->setObjectName(QStringLiteral("personPicked"));
    QPointer<QLabel> shownPick(picked);
    auto* holder = new QWidget(page);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    // Given to both the field and the result list, so a pick made in either one ends in the same
    // label text and the same printed line.
    const auto onPicked = [shownPick](const std::shared_ptr<const SearchItem>& item) {
        if (shownPick) shownPick->setText(QStringLiteral("Picked: ") + item->name);
        say(QStringLiteral("picked: ") + item->name);
    };
    state->controller.selectedIndexChanged().addListener([state] {
        // There may be no highlighted item, for example when a search finds nobody, so the null
        // case is printed as "none".
        const auto item = state->controller.selectedItem();
        say(QStringLiteral("highlight: ") + (item ? item->name : QStringLiteral("none")));
    });
    // Runs on each change of the term: filters the people, hands the result to the controller,
    // then replaces the whole list widget instead of updating its rows.
    const auto showResults = [state, holder, holderLayout, onPicked](const QString& term) {
        std::vector<std::shared_ptr<const SearchItem>> found;
        // Spaces around the term and letter case don't count: " HOP " becomes "hop", which is
        // found only in "Grace Hopper".
        const QString t = term.trimmed().toLower();
        for (const auto& item : state->everyone) {
            // The cast is unchecked. It holds because the loop above puts nothing but SearchUser
            // objects into everyone; another kind of item there would need a check here and in the
            // row builder.
            const auto& user = static_cast<const SearchUser&>(*item);
            // An empty term finds nobody, where contains alone would match everybody. The address
            // counts as a whole, so the starting term "a" finds all eight people through
            // "example".
            if (!t.isEmpty() && (user.name.toLower().contains(t) || user.email.toLower().contains(t))) found.push_back(item);
        }
        // The controller and the new list get the same vector in the same order, so a highlighted
        // index means the same person in both.
        state->controller.updateItems(found);
        // Null on the first run, where delete does nothing. Later it removes the old list from the
        // layout too, so two lists never stand in the holder together.
        delete state->list;
        SearchResultList::Props p;
        p.controller = &state->controller;
        p.items = found;
        p.rowBuilder = [](const std::shared_ptr<const SearchItem>& item) {
            const auto& user = static_cast<const SearchUser&>(*item);
            return new SearchTile(makeSearchUserAvatar(user), user.name, user.email);
        };
        p.onItemSelected = onPicked;
        auto* list = new SearchResultList(std::move(p), holder);
        list->setObjectName(QStringLiteral("personResults"));
        holderLayout->addWidget(list);
        state->list = list;
    };
    SearchItemField::Props field;
    field.controller = &state->controller;
    field.onSearchTermChanged = showResults;
    field.onItemSelected = onPicked;
    field.onEscape = [shownPick] {
        if (shownPick) shownPick->setText(QStringLiteral("Escape in the empty field"));
        say(QStringLiteral("escape"));
    };
    field.autofocus = true;
    field.bordered = true;
    auto* search = new SearchItemField(std::move(field), page);
    search->setObjectName(QStringLiteral("personSearchField"));
    search->setMinimumHeight(40);
    column->addWidget(search);
    column->addWidget(holder, 1);
    column->addWidget(picked);
    // A term to start from, so the page shows results at once.
    QTimer::singleShot(0, search, [search] {
        // Setting the text comes first, because the caret offset 1 is valid only once the
        // one-letter text is there. It puts the caret at the end, ready for more typing.
        search->controller().setText(kit::editor::AttributedText(QStringLiteral("a")));
        search->controller().setSelection(kit::editor::TextSelection::collapsed(1));
    });
    QObject::connect(page, &QObject::destroyed, [state] { state->controller.dispose(); });
    return page;
}

// A photo of the gallery's catalogue: painted from its id (two colours and a sun), so no picture
// is stored or fetched.
class PaintedPhoto final : public QWidget {
public:
    // The same id gives the same seed and so the same picture at each repaint. The seed is
    // unsigned, which keeps the remainders below from going negative and the hues within 0 to 359.
    explicit PaintedPhoto(const QString& id) : seed_(static_cast<unsigned>(qHash(id))) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Three values come from one seed. With 1234 the top hue is 1234 % 360 = 154, the bottom
        // hue is 1234 / 7 = 176, and the sun stands at 0.25 + 34 / 100 = 0.59 of the width.
        const QColor top = QColor::fromHsv(static_cast<int>(seed_ % 360), 90, 235);
        const QColor bottom = QColor::fromHsv(static_cast<int>((seed_ / 7) % 360), 160, 140);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, top);
        sky.setColorAt(1, bottom);
        p.fillRect(rect(), sky);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 244, 214, 220));
        // Scaled by the shorter side. The centre lies between 0.25 and 0.74 of the width and at
        // 0.35 of the height, so with a radius of 0.16 the sun always fits inside the widget.
        const double r = std::min(width(), height()) * 0.16;
        p.drawEllipse(QPointF(width() * (0.25 + (seed_ % 50) / 100.0), height() * 0.35), r, r);
        p.setBrush(bottom.darker(130));
        QPainterPath hills;
        hills.moveTo(0, height());
        hills.cubicTo(width() * 0.3, height() * 0.55, width() * 0.6, height() * 0.95, width(), height() * 0.65);
        // The line ends in the lower right corner. Filling closes the path back to its start in
        // the lower left, so everything under the curve is painted.
        hills.lineTo(width(), height());
        p.drawPath(hills);
    }

private:
    unsigned seed_;
};

// The cover-photo search in its four states side by side: the suggestion chips, the photos
// (painted, three pages of them), "No results found" and the failure.
QWidget* imageSearchPage(bool dark, QWidget* parent) {
    // Each of the four cells has its own use cases, view model and view, so a search in one leaves
    // the others alone. The term alone decides which state a cell reaches.
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(1140, 800);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    struct Entry {
        const char* caption;
        const char* term;
    } entries[] = {{"no term: suggestions", ""}, {"photos for \"sun\"", "sun"}, {"nothing found", "zzzz"}, {"the search failed", "broken"}};
    int at = 0;
    for (const auto& entry : entries) {
        ImageSearchViewModel::UseCases u;
        u.search = [](QString term, int pageNumber, int perPage) -> QCoro::Task<ImageSearchResult> {
            // The exception is kept in the returned task and thrown again where the task is
            // awaited, so the caller meets it as a failed search and not as a throw from the call
            // itself.
            if (term == "broken") throw UnsplashSearchException(QStringLiteral("500"));
            // The page count is 3 for any term. For "zzzz" the result goes back with its image
            // list still empty, which is the case of nothing found.
            ImageSearchResult r{term, pageNumber, 3, {}};
            if (term == "zzzz") co_return r;
            for (int i = 0; i < perPage; ++i) {
                ImageSearchResultPhoto photo;
                // Term, page and index together make the id unique, as in "sun-2-0", so photos on
                // later pages are painted from different seeds.
                photo.id = QStringLiteral("%1-%2-%3").arg(term).arg(pageNumber).arg(i);
                photo.width = 300;
                // Varies the proportions at a constant width: indexes 0, 1, 2 and 3 give heights
                // of 180, 360, 300 and 240, and then the pattern repeats.
                photo.height = 180 + 60 * ((i * 7) % 4);
                photo.user.username = QStringLiteral("photographer%1").arg(i);
                r.images.push_back(photo);
            }
            co_return r;
        };
        u.selectListCover = [](QString, QString) -> QCoro::Task<> { co_return; };
        // Copied while u is still whole; the next statement moves it into the view model.
        u.selectTeamCover = u.selectListCover;
        auto* model = new ImageSearchViewModel(ListImageSearch{QStringLiteral("list")}, std::move(u));
        auto* cell = new QWidget(page);
        auto* column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        auto* heading = new QHBoxLayout;
        heading->addWidget(zyn::gallery::galleryCaption(QString::fromUtf8(entry.caption), cell), 1);
        // The settings' button that opens the search.
        if (at == 0) heading->addWidget(ImageSearchButton::make([] { say(QStringLiteral("search unsplash pressed")); }, ListImageSearch{}, cell));
        column->addLayout(heading);
        ImageSearchView::Props props;
        props.model = model;
        props.thumbnail = [](const ImageSearchResultPhoto& photo) { return new PaintedPhoto(photo.id); };
        auto* view = new ImageSearchView(std::move(props), cell);
        // Two views of 540, the spacing of 12 and the margins of 16 take 1124 of the page's
        // minimum width of 1140. Change these sizes together.
        view->setFixedSize(540, 340);
        column->addWidget(view);
        // The view goes before its view model.
        QObject::connect(cell, &QObject::destroyed, [model] { delete model; });
        const QString term = QString::fromUtf8(entry.term);
        if (!term.isEmpty()) {
            // The term is typed in from the event loop, after the page is built, and goes through
            // the view's own text controller as a user's typing would. The caret lands at the end,
            // offset 3 for "sun".
            QTimer::singleShot(0, view, [view, term] {
                view->searchText().setText(kit::editor::AttributedText(term));
                view->searchText().setSelection(kit::editor::TextSelection::collapsed(static_cast<int>(term.size())));
            });
        }
        // Fills the grid row by row, two cells to a row: 0 and 1 go to the first row, 2 and 3 to
        // the second.
        grid->addWidget(cell, at / 2, at % 2);
        ++at;
    }
    return page;
}

// A text in the metadata style and the secondary colour (an author or a subtitle).
QLabel* metadata(const QString& text) {
    // Makes just the bare label, without a parent; listRowsPage sets the font and colour once the
    // label sits in its tile. Being transparent for the mouse, it lets a click on the text reach
    // the tile beneath.
    auto* label = new QLabel(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The rows of lists: plain, starred, shared, with an author, with a subtitle, and nested in a
// tree with their chevrons.
QWidget* listRowsPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(640, 460);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 16, 24, 16);
    column->setSpacing(0);
    // A null author or subtitle means that the row has none. The strings are UTF-8 literals, so
    // they go through fromUtf8 to keep the emoji and the middle dot intact.
    struct Row {
        const char* emoji;
        const char* title;
        bool starred, shared;
        const char* author;
        const char* subtitle;
        TreeNodeExpansion expansion;
        int level;
    } rows[] = {
        {"🌱", "Garden", false, false, nullptr, nullptr, TreeNodeExpansion::nonExpandable, 0},
        {"⭐", "Favourite recipes", true, false, nullptr, nullptr, TreeNodeExpansion::nonExpandable, 0},
        {"🏡", "House move", false, true, "Maria Lopez", nullptr, TreeNodeExpansion::nonExpandable, 0},
        {"📚", "Reading list", true, false, nullptr, "12 tasks · edited yesterday", TreeNodeExpansion::nonExpandable, 0},
        {"🧳", "Trips", false, false, nullptr, nullptr, TreeNodeExpansion::expanded, 0},
        {"🗼", "Paris in spring", false, true, nullptr, nullptr, TreeNodeExpansion::collapsed, 1},
        {"🏔", "Alps in winter", true, false, nullptr, nullptr, TreeNodeExpansion::nonExpandable, 1},
    };
    for (const Row& row : rows) {
        DocumentListTile::Props props;
        // Each callback copies the title, because the rows array is local and gone by the time a
        // tile is clicked.
        const QString title = QString::fromUtf8(row.title);
        props.emoji = new DocumentListTileEmojiButton(QString::fromUtf8(row.emoji), {});
        props.title = title;
        props.isStarred = row.starred;
        if (row.shared) props.trailing = new DocumentListTileTrailingIcon;
        if (row.author) props.author = metadata(QString::fromUtf8(row.author));
        if (row.subtitle) props.subtitle = metadata(QString::fromUtf8(row.subtitle));
        props.expansion = row.expansion;
        props.level = row.level;
        props.onTap = [title] { say(QStringLiteral("open: ") + title); };
        // The flag is printed as a number, so starring the first row gives "star: Garden 1" and
        // unstarring it gives 0.
        props.onStarChanged = [title](bool starred) { say(QStringLiteral("star: %1 %2").arg(title).arg(starred)); };
        props.onExpansionToggle = [title] { say(QStringLiteral("toggle: ") + title); };
        auto* tile = new DocumentListTile(std::move(props), page);
        const auto& c = zyn::QuillaneTheme::of(page).colorScheme();
        // Has to follow the construction of the tile, since it finds the labels as its
        // descendants. The search goes to any depth and restyles each QLabel in the tile, not just
        // the ones made by metadata.
        for (QLabel* label : tile->findChildren<QLabel*>()) {
            label->setFont(zyn::QuillaneTheme::of(page).textTheme().metadataSingle.toFont());
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, c.textSecondary);
            label->setPalette(palette);
        }
        column->addWidget(tile);
    }
    column->addStretch(1);
    return page;
}

// A round team avatar: the team's initial on a colour.
class TeamMark final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(zyn::QuillaneTheme::of(this).colorScheme().background, 3));
        p.setBrush(QColor::fromRgb(0x6C5CE7));
        // Inset by 1.5, half the pen's width of 3, so the whole ring is drawn inside the widget
        // and isn't cut off at the edges.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        p.setPen(Qt::white);
        QFont font = zyn::QuillaneTheme::of(this).textTheme().h3.toFont();
        p.setFont(font);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("D"));
    }
};

// The scrim a modal stands on.
class Backdrop final : public QWidget {
protected:
    // The theme is looked up at each paint and not stored, because scaffoldsPage creates the
    // backdrop without a parent and it joins the page only along with its layout.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().scrim); }
};

// A cover picture 160 high.
class CoverPicture final : public QWidget {
public:
    QSize sizeHint() const override { return {450, 160}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient sky(0, 0, width(), height());
        sky.setColorAt(0, QColor::fromRgb(0xF7B267));
        sky.setColorAt(1, QColor::fromRgb(0xF25F5C));
        p.fillRect(rect(), sky);
    }
};

// The team page's introductory card, with room for its cover and without, and a developer
// window's frame.
QWidget* scaffoldsPage(bool dark, QWidget* parent) {
    QWidget* page = zyn::gallery::themedPage(dark, parent);
    page->setMinimumSize(1160, 600);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(16, 16, 16, 16);
    // Builds one complete example for a given available height and returns it without a parent. It
    // is called with 600 and 500, one on each side of the 540 named in the caption.
    const auto card = [](int available) {
        IntroductoryModal::Props props;
        props.coverImageBuilder = [](QWidget*) -> QWidget* { return new CoverPicture; };
        props.avatar = new TeamMark;
        props.title = QStringLiteral("Welcome to Design");
        props.description = QStringLiteral("Share lists and tasks with everyone in Design.");
        props.buttonLabel = QStringLiteral("Get started");
        props.onPressed = [] { say(QStringLiteral("introduction: get started")); };
        // Over the dimmed backdrop a modal has.
        auto* backdrop = new Backdrop;
        auto* modal = new IntroductoryModal(std::move(props), backdrop);
        // Comes before the size hint is read, so a hint that depends on the available height is
        // right for both uses below. The modal is in no layout, so it's sized by hand and the
        // backdrop is fixed to the same size.
        modal->setAvailableHeight(available);
        modal->resize(modal->sizeHint());
        backdrop->setFixedSize(modal->sizeHint());
        return backdrop;
    };
    auto* roomy = new QVBoxLayout;
    roomy->addWidget(zyn::gallery::galleryCaption(QStringLiteral("introduction, 540 or more high: the cover"), page));
    roomy->addWidget(card(600));
    roomy->addStretch(1);
    row->addLayout(roomy);
    auto* tight = new QVBoxLayout;
    tight->addWidget(zyn::gallery::galleryCaption(QStringLiteral("introduction, less room: the blank band"), page));
    tight->addWidget(card(500));
    tight->addStretch(1);
    row->addLayout(tight);
    auto* external = new QVBoxLayout;
    external->addWidget(zyn::gallery::galleryCaption(QStringLiteral("developer window frame"), page));
    auto* content = new QLabel(QStringLiteral("Feature flags"));
    content->setAlignment(Qt::AlignCenter);
    // The label is created outside the page, so its text colour is taken from the page's theme and
    // set by hand.
    QPalette palette = content->palette();
    palette.setColor(QPalette::WindowText, zyn::QuillaneTheme::of(page).colorScheme().textPrimary);
    content->setPalette(palette);
    auto* frame = new ExternalWindowScaffold(content);
    frame->setFixedSize(240, 160);
    external->addWidget(frame);
    external->addStretch(1);
    row->addLayout(external);
    return page;
}

}  // namespace

// Hands over the builder functions, not finished widgets, so nothing is built here. The builders
// are local to this namespace block, so a new page can be reached only after it's added to this
// list, with the same parameters and return type.
void addFeatureBlocksPage() {
    zyn::gallery::addPage(QStringLiteral("scaffolds"), scaffoldsPage);
    zyn::gallery::addPage(QStringLiteral("list rows"), listRowsPage);
    zyn::gallery::addPage(QStringLiteral("blocks"), featureBlocksPage);
    zyn::gallery::addPage(QStringLiteral("banners"), bannersPage);
    zyn::gallery::addPage(QStringLiteral("error pages"), errorPagesPage);
    zyn::gallery::addPage(QStringLiteral("person search"), personSearchPage);
    zyn::gallery::addPage(QStringLiteral("image search"), imageSearchPage);
}

}  // namespace quillane::gallery
