/*
 * Keeps up to two buttons in a toolbar row, one for the title's last link and one for the source
 * app, and hides the row while it has neither. The source button is built at once in `setSource`;
 * the favicon is asked for in a detached coroutine, and its button is built only when an address
 * comes back. `link_` holds the title's current last link, or nothing, and ties an answer to its
 * question. Presses that have an address end in `open`, which decides what goes to `openUrl`.
 */
#include "ui/quillane/ui/task_details/view/task_details_toolbar_links.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/source_apps/source_app_lookup.h"
#include "ui/quillane/design_system/components/buttons/task_row_buttons.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quillane {

namespace {

// The parameters are taken by value so that they live in the coroutine's frame: `get` and `done`,
// with what they captured, last until the answer is in, even after `setTitle` has returned.
QCoro::Task<> askFavicon(std::function<QCoro::Task<std::optional<QString>>(QString)> get, QString link,
                         std::function<void(std::optional<QString>)> done) {
    QCoro::Task<std::optional<QString>> asking = get(std::move(link));
    std::optional<QString> url = co_await std::move(asking);
    done(std::move(url));
}

}  // namespace

TaskDetailsToolbarLinks::TaskDetailsToolbarLinks(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("taskDetailsLinks"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    // The widget takes its layout's size hint, so it grows and shrinks as buttons come and go.
    row_->setSizeConstraint(QLayout::SetFixedSize);
}

// The cast relies on `setSource` putting only a `ZynButton` into `source_`; null stays null.
zyn::ZynButton* TaskDetailsToolbarLinks::sourceApp() const { return static_cast<zyn::ZynButton*>(source_.data()); }

void TaskDetailsToolbarLinks::setTitle(const QString& title) {
    const std::optional<QString> link = props_.linkPatterns ? lastLinkIn(*props_.linkPatterns, title) : std::nullopt;
    // An edit that leaves the last link as it was asks for nothing again, even if the earlier
    // answer was empty and made no button.
    if (link.value_or(QString()) == link_ && (link || !favicon_)) return;
    link_ = link.value_or(QString());
    if (favicon_) {
        // Hidden at once because the deletion waits for the event loop; cleared so that
        // `updateShown` no longer counts it.
        favicon_->hide();
        favicon_->deleteLater();
        favicon_ = nullptr;
    }
    updateShown();
    if (!link || !props_.getFavicon) return;
    QPointer<TaskDetailsToolbarLinks> self(this);
    const QString asked = *link;
    // Going from link A to B and back to A asks twice for A, and both answers match `link_`: the
    // first makes the button, the second is dropped because `favicon_` is set. `self` is null if
    // the widget went before the answer.
    kit::startDetached(askFavicon(props_.getFavicon, asked, [self, asked](std::optional<QString> url) {
        // An answer for a link the title no longer ends with is dropped.
        if (!self || self->link_ != asked || !url || url->isEmpty() || self->favicon_) return;
        auto* button = new ExternalSourceButton(*url, kButtonSize, [self, asked] {
            if (self) self->open(asked);
        }, self);
        button->setObjectName(QStringLiteral("taskDetailsFavicon"));
        button->setToolTip(asked);
        self->favicon_ = button;
        // In front even when the source button is already there; that one is appended.
        self->row_->insertWidget(0, button);
        button->show();
        self->updateShown();
    }));
}

void TaskDetailsToolbarLinks::setSource(const std::optional<SourceApp>& app, const std::optional<QString>& url) {
    if (app == sourceApp_ && url == sourceUrl_) return;
    sourceApp_ = app;
    sourceUrl_ = url;
    if (source_) {
        source_->hide();
        source_->deleteLater();
        source_ = nullptr;
    }
    updateShown();
    if (!app) return;
    const SourceAppExtensions shown(*app);
    const std::optional<QString> icon = shown.mediumIconUrl();
    const std::optional<QString> name = shown.localizedName();
    if (!icon && !name) return;
    zyn::ZynButton::Props props;
    // Without an address the button does nothing.
    if (url && !url->isEmpty()) {
        const QString address = *url;
        QPointer<TaskDetailsToolbarLinks> self(this);
        props.onPressed = [self, address] {
            if (self) self->open(address);
        };
    }
    props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
    props.minSize = QSizeF(0, kButtonSize);
    props.maxSize = QSizeF(220, kButtonSize);
    // Without an icon the name is set, as having neither returned above.
    if (!icon) props.label = *name;
    auto* button = new zyn::ZynButton(std::move(props), this);
    if (icon) {
        // The app's icon and its name side by side inside the button.
        auto* content = new QWidget;
        auto* inner = new QHBoxLayout(content);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(6);
        inner->addWidget(new ExternalSourceIcon(*icon, 18, content));
        if (name) {
            auto* label = new QLabel(*name, content);
            label->setObjectName(QStringLiteral("taskDetailsSourceAppName"));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            const auto style = [label] {
                const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(label);
                label->setFont(theme.textTheme().metadataSingle.toFont());
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
                label->setPalette(palette);
            };
            zyn::QuillaneTheme::depend(label, style);
            style();
            inner->addWidget(label);
        }
        // Presses pass through the icon and the name to the button under them.
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        button->setChild(content);
    }
    button->setObjectName(QStringLiteral("taskDetailsSourceApp"));
    source_ = button;
    row_->addWidget(button);
    button->show();
    updateShown();
}

// Goes by the pointers, not by `isVisible()`, which is false for a child of a hidden row. Whoever
// removes a button must clear its pointer before calling this.
void TaskDetailsToolbarLinks::updateShown() {
    // Without a button the row takes no room in the toolbar.
    setVisible(bool(favicon_) || bool(source_));
}

void TaskDetailsToolbarLinks::open(const QString& link) {
    const std::optional<QUrl> url = linkUrl(link);
    // A link that gives no URL is shown in the error as written.
    const QString address = url ? url->toString() : link;
    // Only web and mail addresses reach the desktop: a task's source comes from outside.
    if (!url || !UrlHandler::mayOpen(address) || !props_.openUrl) {
        if (props_.showError) props_.showError(QStringLiteral("Could not open ") + address);
        return;
    }
    // A failure thrown as `kit::Exception` shows its own message; other exception types go on to
    // the caller.
    try {
        props_.openUrl(address);
    } catch (const kit::Exception& refused) {
        if (props_.showError) props_.showError(refused.message());
    }
}

}  // namespace quillane

#include "moc_task_details_toolbar_links.cpp"
