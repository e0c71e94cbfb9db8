/*
 * Builds the page that shows the lists as a tree of rows under a toolbar, a title and an optional
 * banner, and handles its keyboard, its row actions and the creation of a list. The view model
 * owns the data: the page listens to it, and each notification runs rebuildRows, which compares
 * the new rows and stars with the stored ones and remakes only what differs. Row callbacks go back
 * to the model, whose changes return by the same listener. Deleting, leaving and creating run as
 * detached coroutines that carry copies of what they need instead of the page. On destruction the
 * child widgets must go before the model is disposed.
 */
#include "ui/quillane/ui/all_lists/all_lists_page.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/all_lists/list_tree_row_view.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace quillane {

namespace {

constexpr int kHeaderMaxWidth = 670;
constexpr int kRowGap = 4;

// A label in the scheme's colour `role`, again at each change of the appearance.
QLabel* themedLabel(const QString& text, const kit::TextStyle& style, QColor zyn::ColorScheme::*role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.toFont());
    // role is a pointer to a member of the scheme and not a colour, so each run reads the scheme
    // that holds at that moment. A colour captured here would stay that of the first appearance.
    const auto colour = [label, role] {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, zyn::QuillaneTheme::of(label).colorScheme().*role);
        label->setPalette(palette);
    };
    colour();
    zyn::QuillaneTheme::depend(label, colour);
    return label;
}

// The header: the page title, a 24 gap and the banner, at most 670 wide, inside the page's side
// padding.
class AllListsHeader final : public QWidget {
public:
    AllListsHeader(EducationalBannerController* banner, QWidget* parent) : QWidget(parent) {
        const AppLocalizations& t = AppLocalizations::current();
        const auto theme = zyn::QuillaneTheme::of(parent);
        auto* outer = new QHBoxLayout(this);
        const int side = int(zyn::SpacingScheme{}.gutter);
        outer->setContentsMargins(side, 0, side, 0);
        auto* inner = new QWidget(this);
        inner->setMaximumWidth(kHeaderMaxWidth);
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* title = themedLabel(t.allListsPageHeaderText(), theme.textTheme().h1, &zyn::ColorScheme::textPrimary, inner);
        title->setObjectName(QStringLiteral("allListsTitle"));
        column->addWidget(title);
        column->addSpacing(24);
        // Without a controller there is no banner, but the 24 gap under the title stays.
        if (banner) column->addWidget(new EducationalBanner({banner, t.bannerListsExplanation(), QStringLiteral("/articles/22661")}, inner));
        // The inner column takes the width first, up to its maximum; the stretch after it takes
        // the rest. With 900 to share, the column gets 670 and 230 stay empty at the trailing end.
        outer->addWidget(inner, 1);
        outer->addStretch(0);
    }
};

// The page card's toolbar titled "Lists" with the New list button at its trailing end.
class AllListsToolbar final : public QWidget {
public:
    AllListsToolbar(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent), action_(action) {
        bar_ = new zyn::PageCardToolbar(title, {}, 0, this);
        // The toolbar becomes the button's parent, and thereby its owner. No layout places the
        // button; resizeEvent does.
        action_->setParent(this);
        setFixedHeight(bar_->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        bar_->setGeometry(rect());
        // The button ends 16 before the trailing edge and is centred on the title's line, or on
        // the toolbar's height when the title has no rectangle. At width 600, with a 90 by 32
        // button and the title's centre at 28, it stands at x = 600 - 16 - 90 = 494 and y = 28 -
        // 16 = 12.
        const QSize size = action_->sizeHint();
        const QRectF title = bar_->titleRect();
        const int middle = title.isEmpty() ? height() / 2 : int(title.center().y());
        action_->setGeometry(width() - 16 - size.width(), middle - size.height() / 2, size.width(), size.height());
        // bar_ covers the whole toolbar, so the button has to stay above it to be seen and
        // pressed.
        action_->raise();
    }

private:
    zyn::PageCardToolbar* bar_;
    QWidget* action_;
};

}  // namespace

AllListsPage::AllListsPage(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("AllListsPage"));
    // The model is initialised before the code below asks it for the banner controller and the
    // documents.
    s_.viewModel->initialize();
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Callbacks hold this weak pointer beside the raw page pointer and test it before they touch
    // the page. It expires with alive_, and a call that comes later does nothing.
    std::weak_ptr<bool> alive = alive_;
    zyn::ZynButton::Props props;
    props.label = t.allListsPageSectionNewListsText();
    props.icon = zyn::QuillaneIcons::add;
    props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    props.onPressed = [this, alive] {
        if (!alive.expired()) createList();
    };
    auto* button = new zyn::ZynButton(std::move(props));
    button->setObjectName(QStringLiteral("allListsNewList"));
    newList_ = button;
    column->addWidget(new AllListsToolbar(t.allListsPageHeaderText(), button, this));

    view_ = new QScrollArea(this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setWidgetResizable(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->viewport()->setAutoFillBackground(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, int(zyn::SpacingScheme{}.gutter));
    stack->setSpacing(0);
    // The page is the parent at first, so the header has a place in the widget tree while it looks
    // up its theme; adding it to the stack then moves it under content.
    stack->addWidget(new AllListsHeader(s_.viewModel->bannerController(), this));
    rowsHost_ = new QWidget(content);
    rowsHost_->setObjectName(QStringLiteral("allListsRows"));
    auto* rows = new QVBoxLayout(rowsHost_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    stack->addWidget(rowsHost_);
    // Takes the spare height, so that a few rows stay together at the top instead of spreading
    // over the view.
    stack->addStretch(1);
    view_->setWidget(content);
    // The card's colour shows through (the scroll area fills its widget by default).
    content->setAutoFillBackground(false);
    column->addWidget(view_, 1);

    // The listener serves later changes, and the direct call after it fills in the rows the model
    // has now. A notification that changes neither rows nor stars ends early in rebuildRows.
    s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuildRows();
    });
    rebuildRows();
    // The page itself holds the keyboard when it first shows; the arrows go from it to the New
    // list button and the rows (the scroll area would take them to scroll), "/" opens the search.
    setFocusPolicy(Qt::StrongFocus);
    button->installEventFilter(this);
    rowsHost_->installEventFilter(this);
}

void AllListsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show may take the keyboard, so that returning to the page does not move the
    // focus. Even then, a widget inside the page that already has it keeps it.
    if (focusedOnce_) return;
    focusedOnce_ = true;
    const QWidget* focus = QApplication::focusWidget();
    if (!(focus && isAncestorOf(focus))) setFocus(Qt::OtherFocusReason);
}

void AllListsPage::keyPressEvent(QKeyEvent* event) {
    // The base class ignores a key it does not use, which lets it travel on to the parent widgets.
    if (!takeKey(event)) QWidget::keyPressEvent(event);
}

// Qt passes a key that a row ignores up through its parents. The filter on rowsHost_ catches it
// there, before it reaches the scroll area; returning true ends its way. Keys that takeKey
// declines go on as usual.
bool AllListsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == newList_ || watched == rowsHost_) && takeKey(static_cast<QKeyEvent*>(event))) return true;
    return QWidget::eventFilter(watched, event);
}

std::vector<QWidget*> AllListsPage::focusableRows() const {
    std::vector<QWidget*> rows;
    if (!rowsHost_) return rows;
    // isVisibleTo asks about visibility relative to the host, so rows count even while the page
    // itself is hidden, but a row hidden within the host does not.
    for (DocumentListTile* tile : rowsHost_->findChildren<DocumentListTile*>())
        if (tile->isVisibleTo(rowsHost_) && tile->isEnabled() && (tile->focusPolicy() & Qt::TabFocus)) rows.push_back(tile);
    // findChildren follows the order of the object tree, which need not be the order on screen
    // once some views are kept and others remade. The tiles may also be nested, so their positions
    // are mapped to the host before they are compared.
    std::sort(rows.begin(), rows.end(), [this](const QWidget* l, const QWidget* r) { return l->mapTo(rowsHost_, QPoint()).y() < r->mapTo(rowsHost_, QPoint()).y(); });
    return rows;
}

// Returns true when the key is used up, also when the focus stays where it is. False leaves the
// key to the caller's usual handling.
bool AllListsPage::takeKey(QKeyEvent* event) {
    // Keypad and Shift are let through at first: the slash may come from the keypad, and on some
    // keyboard layouts it needs Shift. That is also why the text is compared and not the key code.
    // Ctrl, Alt and Meta end here, and Shift ends further down, before the arrows.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) return false;
    if (event->text() == QLatin1String("/")) {
        if (s_.push) s_.push(QStringLiteral("/search"));
        event->accept();
        return true;
    }
    if (event->modifiers() & Qt::ShiftModifier) return false;
    QWidget* focus = QApplication::focusWidget();
    const std::vector<QWidget*> rows = focusableRows();
    // A null target means that there is nowhere to go: the key is still accepted, so that it does
    // not scroll the view at either end of the rows. A target among the rows is also scrolled into
    // view.
    const auto give = [this, event](QWidget* to) {
        if (to) {
            to->setFocus(Qt::TabFocusReason);
            if (view_ && rowsHost_ && rowsHost_->isAncestorOf(to)) view_->ensureWidgetVisible(to);
        }
        event->accept();
        return true;
    };
    // at is the end when the focus is on none of the tiles, for instance on the page or on a
    // control inside a row. Such a control keeps its arrow keys, since both arrow cases then
    // return false.
    const auto at = std::find(rows.begin(), rows.end(), focus);
    switch (event->key()) {
        case Qt::Key_Escape:
            if (focus != newList_) return false;
            return give(this);
        case Qt::Key_Down:
            // From the page or the button, Down enters at the first row; with no rows the key is
            // used up and the focus stays.
            if (focus == this || focus == newList_) return give(rows.empty() ? nullptr : rows.front());
            if (at == rows.end()) return false;
            return give(std::next(at) == rows.end() ? nullptr : *std::next(at));
        case Qt::Key_Up:
            if (focus == newList_) return give(nullptr);
            if (at == rows.end()) return false;
            // With rows A and B, Up goes from B to A, from A to the New list button, and from the
            // button nowhere.
            return give(at == rows.begin() ? newList_.data() : *std::prev(at));
        default: return false;
    }
}

AllListsPage::~AllListsPage() {
    *alive_ = false;
    // The views go before the view model is disposed: the banner listens to the model's banner
    // controller, which goes with the disposal, and unlistens as it goes.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    // These now point to deleted widgets. They are cleared because the key handling tests them for
    // null before use.
    view_ = nullptr;
    rowsHost_ = nullptr;
    rowViews_.clear();
    s_.viewModel->dispose();
}

void AllListsPage::rebuildRows() {
    std::vector<AllListsDocumentModel> next = s_.viewModel->documents();
    // Star states live beside the rows: a star toggle changes no row value.
    std::vector<bool> stars;
    // Entry i belongs to row i, so both vectors have to be replaced together.
    for (const auto& row : next) stars.push_back(s_.viewModel->documentIsPinned(row.id));
    if (next == rows_ && stars == rowStars_) return;
    // A row that stands where it stood, as it was, keeps its view: a press on it while another
    // row changes (an author's record arriving, say) is not lost to a view being replaced.
    std::vector<AllListsDocumentModel> previous = std::exchange(rows_, std::move(next));
    std::vector<bool> previousStars = std::exchange(rowStars_, std::move(stars));
    // A star toggled on a row that stays keeps the row and its star, which fades to the new state.
    const auto same = [&](std::size_t i, QWidget* view) {
        // Rows are compared by position, not by id: when A goes from A, B, C, position 0 holds B
        // where A was, and the answer is false. An index past the old rows is a new row.
        if (i >= previous.size() || !(rows_[i] == previous[i])) return false;
        if (rowStars_[i] != previousStars[i]) setListTreeRowStarred(view, rowStars_[i]);
        return true;
    };
    // A row that held the keyboard and goes (a list deleted) leaves it to the page.
    const QWidget* focus = QApplication::focusWidget();
    // Asked before the views are replaced, because afterwards the old focus widget may be gone.
    const bool rowHadKeyboard = focus && rowsHost_->isAncestorOf(focus);
    // The cast relies on the constructor, which gives rowsHost_ a QVBoxLayout. makeRow reads rows_
    // by index, so the new rows must already be stored by now.
    relayRowViews(static_cast<QVBoxLayout*>(rowsHost_->layout()), rowViews_, rows_.size(), same, [this](std::size_t i) { return makeRow(rows_[i]); });
    rowsHost_->updateGeometry();
    const QWidget* now = QApplication::focusWidget();
    // The page takes the keyboard only if a row had it, the page is visible and nothing inside it
    // has the focus now. A rebuild thus never pulls the focus out of another part of the window.
    if (rowHadKeyboard && isVisible() && !(now && isAncestorOf(now))) setFocus(Qt::OtherFocusReason);
}

QWidget* AllListsPage::makeRow(const AllListsDocumentModel& row) {
    AllListsViewModel* model = s_.viewModel.get();
    std::weak_ptr<bool> alive = alive_;
    // A copy, because the callbacks live on with the view, while row refers to an element of rows_
    // that a later rebuild replaces.
    const QString id = row.id;
    ListTreeRowView view;
    view.id = id;
    view.title = row.title;
    view.emoji = row.emoji.value_or(QString());
    view.onEmojiPicked = [model, alive, id](const QString& emoji) {
        if (!alive.expired()) model->updateEmoji(id, emoji);
    };
    view.emojiCatalogue = s_.emojiCatalogue;
    view.recentEmoji = s_.recentEmoji;
    // A row without an author gets no subtitle; an author without a display name still shows the
    // picture, beside an empty text.
    if (row.author) {
        const auto theme = zyn::QuillaneTheme::of(rowsHost_);
        // Made in the rows' host, so that its texts take the page's appearance from the start.
        auto* author = new QWidget(rowsHost_);
        auto* line = new QHBoxLayout(author);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        UserAvatar::Props avatar;
        avatar.user = *row.author;
        avatar.size = 16;
        auto* picture = new UserAvatar(std::move(avatar), author);
        picture->setFixedSize(16, 16);
        line->addWidget(picture);
        line->addWidget(themedLabel(row.author->displayName.value_or(QString()), theme.textTheme().metadataSingle, &zyn::ColorScheme::textSecondary, author));
        line->addStretch(1);
        view.subtitle = author;
    }
    if (row.isShared) view.trailing = new DocumentListTileTrailingIcon;
    view.starred = model->documentIsPinned(id);
    view.onStarChanged = [model, id](bool) { kit::startDetached(model->toggleDocumentStarState(id)); };
    view.expansion = row.expansion;
    view.onCollapse = [model, id](bool collapse) { model->setDocumentCollapsed(id, collapse); };
    view.level = row.level;
    view.push = s_.push;
    view.offersDelete = AllListsViewModel::offersDelete(row);
    view.onDelete = [this, alive, id] {
        if (!alive.expired()) requestDelete(id);
    };
    view.onLeave = [this, alive, id] {
        if (!alive.expired()) leave(id);
    };
    view.dragSource = DocumentLocation::allLists();
    // tileOf finds a row by this name, so the prefix has to be the same in both places.
    view.objectName = QStringLiteral("allListsRow:") + id;
    view.engine = s_.engine;
    return makeListTreeRow(std::move(view));
}

const DocumentListTile* AllListsPage::tileOf(const QString& id) const { return listTreeTile(rowsHost_, QStringLiteral("allListsRow:") + id); }

void AllListsPage::requestDelete(const QString& id) {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&id](const AllListsDocumentModel& row) { return row.id == id; });
    // The title is looked up when the popover opens; an id no longer among the rows gives an empty
    // title.
    const QString title = it == rows_.end() ? QString() : it->title;
    AllListsViewModel* model = s_.viewModel.get();
    auto removed = s_.onRemoved;
    std::weak_ptr<bool> alive = alive_;
    // The popover's callback holds the model, the id and onRemoved but not the page, and does
    // nothing once the page is gone.
    showDeleteDocumentPopover(this, title, [model, alive, id, removed] {
        if (alive.expired()) return;
        // This lambda captures nothing and takes its values as parameters. A coroutine keeps its
        // parameters for as long as it runs, whereas captures would go with the temporary lambda
        // at the first suspension.
        kit::startDetached([](AllListsViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
            co_await model->deleteDocument(id);
            // Runs after the deletion has finished, so that whoever is told of it finds the list
            // already removed.
            if (removed) removed(id);
        }(model, id, removed));
    });
}

void AllListsPage::leave(const QString& id) {
    // Copied before the coroutine starts, so that it does not reach back into the page after its
    // wait. Unlike deleting, leaving asks for no confirmation here.
    auto removed = s_.onRemoved;
    kit::startDetached([](AllListsViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
        co_await model->leave(id);
        if (removed) removed(id);
    }(s_.viewModel.get(), id, removed));
}

void AllListsPage::createList() {
    AllListsViewModel* model = s_.viewModel.get();
    auto push = s_.push;
    // The shared last step of both ways: it creates the list for the given owner, waits for its id
    // and then opens it at "/" followed by the list's path. Without push the list is created and
    // not opened.
    auto create = [model, push](std::optional<QString> ownerId) {
        kit::startDetached([](AllListsViewModel* model, std::function<void(const QString&)> push, std::optional<QString> ownerId) -> QCoro::Task<> {
            const QString id = co_await model->createNewDocument(ownerId);
            if (push) push(QLatin1Char('/') + Paths::list(id));
        }(model, push, ownerId));
    };
    // No choice of owner is needed, so the list is created at once and the model gets no owner id.
    if (!model->shouldSelectOwnerForNewDocument()) {
        create(std::nullopt);
        return;
    }
    // A QPointer turns null when its widget is deleted, so the coroutine can test the anchor
    // before it opens the popover there.
    QPointer<QWidget> anchor = newList_ ? newList_.data() : this;
    std::function<void(std::optional<QString>)> createFor = create;
    kit::startDetached([](QPointer<QWidget> anchor, std::vector<TeamModel> owners, int hidden,
                          std::function<void(std::optional<QString>)> createFor) -> QCoro::Task<> {
        if (!anchor) co_return;
        zyn::PopoverOptions options;
        options.width = 240;
        options.builder = [owners, hidden]() -> QWidget* {
            // The popover's callback needs the popover, which does not exist until its constructor
            // has returned. Both share this holder, which is filled right after; if the popover is
            // deleted, the QPointer inside turns null and the callback does nothing.
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto* popover = new SelectDocumentOwnerPopover({owners, hidden, [holder](const QString& teamId) {
                                                                if (*holder) zyn::closePopover(*holder, teamId);
                                                            }});
            *holder = popover;
            return popover;
        };
        QCoro::Task<std::optional<QString>> choosing = zyn::openPopover<QString>(anchor, std::move(options));
        const std::optional<QString> teamId = co_await std::move(choosing);
        // Closing the popover without a choice gives no id, and no list is created.
        if (teamId) createFor(*teamId);
    }(anchor, model->selectableOwners(), model->hiddenSpacesCount(), createFor));
}

}  // namespace quillane
