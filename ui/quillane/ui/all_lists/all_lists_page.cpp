#include "ui/quillane/ui/all_lists/all_lists_page.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/design_system/components/avatar/user_avatar.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/banner/educational_banner.h"
#include "ui/quillane/ui/common/context_menu/zyn_context_menu.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/common/drag_and_drop/view/drag_sources.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/ui/ownership/widgets/select_document_owner_popover.h"
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillane {

namespace {

constexpr int kHeaderMaxWidth = 670;
constexpr int kRowGap = 4;

QLabel* themedLabel(const QString& text, const kit::TextStyle& style, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.toFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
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
        auto* title = themedLabel(t.allListsPageHeaderText(), theme.textTheme().h1, theme.colorScheme().textPrimary, inner);
        title->setObjectName(QStringLiteral("allListsTitle"));
        column->addWidget(title);
        column->addSpacing(24);
        if (banner) column->addWidget(new EducationalBanner({banner, t.bannerListsExplanation(), QStringLiteral("/articles/22661")}, inner));
        outer->addWidget(inner, 1);
        outer->addStretch(0);
    }
};

// The page card's toolbar titled "Lists" with the New list button at its trailing end.
class AllListsToolbar final : public QWidget {
public:
    AllListsToolbar(const QString& title, QWidget* action, QWidget* parent) : QWidget(parent), action_(action) {
        bar_ = new zyn::PageCardToolbar(title, {}, 0, this);
        action_->setParent(this);
        setFixedHeight(bar_->sizeHint().height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        bar_->setGeometry(rect());
        const QSize size = action_->sizeHint();
        const QRectF title = bar_->titleRect();
        const int middle = title.isEmpty() ? height() / 2 : int(title.center().y());
        action_->setGeometry(width() - 16 - size.width(), middle - size.height() / 2, size.width(), size.height());
        action_->raise();
    }

private:
    zyn::PageCardToolbar* bar_;
    QWidget* action_;
};

}  // namespace

AllListsPage::AllListsPage(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("AllListsPage"));
    s_.viewModel->initialize();
    const AppLocalizations& t = AppLocalizations::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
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
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, int(zyn::SpacingScheme{}.gutter));
    stack->setSpacing(0);
    stack->addWidget(new AllListsHeader(s_.viewModel->bannerController(), this));
    rowsHost_ = new QWidget(content);
    rowsHost_->setObjectName(QStringLiteral("allListsRows"));
    auto* rows = new QVBoxLayout(rowsHost_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    stack->addWidget(rowsHost_);
    stack->addStretch(1);
    view_->setWidget(content);
    // The card's colour shows through (the scroll area fills its widget by default).
    content->setAutoFillBackground(false);
    column->addWidget(view_, 1);

    s_.viewModel->addListener([this, alive] {
        if (!alive.expired()) rebuildRows();
    });
    rebuildRows();
}

AllListsPage::~AllListsPage() {
    *alive_ = false;
    // The views go before the view model is disposed: the banner listens to the model's banner
    // controller, which goes with the disposal, and unlistens as it goes.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
    view_ = nullptr;
    rowsHost_ = nullptr;
    rowViews_.clear();
    s_.viewModel->dispose();
}

void AllListsPage::rebuildRows() {
    std::vector<AllListsDocumentModel> next = s_.viewModel->documents();
    // Star states live beside the rows: a star toggle changes no row value.
    std::vector<bool> stars;
    for (const auto& row : next) stars.push_back(s_.viewModel->documentIsPinned(row.id));
    if (next == rows_ && stars == rowStars_) return;
    // A row that stands where it stood, as it was, keeps its view: a press on it while another
    // row changes (an author's record arriving, say) is not lost to a view being replaced.
    std::vector<QWidget*> views(next.size(), nullptr);
    for (std::size_t i = 0; i < next.size() && i < rows_.size() && i < rowViews_.size(); ++i)
        if (next[i] == rows_[i] && stars[i] == rowStars_[i]) std::swap(views[i], rowViews_[i]);
    auto* layout = static_cast<QVBoxLayout*>(rowsHost_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) delete item;
    for (QWidget* widget : rowViews_) {
        if (!widget) continue;
        // Gone at once for every reader; deleted later, as its own handler may be running.
        for (QWidget* inner : widget->findChildren<QWidget*>()) inner->setObjectName(QString());
        widget->setObjectName(QString());
        widget->hide();
        widget->deleteLater();
    }
    rows_ = std::move(next);
    rowStars_ = std::move(stars);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!views[i]) views[i] = makeRow(rows_[i]);
        layout->addWidget(views[i]);
    }
    rowViews_ = std::move(views);
    rowsHost_->updateGeometry();
}

QWidget* AllListsPage::makeRow(const AllListsDocumentModel& row) {
    AllListsViewModel* model = s_.viewModel.get();
    std::weak_ptr<bool> alive = alive_;
    const QString id = row.id;
    DocumentListTile::Props props;
    props.emoji = new DocumentListTileEmojiButton(row.emoji.value_or(QString()), [model, id](const QString& emoji) { model->updateEmoji(id, emoji); });
    DocumentListTileEmojiButton* emojiButton = props.emoji;
    emojiButton->setOnPickerRequested([this, alive, emojiButton, id] {
        if (!alive.expired()) pickEmoji(emojiButton, id);
    });
    props.title = row.title;
    if (row.author) {
        const auto theme = zyn::QuillaneTheme::of(rowsHost_);
        auto* author = new QWidget;
        auto* line = new QHBoxLayout(author);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        UserAvatar::Props avatar;
        avatar.user = *row.author;
        avatar.size = 16;
        auto* picture = new UserAvatar(std::move(avatar), author);
        picture->setFixedSize(16, 16);
        line->addWidget(picture);
        line->addWidget(themedLabel(row.author->displayName.value_or(QString()), theme.textTheme().metadataSingle, theme.colorScheme().textSecondary, author));
        line->addStretch(1);
        props.subtitle = author;
    }
    if (row.isShared) props.trailing = new DocumentListTileTrailingIcon;
    props.isStarred = model->documentIsPinned(id);
    props.onStarChanged = [model, id](bool) { kit::startDetached(model->toggleDocumentStarState(id)); };
    props.expansion = row.expansion;
    if (row.expansion != TreeNodeExpansion::nonExpandable) {
        const bool collapse = row.expansion == TreeNodeExpansion::expanded;
        props.onExpansionToggle = [model, id, collapse] { model->setDocumentCollapsed(id, collapse); };
    }
    props.level = row.level;
    auto push = s_.push;
    props.onTap = [push, id] {
        if (push) push(QLatin1Char('/') + Paths::list(id));
    };
    if (s_.engine) {
        props.engine = s_.engine;
        kit::EngineInstance* engine = s_.engine;
        const bool offersDelete = AllListsViewModel::offersDelete(row);
        props.contextMenuBuilder = [this, alive, engine, id, offersDelete](std::shared_ptr<zyn::MenuRequest>) -> QCoro::Task<std::shared_ptr<const zyn::Menu>> {
            zyn::MenuIds& ids = zyn::MenuIds::of(*engine);
            const AppLocalizations& t = AppLocalizations::current();
            std::vector<zyn::MenuElementPtr> items;
            if (offersDelete) {
                items.push_back(std::make_shared<zyn::MenuAction>(
                    ids, [this, alive, id] {
                        if (!alive.expired()) requestDelete(id);
                    },
                    t.generalListDelete(), ZynNativeIcons::trash(), std::nullopt, zyn::MenuActionAttributes{false, true}));
            } else {
                items.push_back(std::make_shared<zyn::MenuAction>(
                    ids, [this, alive, id] {
                        if (!alive.expired()) leave(id);
                    },
                    t.generalListLeave(), ZynNativeIcons::minus()));
            }
            co_return std::make_shared<const zyn::Menu>(ids, std::move(items));
        };
    }
    auto* tile = new DocumentListTile(std::move(props));
    tile->setObjectName(QStringLiteral("allListsRow:") + id);
    if (!s_.engine) return tile;
    auto* draggable = new ZynDraggable(*s_.engine, tile);
    auto payload = [id]() -> QCoro::Task<std::optional<LocalDragData>> { co_return LocalDragData::document(DocumentLocation::allLists(), id); };
    return new ZynDragItem(draggable, std::move(payload), {DropOperation::copy});
}

const DocumentListTile* AllListsPage::tileOf(const QString& id) const {
    for (const QWidget* widget : rowsHost_->findChildren<QWidget*>(QStringLiteral("allListsRow:") + id))
        if (const auto* tile = dynamic_cast<const DocumentListTile*>(widget)) return tile;
    return nullptr;
}

void AllListsPage::requestDelete(const QString& id) {
    const auto it = std::find_if(rows_.begin(), rows_.end(), [&id](const AllListsDocumentModel& row) { return row.id == id; });
    const QString title = it == rows_.end() ? QString() : it->title;
    AllListsViewModel* model = s_.viewModel.get();
    auto removed = s_.onRemoved;
    std::weak_ptr<bool> alive = alive_;
    showDeleteDocumentPopover(this, title, [model, alive, id, removed] {
        if (alive.expired()) return;
        kit::startDetached([](AllListsViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
            co_await model->deleteDocument(id);
            if (removed) removed(id);
        }(model, id, removed));
    });
}

void AllListsPage::leave(const QString& id) {
    auto removed = s_.onRemoved;
    kit::startDetached([](AllListsViewModel* model, QString id, std::function<void(const QString&)> removed) -> QCoro::Task<> {
        co_await model->leave(id);
        if (removed) removed(id);
    }(s_.viewModel.get(), id, removed));
}

void AllListsPage::createList() {
    AllListsViewModel* model = s_.viewModel.get();
    auto push = s_.push;
    auto create = [model, push](std::optional<QString> ownerId) {
        kit::startDetached([](AllListsViewModel* model, std::function<void(const QString&)> push, std::optional<QString> ownerId) -> QCoro::Task<> {
            const QString id = co_await model->createNewDocument(ownerId);
            if (push) push(QLatin1Char('/') + Paths::list(id));
        }(model, push, ownerId));
    };
    if (!model->shouldSelectOwnerForNewDocument()) {
        create(std::nullopt);
        return;
    }
    QPointer<QWidget> anchor = newList_ ? newList_.data() : this;
    std::function<void(std::optional<QString>)> createFor = create;
    kit::startDetached([](QPointer<QWidget> anchor, std::vector<TeamModel> owners, int hidden,
                          std::function<void(std::optional<QString>)> createFor) -> QCoro::Task<> {
        if (!anchor) co_return;
        zyn::PopoverOptions options;
        options.width = 240;
        options.builder = [owners, hidden]() -> QWidget* {
            auto holder = std::make_shared<QPointer<QWidget>>();
            auto* popover = new SelectDocumentOwnerPopover({owners, hidden, [holder](const QString& teamId) {
                                                                if (*holder) zyn::closePopover(*holder, teamId);
                                                            }});
            *holder = popover;
            return popover;
        };
        QCoro::Task<std::optional<QString>> choosing = zyn::openPopover<QString>(anchor, std::move(options));
        const std::optional<QString> teamId = co_await std::move(choosing);
        if (teamId) createFor(*teamId);
    }(anchor, model->selectableOwners(), model->hiddenSpacesCount(), createFor));
}

void AllListsPage::pickEmoji(QWidget* anchor, const QString& id) {
    if (!s_.emojiCatalogue) return;
    AllListsViewModel* model = s_.viewModel.get();
    auto catalogue = s_.emojiCatalogue;
    auto recent = s_.recentEmoji;
    kit::startDetached([](QPointer<QWidget> anchor, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent,
                          AllListsViewModel* model, std::weak_ptr<bool> alive, QString id) -> QCoro::Task<> {
        if (!anchor) co_return;
        QCoro::Task<std::optional<QString>> picking = quillane::pickEmoji(anchor, std::move(catalogue), std::move(recent));
        const std::optional<QString> emoji = co_await std::move(picking);
        if (emoji && !alive.expired()) model->updateEmoji(id, *emoji);
    }(anchor, catalogue, recent, model, alive_, id));
}

}  // namespace quillane
