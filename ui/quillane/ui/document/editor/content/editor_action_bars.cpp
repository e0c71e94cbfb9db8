/*
 * Builds the action bars for selected text, attachments, task lines and lines with nothing to
 * offer, and a scrolling row of block-type tiles. The text and attachment bars are not updated in
 * place: each change describes the items afresh and swaps in a whole new zyn::ActionBar, with a
 * parallel list of names for finding its buttons. The text bar rebuilds when the composer or the
 * document changes, the attachment bar when its attachment does. The task and empty bars are made
 * once from what the caller passes in. Most edits run as requests through one helper that reports
 * exceptions, while links and the caret's typing style take their own calls.
 */
#include "ui/quillane/ui/document/editor/content/editor_action_bars.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_requests.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar.h"
#include "ui/zyn_design/src/widgets/action_bar/action_bar_overflow_mask.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/editor_toolbar/editor_toolbar.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace quillane {

using namespace kit::editor;

namespace {

constexpr int kBarHeight = 48;
// Also the least width and height of a block-type tile.
constexpr int kDismissSize = 36;
// The destructive colour of a delete item.
const QColor kDestructive = QColor::fromRgba(0xFFF84F39);

// Fills the leading parts of `bar` and leaves them untouched without a leading. The type is
// captured by value because the bar calls the factory later, when `leading` may be gone. The icon
// gets no colour here; tintLeading sets it once the bar exists and its theme can be looked up.
void addLeading(zyn::ActionBar::Props& bar, const std::optional<ActionBarLeading>& leading) {
    if (!leading) return;
    const BlockType type = leading->type;
    bar.leading = [type]() -> QWidget* { return new zyn::QuillaneIcon({blockTypeIcon(type), 20.0}); };
    bar.leadingContentBuilder = leading->contentBuilder;
    bar.onLeadingContentOpened = leading->onPressed;
    bar.onLeadingContentClosed = leading->onClosed;
}

// The leading button draws the line's type in the inverse text colour on its circle.
void tintLeading(zyn::ActionBar& bar) {
    // A bar without a leading button, or one whose leading button holds no icon, is left as it is.
    QWidget* leading = bar.leadingButton();
    auto* icon = leading ? leading->findChild<zyn::QuillaneIcon*>() : nullptr;
    if (!icon) return;
    zyn::QuillaneIconProps props = icon->props();
    props.color = zyn::QuillaneTheme::of(&bar).colorScheme().textInverse;
    icon->setProps(std::move(props));
}

// Finds the items' buttons as the bar made them: one widget per item, in order.
std::vector<QPointer<QWidget>> itemWidgets(zyn::ActionBar& bar) {
    std::vector<QPointer<QWidget>> widgets;
    QWidget* row = bar.itemsRow();
    if (!row) return widgets;
    for (QWidget* items : row->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child without a layout holds no items. Layout entries that are not widgets, such as
        // spacers, are passed over below, so positions in the result count item widgets only.
        if (!items->layout()) continue;
        QLayout* layout = items->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* w = layout->itemAt(i)->widget()) widgets.push_back(w);
    }
    return widgets;
}

// Runs the requests as one execute call. An exception is reported and goes no further, so a button
// handler carries on with its next step even when the edit failed. Without an editor nothing
// happens.
void runAll(Editor* editor, EditRequests requests) {
    if (!editor) return;
    try {
        editor->execute(requests);
    } catch (...) {
        kit::reportError(std::current_exception());
    }
}

}  // namespace

// Swaps the whole bar for a new one that fills `host`. `names` must be in the same order as
// `props.items`, since buttons and names are paired by position.
void NamedActionBarItems::replace(QWidget* host, zyn::ActionBar::Props props, const std::vector<QString>& names) {
    if (bar) {
        bar->hide();
        // Deleted later, not at once: a press on one of this bar's own buttons can lead here
        // through toggleAttribute and rebuild, and that button's handler is still running.
        bar->deleteLater();
    }
    bar = new zyn::ActionBar(std::move(props), host);
    tintLeading(*bar);
    bar->setGeometry(host->rect());
    bar->show();
    items.clear();
    const auto widgets = itemWidgets(*bar);
    // Stops at the shorter list: with four names and three widgets found, the fourth name gets no
    // entry and item() returns null for it.
    for (std::size_t i = 0; i < names.size() && i < widgets.size(); ++i) items.emplace_back(names[i], widgets[i]);
}

QWidget* NamedActionBarItems::item(const QString& name) const {
    for (const auto& [itemName, widget] : items)
        if (itemName == name) return widget;
    return nullptr;
}

// --- DocumentActionBar --------------------------------------------------------------------------

DocumentActionBar::DocumentActionBar(Props props, QWidget* parent)
    : EditorPopoverScope(*props.view, parent), props_(std::move(props)), editor_(props_.editor) {
    setObjectName(QStringLiteral("DocumentActionBar"));
    if (editor_) {
        // The composer tells of a new selection and of new typing styles alike.
        composerListening_ = editor_->composer().addListener([this] { rebuild(); });
        // Edits matter as well as selection changes: removing bold from the selected text changes
        // which buttons are active while the selection stays put.
        documentListening_ = editor_->document().addListener([this](const auto&) { rebuild(); });
    }
    rebuild();
}

DocumentActionBar::~DocumentActionBar() = default;

// False for an expanded selection and also when there is no selection at all, so false alone does
// not mean that text is selected.
bool DocumentActionBar::isCollapsed() const {
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    return selection && selection->isCollapsed();
}

// A link stays within one node. A range inside one paragraph enables the button, a range from one
// paragraph into the next does not, and a caret does so only inside an existing link.
bool DocumentActionBar::isLinkEnabled() const {
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    if (!selection || selection->base.nodeId != selection->extent.nodeId) return false;
    // A caret takes a link only where one already is (a link needs text to stand on).
    return !(selection->isCollapsed() && !selectedLinks(editor_->document(), selection).selectedLinkUri);
}

bool DocumentActionBar::isLinkActive() const {
    return editor_ && selectedLinks(editor_->document(), editor_->composer().selection()).selectionHasLink;
}

bool DocumentActionBar::hasAttribute(const QString& attributionId) const {
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    if (!selection) return false;
    // A style pending at the caret shows as active before a character carries it.
    return hasAttributionInSelection(editor_->document(), attributionId, *selection) ||
           editor_->composer().currentAttributions().contains(*named(attributionId));
}

// A caret changes the composer's typing style, while a range becomes an edit of the document.
// Without a selection nothing happens.
void DocumentActionBar::toggleAttribute(const QString& attributionId) {
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    if (!selection) return;
    if (selection->isCollapsed()) {
        // Only the typing style changes: no edit.
        editor_->composer().toggleStyle(named(attributionId));
    } else {
        runAll(editor_, {std::make_shared<ToggleTextAttributionsRequest>(DocumentRange{selection->base, selection->extent},
                                                                         AttributionSet{named(attributionId)})});
    }
    rebuild();
}

QWidget* DocumentActionBar::item(const QString& name) const { return bar_.item(name); }

// Describes the bar from the current selection and replaces the old one. Without a selection only
// the leading button remains. Each item must be pushed together with its name, in the same order,
// or item() would return the wrong button.
void DocumentActionBar::rebuild() {
    // The URL content in the bar's place stays until it is left.
    if (bar_.bar && bar_.bar->replacement()) return;
    const auto selection = editor_ ? editor_->composer().selection() : std::nullopt;
    zyn::ActionBar::Props props;
    addLeading(props, props_.leading);
    std::vector<QString> names;
    if (selection) {
        // The handlers below are kept by the bar's buttons and the URL field, so each checks that
        // this widget still exists before using it.
        QPointer<DocumentActionBar> self(this);
        const auto links = selectedLinks(editor_->document(), selection);
        zyn::ActionBarTransformItem link;
        link.isSelected = links.selectionHasLink;
        link.isEnabled = isLinkEnabled();
        // Runs when the link item opens. `links` is the state from when the bar was built, and
        // since rebuild returns early while the content is open, the field keeps that URL until it
        // is left.
        link.content = [self, links]() -> QWidget* {
            if (!self) return nullptr;
            const AppLocalizations& t = AppLocalizations::current();
            zyn::UrlField::Props field;
            field.variant = zyn::UrlField::Variant::actionBar;
            field.url = links.selectedLinkUri;
            // Without one URL to show, the field opens ready for typing; with one, it opens
            // showing the link.
            field.isEditing = !links.selectedLinkUri;
            field.urlPlaceholder = t.documentToolbarUrlPlaceholder();
            field.doneLabel = t.documentToolbarDoneButton();
            // Leaves the link content by taking the focus from the editor. It checks `self` again
            // because the step before it, such as launching a URL, may have removed this widget.
            const auto close = [self] {
                if (self && self->props_.unfocusEditor) self->props_.unfocusEditor();
            };
            field.onRemoveUrl = [self, close] {
                if (!self || !self->editor_) return;
                removeUrl(*self->editor_);
                close();
            };
            field.onApplyUrl = [self, close](const QUrl& url) {
                if (!self || !self->editor_) return;
                // An unchanged URL edits nothing, so only link editing ends and the editor keeps
                // its focus. Any other result goes on to close().
                if (applyUrl(*self->editor_, url) == ApplyUrlResult::unchanged) {
                    if (self->props_.setLinkEditing) self->props_.setLinkEditing(false);
                    return;
                }
                close();
            };
            field.onLaunchUrl = [self, close](const QUrl& url) {
                if (self && self->props_.launchUrl) self->props_.launchUrl(url);
                close();
            };
            // Copying does not call close(), so the field stays open.
            field.onCopyUrl = [self](const QUrl& url) {
                if (self && self->props_.copyText) self->props_.copyText(url.toString());
            };
            return new zyn::UrlField(std::move(field));
        };
        props.items.push_back(std::move(link));
        names.push_back(QStringLiteral("link"));
        // Each id serves twice: as the attribution that is tested and toggled, and as the item's
        // name for item().
        const std::pair<const char*, const zyn::QuillaneIconData*> styles[] = {{"bold", &zyn::QuillaneIcons::text_bold},
                                                                              {"italics", &zyn::QuillaneIcons::text_italic},
                                                                              {"strikethrough", &zyn::QuillaneIcons::text_strikethrough}};
        for (const auto& [id, icon] : styles) {
            const QString attribution = QString::fromLatin1(id);
            zyn::ActionBarButtonItem button;
            button.isSelected = hasAttribute(attribution);
            button.icon = *icon;
            button.variant = zyn::ZynButtonVariant::outline;
            button.onPressed = [self, attribution] {
                if (self) self->toggleAttribute(attribution);
            };
            props.items.push_back(std::move(button));
            names.push_back(attribution);
        }
        if (props_.showIndentButtons) {
            // The selection is read at the press and not when the bar was built, so the line that
            // moves is the one holding the selection's base at that moment.
            const auto indent = [self](bool in) {
                if (!self || !self->editor_) return;
                const auto at = self->editor_->composer().selection();
                if (!at) return;
                EditRequestPtr request;
                if (in)
                    request = std::make_shared<IndentListItemRequest>(at->base.nodeId);
                else
                    request = std::make_shared<UnindentListItemRequest>(at->base.nodeId);
                runAll(self->editor_, {request});
            };
            zyn::ActionBarButtonItem unindent;
            unindent.icon = zyn::QuillaneIcons::unindent;
            unindent.variant = zyn::ZynButtonVariant::outline;
            unindent.onPressed = [indent] { indent(false); };
            props.items.push_back(std::move(unindent));
            names.push_back(QStringLiteral("unindent"));
            zyn::ActionBarButtonItem in;
            in.icon = zyn::QuillaneIcons::indent;
            in.variant = zyn::ZynButtonVariant::outline;
            in.onPressed = [indent] { indent(true); };
            props.items.push_back(std::move(in));
            names.push_back(QStringLiteral("indent"));
        }
    }
    bar_.replace(this, std::move(props), names);
}

QSize DocumentActionBar::sizeHint() const { return QSize(400, kBarHeight); }

void DocumentActionBar::resizeEvent(QResizeEvent*) {
    // The bar sits in no layout, so it has to follow this widget's size by hand.
    if (bar_.bar) bar_.bar->setGeometry(rect());
}

// --- AttachmentActionBar ------------------------------------------------------------------------

AttachmentActionBar::AttachmentActionBar(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)), editor_(props_.editor) {
    setObjectName(QStringLiteral("AttachmentActionBar"));
    const auto* page = props_.integrations.get();
    // The holder is optional: without integrations, without the callback or without a holder for
    // this id, the bar is still built, but its download button has no action.
    AttachmentHolder holder = page && page->attachmentHolder ? page->attachmentHolder(props_.attachmentId) : nullptr;
    if (holder) {
        // Takes the value already known before listening, so the first rebuild can offer the
        // download at once.
        if (holder->hasValue()) attachment_ = *holder->value();
        QPointer<AttachmentActionBar> self(this);
        attachmentListening_ = holder->stream().listen([self](const std::optional<ZynAttachment>& attachment) {
            // An event with the value already held is dropped, which spares the bar a needless
            // swap.
            if (!self || self->attachment_ == attachment) return;
            self->attachment_ = attachment;
            self->rebuild();
        });
    }
    rebuild();
}

AttachmentActionBar::~AttachmentActionBar() = default;

QWidget* AttachmentActionBar::item(const QString& name) const { return bar_.item(name); }

// Only reachable for an image, because rebuild adds the button for that type alone. The node is
// thus converted to the type it already has, with the selection cleared by the same request.
void AttachmentActionBar::replaceImage() {
    runAll(editor_, {std::make_shared<ConvertNodeRequest>(props_.nodeId, BlockType::image, DocumentSelectionOverride{ClearSelectionOverride{}},
                                                          QStringLiteral("replaced attachment by tapping on replace button"))});
}

void AttachmentActionBar::downloadAttachment() {
    if (!attachment_) return;
    // Copied before the selection is cleared, so the attachment handed on is the one held at the
    // press, whatever running the request does to attachment_.
    const ZynAttachment attachment = *attachment_;
    runAll(editor_, {std::make_shared<ClearSelectionRequest>()});
    if (props_.integrations && props_.integrations->downloadAndSaveAttachment) props_.integrations->downloadAndSaveAttachment(attachment);
}

void AttachmentActionBar::deleteAttachment() {
    // The order counts: the selection goes first, so it no longer points at the node when that
    // node is removed. Both run in one execute call.
    runAll(editor_, {std::make_shared<ClearSelectionRequest>(), std::make_shared<RemoveAttachmentRequest>(props_.nodeId)});
}

// An image gets replace, download and delete; other attachments get download and delete. As in the
// document bar, items and names are pushed in step.
void AttachmentActionBar::rebuild() {
    zyn::ActionBar::Props props;
    addLeading(props, props_.leading);
    QPointer<AttachmentActionBar> self(this);
    std::vector<QString> names;
    if (props_.type == BlockType::image) {
        zyn::ActionBarButtonItem replace;
        replace.icon = zyn::QuillaneIcons::arrow_counterclockwise;
        replace.variant = zyn::ZynButtonVariant::contained;
        replace.onPressed = [self] {
            if (self) self->replaceImage();
        };
        props.items.push_back(std::move(replace));
        names.push_back(QStringLiteral("replace"));
    }
    zyn::ActionBarButtonItem download;
    download.icon = zyn::QuillaneIcons::download;
    download.variant = zyn::ZynButtonVariant::contained;
    // Until an attachment is known, the download button keeps its place but has no press handler.
    // The rebuild that follows the stream's first value adds it.
    if (attachment_)
        download.onPressed = [self] {
            if (self) self->downloadAttachment();
        };
    props.items.push_back(std::move(download));
    names.push_back(QStringLiteral("download"));
    zyn::ActionBarButtonItem remove;
    remove.icon = zyn::QuillaneIcons::delete_;
    remove.color = kDestructive;
    remove.variant = zyn::ZynButtonVariant::contained;
    remove.onPressed = [self] {
        if (self) self->deleteAttachment();
    };
    props.items.push_back(std::move(remove));
    names.push_back(QStringLiteral("delete"));
    bar_.replace(this, std::move(props), names);
}

QSize AttachmentActionBar::sizeHint() const { return QSize(400, kBarHeight); }

void AttachmentActionBar::resizeEvent(QResizeEvent*) {
    if (bar_.bar) bar_.bar->setGeometry(rect());
}

// Copies the line's values into the bar's task, so the bar shows the line as it is now and does
// not follow later edits by itself. The new bar belongs to `parent`.
TaskActionBar* makeTaskLineActionBar(kit::editor::Editor* editor, const TaskItemNode& line, const TaskLinePopoverFactories& factories,
                                     const std::shared_ptr<const ZynDocumentEditorIntegrations>& integrations,
                                     std::function<void()> openDetails, ActionBarLeading leading, QWidget* parent) {
    TaskActionBar::Props bar;
    bar.task.id = line.taskId();
    bar.task.title = line.text().text();
    // A line without a due date leaves both the due value and the repetition at their defaults.
    if (line.dueDate()) {
        bar.task.due = line.dueDate()->due;
        bar.task.repetition = line.dueDate()->repetition;
    }
    bar.task.reminderOffset = line.reminderOffset();
    bar.task.assigneeId = line.assigneeId();
    bar.task.labels = line.labels();
    // The name stays unset when there is no assignee, no lookup or no user found for the id; the
    // task still carries the assignee's id.
    if (line.assigneeId() && integrations && integrations->userById)
        if (const std::optional<User> user = integrations->userById(*line.assigneeId())) bar.assigneeName = displayName(*user);
    bar.onOpen = std::move(openDetails);
    // The popovers open later, possibly after the editor is gone, so they are given a guarded
    // pointer and not the raw one.
    QPointer<kit::editor::Editor> guarded(editor);
    // The three sets of props are worked out now and captured by value. The factories below can
    // then run without `line`, and each call makes a new popover.
    const DueDateSelectionPopover::Props due = taskLineDueDatePopover(guarded, factories, line);
    const LabelsSelectionPopover::Props labels = taskLineLabelsPopover(guarded, factories, line);
    const UsersSelectionPopover::Props users = taskLineAssigneePopover(guarded, factories, line);
    bar.dueDatePopover = [due]() -> QWidget* { return new DueDateSelectionPopover(due); };
    bar.labelsPopover = [labels]() -> QWidget* { return new LabelsSelectionPopover(labels); };
    bar.assigneePopover = [users]() -> QWidget* { return new UsersSelectionPopover(users); };
    bar.dueDatePopoverWidth = DueDateSelectionPopover::popoverWidth;
    bar.labelsPopoverWidth = LabelsSelectionPopover::popoverWidth;
    bar.assigneePopoverWidth = UsersSelectionPopover::popoverWidth;
    // TaskActionBar has its own props type, so the leading parts are filled into a scratch
    // ActionBar::Props and copied across one by one.
    zyn::ActionBar::Props parts;
    addLeading(parts, leading);
    bar.leading = parts.leading;
    bar.leadingContentBuilder = parts.leadingContentBuilder;
    bar.onLeadingContentOpened = parts.onLeadingContentOpened;
    bar.onLeadingContentClosed = parts.onLeadingContentClosed;
    auto* shown = new TaskActionBar(std::move(bar), parent);
    tintLeading(*shown->bar());
    return shown;
}

// For a line without actions of its own: only the leading button, centred. The caller's `parent`
// owns the bar.
zyn::ActionBar* makeEmptyActionBar(ActionBarLeading leading, QWidget* parent) {
    zyn::ActionBar::Props props;
    props.centered = true;
    addLeading(props, leading);
    auto* bar = new zyn::ActionBar(std::move(props), parent);
    bar->setObjectName(QStringLiteral("EmptyActionBar"));
    tintLeading(*bar);
    return bar;
}

// --- DocumentActionBarBlockTypePopover ----------------------------------------------------------

namespace {

// The fading strips over the row's clipped edges, ignored by the pointer.
class RowMasks final : public QWidget {
public:
    RowMasks(QWidget* parent, std::function<zyn::OverflowMaskWidths()> widths) : QWidget(parent), widths_(std::move(widths)) {
        // The masks lie on top of the tiles, so without this they would take the clicks and wheel
        // turns meant for the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const auto stops = zyn::overflowMaskStops(zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary);
        // Asked for on each paint, since the widths depend on the scroll offset. scrollTo
        // therefore has to call update() on this widget.
        const auto widths = widths_();
        // Draws from the outer edge `from` inwards to `to`. At the right edge `from` is the larger
        // value: with a width of 300 and a mask of 24 the gradient runs from 300 to 276, while the
        // filled rectangle still needs its corners sorted, 276 to 300.
        const auto strip = [&](double from, double to) {
            QLinearGradient gradient(QPointF(from, 0), QPointF(to, 0));
            for (const auto& [at, color] : stops) gradient.setColorAt(at, color);
            painter.fillRect(QRectF(QPointF(std::min(from, to), 0), QPointF(std::max(from, to), height())), gradient);
        };
        if (widths.start > 0) strip(0, widths.start);
        if (widths.end > 0) strip(width(), width() - widths.end);
    }

private:
    std::function<zyn::OverflowMaskWidths()> widths_;
};

}  // namespace

DocumentActionBarBlockTypePopover::DocumentActionBarBlockTypePopover(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("DocumentActionBarBlockTypePopover"));
    setFixedHeight(kBarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPointer<DocumentActionBarBlockTypePopover> self(this);
    dismiss_ = zyn::makeActionBarButton(false, [self] {
        if (self && self->props_.onClose) self->props_.onClose();
    }, zyn::QuillaneIcons::dismiss, std::nullopt, zyn::ZynButtonVariant::text);
    dismiss_->setParent(this);
    dismiss_->setObjectName(QStringLiteral("blockTypePopoverDismiss"));
    // The row is a child of this widget and is cut off at its edges, which is what makes scrolling
    // a matter of moving the row.
    clip_ = new QWidget(this);
    masks_ = new RowMasks(this, [self] {
        if (!self) return zyn::OverflowMaskWidths{};
        return zyn::dynamicOverflowMaskWidths(self->scroll_, self->maxScrollOffset());
    });
    // Comes last because build() puts the row into clip_ and then calls place(), which uses
    // dismiss_, clip_ and masks_ without checking them.
    build();
}

// Rebuilds the row, since the items themselves are asked for by selected type. The same type again
// changes nothing, so the user's scroll position survives. props_.onBlockTypeSelected is not
// called from here.
void DocumentActionBarBlockTypePopover::setSelectedType(BlockType type) {
    if (type == props_.selectedType) return;
    props_.selectedType = type;
    build();
}

void DocumentActionBarBlockTypePopover::build() {
    // Makes a timer still pending from an earlier build recognise that its row is outdated.
    ++generation_;
    // The old row is deleted later because a press on one of its tiles may be what led to this
    // rebuild.
    if (row_) {
        row_->hide();
        row_->deleteLater();
    }
    tiles_.clear();
    row_ = new QWidget(clip_);
    QPointer<DocumentActionBarBlockTypePopover> self(this);
    const bool dark = zyn::QuillaneTheme::of(this).isDark();
    int x = 0;
    for (const BlockTypeSelectionMenuItem& item : props_.itemsBuilder(props_.selectedType)) {
        const BlockType type = item.type;
        const bool selected = type == props_.selectedType;
        std::function<void()> press;
        // A disabled item keeps an empty handler, and showTile later draws it at the reduced
        // opacity.
        if (item.enabled)
            press = [self, type] {
                // The tutorial's last coachmark would follow here; no tutorial runs in this app.
                if (self && self->props_.onBlockTypeSelected) self->props_.onBlockTypeSelected(type);
            };
        QWidget* widget = zyn::makeActionBarButton(selected, press, blockTypeIcon(type), std::nullopt, zyn::ZynButtonVariant::outline);
        // Make and talk in their own colours, except as the current type.
        if ((type == BlockType::make || type == BlockType::talk) && !selected)
            if (auto* button = qobject_cast<zyn::ZynButton*>(widget)) button->setChild(new zyn::QuillaneIcon(blockTypeMenuIconProps(type, dark, 20)));
        widget->setParent(row_);
        widget->setObjectName(QStringLiteral("blockTypeTile.") + blockTypeName(type));
        // A tile is never smaller than the dismiss button. One of 36 by 36 is placed at y = (48 -
        // 36) / 2 = 6, which centres it in the bar.
        const QSize size = widget->sizeHint().expandedTo(QSize(kDismissSize, kDismissSize));
        widget->setGeometry(x, (kBarHeight - size.height()) / 2, size.width(), size.height());
        x += size.width() + 4;
        tiles_.push_back({type, item.enabled, true, widget});
        // Tiles start transparent but already take up their room, so showing one later does not
        // shift the others.
        kit::setFadeOpacity(widget, 0);
    }
    // Drops the gap after the last tile and adds 24 pixels of room at the end. Three tiles of 36
    // leave x at 120, so the row is 120 - 4 + 24 = 140 wide.
    row_->resize(std::max(0, x - 4 + 24), kBarHeight);
    row_->show();
    scroll_ = 0;
    place();
    // Every other tile shows at once; the current one once the row is laid out and scrolled to it,
    // so the row opens already at the current type.
    for (Tile& tile : tiles_)
        if (tile.type != props_.selectedType) showTile(tile);
    const int generation = generation_;
    // Waits for the event loop, by which time the popover can have its real width; centring on the
    // width at construction would scroll to the wrong place. If the selected type is not among the
    // items, nothing scrolls.
    QTimer::singleShot(0, this, [self, generation] {
        if (!self || self->generation_ != generation) return;
        for (Tile& tile : self->tiles_) {
            if (tile.type != self->props_.selectedType || !tile.widget) continue;
            // The free width beside the tile inside the clip. An alignment of 0 would put the tile
            // at the left edge and 1 at the right edge; scrollTo then limits the offset to what
            // the row allows.
            const double room = self->clip_->width() - tile.widget->width();
            self->scrollTo(tile.widget->x() - kSelectedAlignment * room);
            self->showTile(tile);
        }
    });
}

void DocumentActionBarBlockTypePopover::showTile(Tile& tile) {
    tile.hidden = false;
    if (tile.widget) kit::setFadeOpacity(tile.widget, tile.enabled ? 1.0 : kDisabledOpacity);
}

QWidget* DocumentActionBarBlockTypePopover::tile(BlockType type) const {
    for (const Tile& tile : tiles_)
        if (tile.type == type) return tile.widget;
    return nullptr;
}

// Worked out from the tile's state and not read from the widget. A type without a tile gives 0,
// the same as a tile still hidden.
double DocumentActionBarBlockTypePopover::tileOpacity(BlockType type) const {
    for (const Tile& tile : tiles_)
        if (tile.type == type) return tile.hidden ? 0.0 : (tile.enabled ? 1.0 : kDisabledOpacity);
    return 0.0;
}

// A row of 340 in a clip of 300 can scroll by 40; a row that fits gives 0, which pins it to the
// left edge.
double DocumentActionBarBlockTypePopover::maxScrollOffset() const {
    return row_ && clip_ ? std::max(0, row_->width() - clip_->width()) : 0.0;
}

// The one place that changes the offset together with the row's position and the masks, so the
// three stay in step. Any offset may be passed, as it is clamped first.
void DocumentActionBarBlockTypePopover::scrollTo(double offset) {
    scroll_ = std::clamp(offset, 0.0, maxScrollOffset());
    if (row_) row_->move(-qRound(scroll_), 0);
    if (masks_) masks_->update();
}

void DocumentActionBarBlockTypePopover::place() {
    // The tiles begin after a margin of 6, the dismiss button of 36 and a gap of 4, so at x = 46.
    // A popover 400 wide leaves 354 for the clip, and one narrower than 46 leaves 0.
    const int left = 6 + kDismissSize + 4;
    dismiss_->setGeometry(6, (kBarHeight - kDismissSize) / 2, kDismissSize, kDismissSize);
    clip_->setGeometry(left, 0, std::max(0, width() - left), kBarHeight);
    masks_->setGeometry(clip_->geometry());
    // Each build adds a new row, but inside clip_, so raising the masks above clip_ keeps them
    // over the tiles.
    masks_->raise();
    // Applies the old offset to the new width. When the clip has grown, the largest offset shrinks
    // and the clamp pulls the row back.
    scrollTo(scroll_);
}

void DocumentActionBarBlockTypePopover::resizeEvent(QResizeEvent*) { place(); }

void DocumentActionBarBlockTypePopover::wheelEvent(QWheelEvent* event) {
    // Pixel deltas are used as they come. A plain wheel notch has an angle delta of 120, which
    // becomes 30 pixels.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    // A sideways delta wins over a vertical one, so an ordinary wheel moves the row too. A
    // positive delta moves back towards the first tile.
    scrollTo(scroll_ - (delta.x() != 0 ? delta.x() : delta.y()));
    // Accepted even when the row is already at its end, so the turn does not go on to scroll the
    // page behind.
    event->accept();
}

void DocumentActionBarBlockTypePopover::paintEvent(QPaintEvent*) {
    // The same colour the masks take their gradient stops from, so the tiles seem to fade into the
    // background.
    QPainter(this).fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().backgroundSecondary);
}

QSize DocumentActionBarBlockTypePopover::sizeHint() const { return QSize(400, kBarHeight); }

}  // namespace quillane

#include "moc_editor_action_bars.cpp"
