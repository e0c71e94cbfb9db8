#include "ui/quillane/ui/document/page/view/document_page.h"

#include "ui/quillane/ui/navigation/paths.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/text/styled_label.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/page/document_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/document/page/view/ancestor_breadcrumbs.h"
#include "ui/quillane/ui/document/page/view/document_more_popover.h"
#include "ui/quillane/ui/document/page/view/document_page_meeting_card.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/ui/document/page/view/list_tutorial_targets.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"
#include "ui/quillane/ui/common/dialogs/delete_document_popover.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/tasks/view/mark_all_incomplete_dialog.h"
#include "ui/quillane/ui/document/sharing/view/document_sharing_indicator.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town_task_list_item.h"
#include "ui/zyn_design/src/widgets/page_card/item_scaffold.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QPointer>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

namespace {

constexpr int horizontalPadding = 32;
// The title and the body's text stand further in, past the lines' gutter (their handles and "+").
constexpr int textIndent = int(kListEditorGutter) - horizontalPadding;

// `widget` in `column` behind `indent` on the left.
void addIndented(QVBoxLayout* column, QWidget* widget, int indent, int stretch = 0) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(indent, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(widget);
    column->addLayout(row, stretch);
}

// The loading page: the content's card with the toolbar's place and, under a shimmer (shown
// after 500 ms), where the title will be ("Loading list title" in h1) and, 24 below, three task
// rows, each a checked checkbox and its title's place.
QWidget* makeLoadingContent(QWidget* parent) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
    const AppLocalizations& t = AppLocalizations::current();
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("documentLoading"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(horizontalPadding, 12, horizontalPadding, 0);
    column->setSpacing(0);
    // The toolbar's place, as high as the content's toolbar; the title 16 below it, as there.
    column->addSpacing(56 + 16);
    auto* shapes = new QWidget;
    shapes->setObjectName(QStringLiteral("documentLoadingShapes"));
    auto* lines = new QVBoxLayout(shapes);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(zyn::ghostTownText(t.documentGhostTownTitle(), theme.textTheme().h1), 0, Qt::AlignLeft);
    lines->addSpacing(24);
    for (const QString& task : {t.documentGhostTownTask1(), t.documentGhostTownTask2(), t.documentGhostTownTask3()}) {
        auto* row = new zyn::GhostTownTaskListItem(task, shapes);
        // The rows start where the title does, as the list's task lines do.
        row->scaffold()->setMargin(0);
        row->scaffold()->setLeadingWidth(0);
        lines->addWidget(row);
    }
    auto* town = new zyn::GhostTown(shapes, 500, page);
    town->setObjectName(QStringLiteral("documentLoadingGhost"));
    addIndented(column, town, textIndent);
    column->addStretch(1);
    return page;
}

// Keeps the editor on its host, widened to the left by the gutter.
class EditorGutterPlacer final : public QObject {
public:
    EditorGutterPlacer(QWidget* host, QWidget* editor, int gutter) : QObject(host), host_(host), editor_(editor), gutter_(gutter) {
        host->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
        return false;
    }

private:
    void place() {
        if (host_ && editor_)
            editor_->setGeometry(QRect(host_->mapTo(editor_->parentWidget(), QPoint(0, 0)), host_->size()).adjusted(-gutter_, 0, 0, 0));
    }
    QPointer<QWidget> host_;
    QPointer<QWidget> editor_;
    int gutter_;
};

// The Share button's look: the design system's contained button, in its emphasised (hovered)
// colours also while the share popover it opened is open; no border.
class ShareButtonStyle final : public zyn::ZynButtonStyle {
public:
    explicit ShareButtonStyle(bool open) : open_(open) {}
    QColor resolveForeground(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return inner_->resolveForeground(theme, shown(state));
    }
    QColor resolveBackground(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return inner_->resolveBackground(theme, shown(state));
    }
    std::optional<zyn::Border> resolveBorder(const zyn::QuillaneThemeData&, const zyn::InteractionState&) const override { return std::nullopt; }
    std::optional<zyn::BorderDashData> resolveBorderDash(const zyn::QuillaneThemeData&, const zyn::InteractionState&) const override {
        return std::nullopt;
    }
    kit::TextStyle resolveTextStyle(const zyn::QuillaneThemeData& theme, const zyn::InteractionState& state) const override {
        return inner_->resolveTextStyle(theme, shown(state));
    }
    bool isOpen() const { return open_; }

private:
    zyn::InteractionState shown(zyn::InteractionState state) const {
        if (open_) state.hovered = true;
        return state;
    }
    bool open_;
    zyn::ZynButtonStylePtr inner_ = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
};

// The Share button's label beside the collaborators' faces: "Share" with 8 before and 6 after
// it; collapsing, it fades out while its room narrows to the 2 left between the faces and the
// button's end.
class ShareLabel final : public QWidget {
public:
    ShareLabel(QString text, const kit::TextStyle& style, QColor colour, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(style.toFont()), colour_(colour) {
        setObjectName(QStringLiteral("documentShareLabel"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setCollapse(double collapse) {
        if (collapse == collapse_) return;
        collapse_ = collapse;
        updateGeometry();
        update();
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font_);
        const double open = 8 + metrics.horizontalAdvance(text_) + 6;
        return {static_cast<int>(std::ceil(kit::lerpValue(open, 2.0, collapse_))), static_cast<int>(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (collapse_ >= 1) return;
        QPainter painter(this);
        painter.setClipRect(rect());
        painter.setOpacity(1 - collapse_);
        painter.setFont(font_);
        painter.setPen(colour_);
        const double left = kit::lerpValue(8.0, 0.0, collapse_);
        painter.drawText(QRectF(left, 0, width() + 100, height()), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    QColor colour_;
    double collapse_ = 0;
};

}  // namespace

DocumentPage::DocumentPage(std::shared_ptr<DocumentViewModel> viewModel, Services services, QWidget* parent)
    : QWidget(parent),
      viewModel_(std::move(viewModel)),
      services_(std::move(services)),
      shareCollapse_(this, 80, kit::Curve::cubic(0.74, 0.08, 0.25, 0.93), [this] { applyShareCollapse(); }) {
    shareCollapse_.jumpTo(0);
    setObjectName(QStringLiteral("documentPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    listenerId_ = static_cast<int>(viewModel_->addListener([this] { rebuild(); }));
    zyn::QuillaneTheme::depend(this, [this] { remakeForTheme(); });
    rebuild();
    // The list's cover stands around the card: its delegate goes to the home's cover view model
    // on the next pass of the loop, once the page stands in the home.
    if (services_.makeCoverDelegate && services_.coverImageViewModel) {
        const QPointer<DocumentPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self || self->coverDelegate_) return;
            std::shared_ptr<CoverImageViewModel> model = self->services_.coverImageViewModel(self);
            if (!model || model->isDisposed()) return;
            self->coverDelegate_ = self->services_.makeCoverDelegate();
            if (!self->coverDelegate_) return;
            self->coverModel_ = model;
            model->setDelegate(self->coverDelegate_);
        });
    }
}

DocumentPage::~DocumentPage() {
    titleListening_.cancel();
    // The cover goes with the page, on the next pass of the loop; a newer page's stays.
    if (coverDelegate_)
        QTimer::singleShot(0, QCoreApplication::instance(), [model = coverModel_, delegate = coverDelegate_] {
            if (auto m = model.lock(); m && !m->isDisposed()) m->removeDelegate(delegate);
        });
    if (removePageSettings_) removePageSettings_();
    delete pageSettings_.data();
    if (!viewModel_->isDisposed()) {
        viewModel_->removeListener(static_cast<zyn::ChangeNotifier::ListenerId>(listenerId_));
        viewModel_->dispose();
    }
}

void DocumentPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), zyn::QuillaneTheme::of(this).colorScheme().background);
}

// The not-found and hidden-space pages: the error indicator (its mark, the title, the
// description) centred in the page's card, 80 above its bottom, as the app's error pages draw it.
QWidget* DocumentPage::makeMessage(const QString& name, const QString& title, const QString& description) {
    auto* page = new QWidget(this);
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(horizontalPadding, 0, horizontalPadding, 80);
    column->addStretch(1);
    auto* indicator = new ErrorIndicator(title, description, page);
    indicator->setObjectName(name + QStringLiteral("Indicator"));
    column->addWidget(indicator, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* DocumentPage::makeContent() {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    const AppLocalizations& t = AppLocalizations::current();
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("documentContent"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(horizontalPadding, 12, horizontalPadding, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(page);
    toolbar->setObjectName(QStringLiteral("documentToolbar"));
    toolbar->setFixedHeight(56);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    breadcrumbs_ = new AncestorBreadcrumbs(toolbar);
    breadcrumbs_->onAncestorPressed = [this](const DocumentAncestor& ancestor) {
        if (services_.push) services_.push(QStringLiteral("/lists/") + ancestor.id);
    };
    row->addWidget(breadcrumbs_, 1);
    privateHint_ = styledLabel(t.shareListPrivateHint(), theme.textTheme().metadataSingle, colours.textSecondary, toolbar);
    privateHint_->setObjectName(QStringLiteral("documentPrivateHint"));
    privateHint_->setContentsMargins(10, 2, 6, 0);
    row->addWidget(privateHint_);
    zyn::ZynButton::Props share;
    share.label = t.shareButtonTitle();
    share.style = std::make_shared<ShareButtonStyle>(false);
    share.onPressed = [this] { openShare(); };
    shareButton_ = new zyn::ZynButton(std::move(share), toolbar);
    shareButton_->setObjectName(QStringLiteral("documentShareButton"));
    row->addWidget(shareButton_);
    zyn::ToolbarButton::Props star;
    star.icon = viewModel_->isStarred() ? zyn::QuillaneIcons::star_filled : zyn::QuillaneIcons::star;
    star.tooltip = viewModel_->isStarred() ? t.sidebarUnstarTooltip() : t.sidebarStarTooltip();
    star.tooltipOffset = 18;
    star.onPressed = [this] { viewModel_->toggleDocumentStarState(); };
    starButton_ = new zyn::ToolbarButton(std::move(star), toolbar);
    starButton_->setObjectName(QStringLiteral("documentStarButton"));
    row->addWidget(starButton_);
    zyn::ToolbarButton::Props more;
    more.icon = zyn::QuillaneIcons::more;
    auto* moreButton = new zyn::ToolbarButton({}, toolbar);
    more.onPressed = [this, moreButton] { showMorePopover(moreButton); };
    moreButton->setProps(std::move(more));
    moreButton->setObjectName(QStringLiteral("documentMoreButton"));
    row->addWidget(moreButton);
    column->addWidget(toolbar);

    titleController_ = std::make_unique<kit::editor::AttributedTextEditingController>();
    if (!remakingForTheme_) autofocusedEmptyTitle_ = false;
    kit::editor::AttributedTextField::Props field;
    field.controller = titleController_.get();
    field.textStyle = theme.textTheme().h1;
    if (!field.textStyle.color) field.textStyle.color = colours.textPrimary;
    field.hintText = t.documentPlaceholderTitle();
    field.hintStyle = field.textStyle.withColor(colours.textSecondary);
    field.caretColor = colours.textPrimary;
    field.selectionColor = colours.selection;
    field.maxLines = std::nullopt;
    field.keyboardHandlers = titleKeyboardHandlers();
    // The system's "moveDown:" on the title's last line goes into the body as arrow down does.
    field.selectorHandlers[QStringLiteral("moveDown:")] = [this](kit::editor::TextFieldContext& context) {
        // Not while the tutorial shows a coachmark.
        if (titleField_ && CoachmarkConductor::activeCoachmark(titleField_)) return;
        const int caret = context.controller.selection().extentOffset;
        if (const std::optional<int> below = context.layout.getPositionOneLineDown(caret))
            context.controller.setSelection(kit::editor::TextSelection::collapsed(*below));
        else if (listEditor_)
            listEditor_->focusStart();
    };
    titleField_ = new kit::editor::AttributedTextField(std::move(field), page);
    titleField_->setObjectName(QStringLiteral("documentTitleField"));
    column->addSpacing(16);
    addIndented(column, titleField_, textIndent);
    // The meeting's card, when it shows, 16 below the title and 44 in from the card's sides.
    meetingSlot_ = new QWidget(page);
    meetingSlot_->setObjectName(QStringLiteral("documentMeetingSlot"));
    auto* meetingRow = new QVBoxLayout(meetingSlot_);
    meetingRow->setContentsMargins(44 - horizontalPadding, 16, 44 - horizontalPadding, 0);
    meetingSlot_->hide();
    column->addWidget(meetingSlot_);
    titleListening_ = titleController_->addListener([this] {
        if (settingTitle_) return;
        viewModel_->updateTitle(titleController_->text().text());
        if (titleField_) followListTitleForTutorial(titleField_, titleController_->text().text().isEmpty());
    });
    // The tutorial's title steps: a suggestion names the list and goes on into the body.
    {
        const QPointer<DocumentPage> self(this);
        attachListTitleCoachmarks(titleField_, [self](const ListTitleSuggestion& suggestion) {
            if (!self || !self->titleController_) return;
            self->viewModel_->updateEmoji(suggestion.emoji);
            self->titleController_->setText(kit::editor::AttributedText(suggestion.title));
            self->titleController_->setSelection(kit::editor::TextSelection::collapsed(int(suggestion.title.size())));
            self->enterFirstTask();
        });
    }

    // The tutorial's last card, over the whole window while the list shows: its button or Enter
    // ends the tutorial and gives the keyboard to the list.
    {
        const QPointer<DocumentPage> self(this);
        const auto finish = [self] {
            if (!self) return;
            CoachmarkConductor::complete(self);
            if (self->listEditor_ && self->listEditor_->editorView() && self->listEditor_->editorView()->view())
                self->listEditor_->editorView()->view()->setFocus(Qt::OtherFocusReason);
        };
        new FullscreenCoachmarkTarget(page, CoachmarkKeys::youreAllDone, finish,
                                      std::make_shared<CoachmarkCardBuilder>([finish](QWidget* parent) -> QWidget* {
                                          return TutorialCoachmark6(parent, finish);
                                      }));
    }

    contentHost_ = new QWidget(page);
    contentHost_->setObjectName(QStringLiteral("documentContentHost"));
    column->addSpacing(12);
    addIndented(column, contentHost_, textIndent, 1);
    if (editor_ && listEditor_ && remakingForTheme_) {
        // A new theme: the body's editor stays where it is and turns in place (its lines stay
        // shown; an editor made again showed none until its body came).
        listEditor_->setDark(theme.isDark());
        new EditorGutterPlacer(contentHost_, listEditor_, int(kListEditorGutter));
    } else if (services_.makeEditor) {
        delete editor_.data();
        // The editor reaches into the page's left padding, where the lines' "+" stand; its text
        // starts where the title's does.
        const QPointer<DocumentPage> self(this);
        Services::EditorHooks hooks;
        hooks.onPushRejected = [self] {
            if (self) zyn::showSnackbar(self, QString::fromLatin1(kChangesRefused), zyn::SnackbarType::error);
        };
        // Those present make their faces in the Share button opaque.
        hooks.onPresentUsersChanged = [self](const QStringList& userIds) {
            if (self && !self->viewModel_->isDisposed()) self->viewModel_->handlePresentUsersChanged(userIds);
        };
        // Once the key that asked for it is done: the body takes its keys on their shortcut
        // override, and the press itself would otherwise reach the title too (a Backspace
        // deleting the title's last character).
        hooks.focusTitle = [self](bool atEnd) {
            if (!self) return;
            QMetaObject::invokeMethod(self, [self, atEnd] {
                if (!self || !self->titleField_) return;
                const int end = static_cast<int>(self->titleController_->text().text().size());
                self->titleController_->setSelection(kit::editor::TextSelection::collapsed(atEnd ? end : 0));
                self->titleField_->setFocus(Qt::OtherFocusReason);
            }, Qt::QueuedConnection);
        };
        // The page's own child, over the content: a new theme makes the content again, not it.
        if (QWidget* editor = services_.makeEditor(this, theme.isDark(), std::move(hooks))) {
            editor_ = editor;
            editor->setObjectName(QStringLiteral("documentEditor"));
            editor->show();
            listEditor_ = qobject_cast<ListEditor*>(editor);
            new EditorGutterPlacer(contentHost_, editor, int(kListEditorGutter));
            // The body scrolls under the page's head: scrolled down, the head collapses.
            if (auto* body = qobject_cast<ListEditor*>(editor))
                connect(body, &ListEditor::contentScrolled, this, [this](qreal offset) { setCollapsed(offset > 0); });
        }
    }
    return page;
}

// The title's keys, in order: the input method's composing Enter and Escape; the window's
// shortcuts that must not type into the title (quick command Ctrl+K, talk Ctrl+T, a new task
// Alt+N); Enter into the body's first task; the clipboard; arrow down on the last line into
// the body; the caret and deletion keys.
std::vector<kit::editor::TextFieldKeyboardHandler> DocumentPage::titleKeyboardHandlers() {
    using Result = kit::editor::TextFieldKeyboardHandlerResult;
    namespace defaults = kit::editor::DefaultTextFieldKeyboardHandlers;
    std::vector<kit::editor::TextFieldKeyboardHandler> handlers{defaults::sendToOSWhenEnterIsPressedOnMacAndImeIsComposing,
                                                                defaults::sendToOSWhenEscapeIsPressedOnMacAndImeIsComposing};
    handlers.push_back([](const QKeyEvent& event, kit::editor::TextFieldContext&) {
        const Qt::KeyboardModifiers mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier);
        const bool shortcut = (mods == Qt::ControlModifier && (event.key() == Qt::Key_K || event.key() == Qt::Key_T)) ||
                              (mods == Qt::AltModifier && event.key() == Qt::Key_N);
        return shortcut ? Result::blocked : Result::notHandled;
    });
    const QPointer<DocumentPage> self(this);
    // While the tutorial asks for a title and there is none, Enter is the card's and arrow down
    // does nothing.
    const auto waitingForTitle = [self](kit::editor::TextFieldContext& context) {
        return self && self->titleField_ && context.controller.text().text().isEmpty() &&
               CoachmarkConductor::activeCoachmark(self->titleField_) == CoachmarkKeys::giveThisListATitle;
    };
    handlers.push_back([self, waitingForTitle](const QKeyEvent& event, kit::editor::TextFieldContext& context) {
        if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter) return Result::notHandled;
        if (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return Result::notHandled;
        if (waitingForTitle(context)) return Result::blocked;
        if (self) self->enterFirstTask();
        return Result::handled;
    });
    for (auto& handler : defaults::clipboardHandlers()) handlers.push_back(std::move(handler));
    handlers.push_back([self, waitingForTitle](const QKeyEvent& event, kit::editor::TextFieldContext& context) {
        if (event.key() != Qt::Key_Down || (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return Result::notHandled;
        if (waitingForTitle(context)) return Result::handled;
        const int caret = context.controller.selection().extentOffset;
        if (context.layout.getPositionOneLineDown(caret)) return Result::notHandled;
        if (self && self->listEditor_ && self->listEditor_->focusStart()) CoachmarkConductor::show(self, CoachmarkKeys::addYourFirstTask);
        return Result::handled;
    });
    for (auto& handler : defaults::editingHandlers()) handlers.push_back(std::move(handler));
    return handlers;
}

void DocumentPage::enterFirstTask() {
    // The body starts with an empty task, the caret in it; the tutorial moves on to it.
    if (listEditor_ && listEditor_->focusFirstTask()) CoachmarkConductor::show(this, CoachmarkKeys::addYourFirstTask);
    else if (listEditor_ && listEditor_->editorView()) qWarning("A list body without lines cannot take a first task");
}

void DocumentPage::refreshContent() {
    if (!titleField_) return;
    const AppLocalizations& t = AppLocalizations::current();
    const QString title = viewModel_->title().value_or(QString());
    if (titleController_->text().text() != title && !titleField_->hasFocus()) {
        settingTitle_ = true;
        titleController_->setText(kit::editor::AttributedText(title));
        settingTitle_ = false;
    }
    // A list without a title takes the keyboard in its title, once per title field; not from its
    // body, where the user has put the keyboard already (its title known only after a click in
    // the body took the keys typed next into the title).
    if (!autofocusedEmptyTitle_ && viewModel_->title() && titleController_->text().text().isEmpty()) {
        autofocusedEmptyTitle_ = true;
        const QWidget* focus = QApplication::focusWidget();
        const bool inBody = focus && editor_ && (focus == editor_ || editor_->isAncestorOf(focus));
        if (!inBody) titleField_->setFocus(Qt::OtherFocusReason);
    }
    if (services_.setWindowTitle) services_.setWindowTitle(title);
    if (privateHint_) privateHint_->setVisible(viewModel_->isPrivate() && !collapsed_);
    refreshShareButton();
    refreshMeetingCard();
    if (auto* star = qobject_cast<zyn::ToolbarButton*>(starButton_.data())) {
        zyn::ToolbarButton::Props props;
        props.icon = viewModel_->isStarred() ? zyn::QuillaneIcons::star_filled : zyn::QuillaneIcons::star;
        props.tooltip = viewModel_->isStarred() ? t.sidebarUnstarTooltip() : t.sidebarStarTooltip();
        props.tooltipOffset = 18;
        props.onPressed = [this] { viewModel_->toggleDocumentStarState(); };
        star->setProps(std::move(props));
        star->setVisible(!collapsed_);
    }
    if (breadcrumbs_) {
        const auto space = viewModel_->documentSpaceModel();
        const auto* team = space ? std::get_if<DocumentTeamSpaceModel>(&*space) : nullptr;
        breadcrumbs_->setTeam(team && team->hasAccess ? std::optional<QString>(team->spaceName) : std::nullopt);
        breadcrumbs_->setAncestors(viewModel_->ancestors());
    }
}

// The name the hidden-space page gives the list's space: its team's, else the personal space's.
QString DocumentPage::hiddenSpaceName() const {
    const auto space = viewModel_->documentSpaceModel();
    const auto* team = space ? std::get_if<DocumentTeamSpaceModel>(&*space) : nullptr;
    return team ? team->spaceName : AppLocalizations::current().personalSpace();
}

void DocumentPage::rebuild() {
    const int state = static_cast<int>(viewModel_->state());
    // The hidden-space page names the team once its name is known.
    const bool spaceRenamed = viewModel_->state() == DocumentViewModelState::spaceDisabled && hiddenSpaceName() != shownSpaceName_;
    if (shownState_ == state && !spaceRenamed) {
        refreshContent();
        return;
    }
    shownState_ = state;
    shownCollaborators_.reset();
    shownMeeting_.reset();
    // A new view starts at its top: the head is expanded.
    collapsed_ = false;
    shareCollapse_.jumpTo(0);
    shareLabel_ = nullptr;
    titleListening_.cancel();
    if (stateView_) delete stateView_.data();
    titleController_.reset();
    const AppLocalizations& t = AppLocalizations::current();
    QWidget* view = nullptr;
    switch (viewModel_->state()) {
        case DocumentViewModelState::loading:
            view = makeLoadingContent(this);
            if (services_.setWindowTitle) services_.setWindowTitle(t.documentGhostTownTitle());
            break;
        case DocumentViewModelState::notFound:
            view = makeMessage(QStringLiteral("documentNotFound"), t.resourceNotFoundTitle(QStringLiteral("List")),
                               t.resourceNotFoundDescription(QStringLiteral("list")));
            // An error page names the window after itself, as every page card does.
            if (services_.setWindowTitle) services_.setWindowTitle(t.resourceNotFoundTitle(QStringLiteral("List")));
            break;
        case DocumentViewModelState::spaceDisabled:
            shownSpaceName_ = hiddenSpaceName();
            view = makeMessage(QStringLiteral("documentSpaceDisabled"), t.documentErrorPageSpaceDisabledTitle(),
                               t.documentErrorPageSpaceDisabledDescription(shownSpaceName_));
            if (services_.setWindowTitle) services_.setWindowTitle(t.documentErrorPageSpaceDisabledTitle());
            break;
        case DocumentViewModelState::filteredTasksLoaded:
            view = makeContent();
            offerPageSettings();
            break;
    }
    stateView_ = view;
    layout()->addWidget(view);
    view->show();
    if (editor_) {
        // Over the content it is placed in (a content made anew is stacked above it).
        if (stateView_->objectName() == QLatin1String("documentContent")) editor_->raise();
        else delete editor_.data();
    }
    refreshContent();
}

// The views take the theme's colours when they are made: a new theme makes them again, but for the
// body's editor, which turns where it stands (ListEditor::setDark). The title keeps the keyboard and its caret or selection (its text comes back from the view model, which
// has every key typed), and an untitled list's title does not take the keyboard a second time.
void DocumentPage::remakeForTheme() {
    const bool titleFocused = titleField_ && titleField_->hasFocus();
    const std::optional<kit::editor::TextSelection> selection =
        titleController_ ? std::optional(titleController_->selection()) : std::nullopt;
    // The body's editor is kept (it is turned to the new theme in the new content); the keyboard
    // it has comes back to it.
    // Held by the page while the old field goes, so that it does not pass to another widget.
    if (titleFocused) setFocus(Qt::OtherFocusReason);
    shownState_.reset();
    remakingForTheme_ = true;
    rebuild();
    remakingForTheme_ = false;
    if (!titleField_ || !titleController_) return;
    if (selection && selection->isValid()) {
        const int length = static_cast<int>(titleController_->text().text().size());
        titleController_->setSelection({std::min(selection->baseOffset, length), std::min(selection->extentOffset, length), selection->affinity});
    }
    if (titleFocused) titleField_->setFocus(Qt::OtherFocusReason);
}

void DocumentPage::offerPageSettings() {
    if (pageSettings_ || !services_.makePageSettings || !services_.showPageSettings) return;
    pageSettings_ = services_.makePageSettings();
    if (!pageSettings_) return;
    // Kept by the page until the side pane takes it; it goes with the page.
    pageSettings_->setParent(this);
    pageSettings_->hide();
    removePageSettings_ = services_.showPageSettings(this, pageSettings_);
}

void DocumentPage::showMorePopover(QWidget* anchor) {
    DocumentMorePopover::Services services;
    services.push = services_.push;
    services.replace = services_.replace;
    services.confirmDelete = [](QWidget* context, const QString& title, std::function<void()> onConfirm) {
        showDeleteDocumentPopover(context, title, std::move(onConfirm));
    };
    services.confirmMarkAllIncomplete = [](QWidget* context, std::function<void()> onConfirm) {
        kit::startDetached(MarkAllIncompleteDialog::show(context, {}, std::move(onConfirm)));
    };
    zyn::PopoverOptions options;
    options.width = DocumentMorePopover::width;
    // Below the button, its right edge at the button's: the popover opens toward the page.
    QWidget* root = kit::WindowContext::of(anchor).root();
    const QPoint corner = anchor->mapTo(root, QPoint(anchor->width(), anchor->height()));
    options.anchorRect = QRectF(corner.x() - DocumentMorePopover::width, corner.y() - anchor->height(), DocumentMorePopover::width, anchor->height());
    options.positioning = zyn::PopoverPositioningType::leftAligned;
    const std::shared_ptr<DocumentViewModel> model = viewModel_;
    const QPointer<DocumentPage> self(this);
    options.builder = [model, services, self]() -> QWidget* { return new DocumentMorePopover(model, services, self); };
    kit::startDetached(zyn::openPopoverAny(anchor, std::move(options)));
}

// With collaborators the Share button leads with their faces (the present ones opaque).
void DocumentPage::refreshShareButton() {
    auto* button = qobject_cast<zyn::ZynButton*>(shareButton_.data());
    if (!button) return;
    auto collaborators = viewModel_->hasCollaborators() ? viewModel_->documentCollaborators() : std::vector<DocumentCollaborator>{};
    if (shownCollaborators_ && *shownCollaborators_ == collaborators) return;
    shownCollaborators_ = collaborators;
    zyn::ZynButton::Props props = button->props();
    if (collaborators.empty()) {
        shareLabel_ = nullptr;
        props.label = AppLocalizations::current().shareButtonTitle();
        props.padding = std::nullopt;
        props.minSize = std::nullopt;
        button->setProps(std::move(props));
        button->setChild(nullptr);
        return;
    }
    props.label.clear();
    props.padding = QMarginsF(4, 0, 6, 0);
    props.minSize = QSizeF(32, 32);
    button->setProps(std::move(props));
    const auto theme = zyn::QuillaneTheme::of(this);
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new DocumentSharingIndicator(collaborators, 5, 22, row));
    auto* text = new ShareLabel(AppLocalizations::current().shareButtonTitle(), theme.textTheme().controlsSingle, theme.colorScheme().textPrimary, row);
    text->setCollapse(shareCollapse_.value());
    shareLabel_ = text;
    layout->addWidget(text);
    button->setChild(row);
    applyShareCollapse();
}

void DocumentPage::setCollapsed(bool collapsed) {
    if (collapsed_ == collapsed) return;
    collapsed_ = collapsed;
    shareCollapse_.setTarget(collapsed ? 1.0 : 0.0);
    if (privateHint_) privateHint_->setVisible(viewModel_->isPrivate() && !collapsed_);
    if (starButton_) starButton_->setVisible(!collapsed_);
}

// The Share button's label and its right inset (6 shown, 4 collapsed) where the 80 ms move has got to.
void DocumentPage::applyShareCollapse() {
    auto* button = qobject_cast<zyn::ZynButton*>(shareButton_.data());
    auto* label = static_cast<ShareLabel*>(shareLabel_.data());
    if (!button || !label) return;
    const double collapse = shareCollapse_.value();
    label->setCollapse(collapse);
    zyn::ZynButton::Props props = button->props();
    props.padding = QMarginsF(4, 0, kit::lerpValue(6.0, 4.0, collapse), 0);
    const QSize before = button->size();
    button->setProps(std::move(props));
    if (button->size() == before) {
        // The box kept its size: the faces and the label are placed again all the same.
        QResizeEvent resize(before, before);
        QApplication::sendEvent(button, &resize);
    }
}

void DocumentPage::refreshMeetingCard() {
    if (!meetingSlot_) return;
    const std::optional<MeetingStub> meeting = services_.showMeetingCard ? viewModel_->meeting() : std::nullopt;
    if (shownMeeting_ && *shownMeeting_ == meeting) return;
    shownMeeting_ = meeting;
    delete meetingCard_.data();
    meetingSlot_->setVisible(meeting.has_value());
    if (!meeting) return;
    // The transcript opens over the list: "transcripts/<meeting id>" from the current route.
    const auto open = services_.openTranscript;
    const auto push = services_.push;
    meetingCard_ = new DocumentPageMeetingCard(*meeting, [open, push](const QString& id) {
        if (open) open(id);
        else if (push) push(Paths::transcript(id));
    }, meetingSlot_);
    meetingCard_->setObjectName(QStringLiteral("documentMeetingCard"));
    meetingSlot_->layout()->addWidget(meetingCard_);
}

void DocumentPage::openShare() {
    if (!services_.makeSharePopover || !shareButton_) return;
    zyn::PopoverOptions options;
    options.width = 478;
    options.padding = QMarginsF(0, 0, 0, 0);
    // Its top-right corner below the button's: the popover opens toward the page.
    QWidget* root = kit::WindowContext::of(shareButton_).root();
    const QPoint corner = shareButton_->mapTo(root, QPoint(shareButton_->width(), shareButton_->height()));
    options.anchorRect = QRectF(corner.x() - 478, corner.y() - shareButton_->height(), 478, shareButton_->height());
    options.positioning = zyn::PopoverPositioningType::leftAligned;
    options.builder = services_.makeSharePopover;
    const QPointer<QWidget> button = shareButton_;
    auto onOpenChanged = [button](bool open) {
        auto* share = qobject_cast<zyn::ZynButton*>(button.data());
        if (!share) return;
        zyn::ZynButton::Props props = share->props();
        props.style = std::make_shared<ShareButtonStyle>(open);
        share->setProps(std::move(props));
    };
    kit::startDetached(zyn::openPopoverAny(shareButton_, std::move(options), std::move(onOpenChanged)));
}

}  // namespace quillane

#include "moc_document_page.cpp"
