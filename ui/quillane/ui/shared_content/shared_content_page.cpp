#include "ui/quillane/ui/shared_content/shared_content_page.h"

#include "kit/async/detached.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quillane {

namespace {

zyn::ZynButton* pillButton(const QString& text, zyn::ZynButtonVariant variant, std::function<void()> onPressed) {
    zyn::ZynButton::Props props;
    props.label = text;
    props.style = zyn::PlainZynButtonStyle::make(variant);
    props.padding = QMarginsF(14, 0, 14, 0);
    props.fixedSize = std::nullopt;
    props.minSize = QSizeF(0, 36);
    props.hitTargetSize = QSizeF(0, 46);
    props.onPressed = std::move(onPressed);
    return new zyn::ZynButton(std::move(props));
}

void paint(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

}  // namespace

SharedContentPage::SharedContentPage(Services services, QWidget* parent) : QWidget(parent), s_(std::move(services)) {
    setObjectName(QStringLiteral("sharedContentPage"));
    model_ = std::make_shared<SharedContentViewModel>(std::move(s_.viewModel));
    const AppLocalizations& t = AppLocalizations::current();
    std::weak_ptr<bool> alive = alive_;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 24, 16);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(12);
    auto push = s_.push;
    cancel_ = pillButton(t.sharedContentDismissButtonText(), zyn::ZynButtonVariant::contained, [push] {
        if (push) push(QStringLiteral("/inbox"));
    });
    cancel_->setObjectName(QStringLiteral("sharedContentCancel"));
    bar->addWidget(cancel_);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("sharedContentHeading"));
    heading_->setTextFormat(Qt::PlainText);
    heading_->setAlignment(Qt::AlignCenter);
    heading_->setMinimumWidth(0);
    heading_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(heading_, 1);
    create_ = pillButton(t.sharedContentCreateButtonText(), zyn::ZynButtonVariant::highContrast, [this, alive] {
        if (!alive.expired()) create();
    });
    create_->setObjectName(QStringLiteral("sharedContentCreate"));
    bar->addWidget(create_);
    column->addLayout(bar);
    column->addSpacing(28);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 0, 0, 0);
    body->setSpacing(8);
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("sharedContentTitle"));
    title_->setFrame(false);
    title_->setAttribute(Qt::WA_MacShowFocusRect, false);
    title_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->changeTitle(text); });
    body->addWidget(title_);
    link_ = new QLabel(this);
    link_->setObjectName(QStringLiteral("sharedContentLink"));
    link_->setTextFormat(Qt::PlainText);
    link_->setWordWrap(true);
    body->addWidget(link_);
    where_ = new QLabel(this);
    where_->setTextFormat(Qt::PlainText);
    where_->setText(t.inboxPageTitle());
    body->addWidget(where_);
    column->addLayout(body);
    column->addStretch(1);

    listener_ = model_->addListener([this] { refresh(); });
    zyn::QuillaneTheme::depend(this, [this] { refresh(); });
    model_->initialize();
    refresh();
}

SharedContentPage::~SharedContentPage() {
    *alive_ = false;
    model_->removeListener(listener_);
    model_->dispose();
}

void SharedContentPage::refresh() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colours = theme.colorScheme();
    heading_->setFont(theme.textTheme().h4.toFont());
    paint(heading_, colours.textPrimary);
    title_->setFont(theme.textTheme().h2.toFont());
    paint(title_, colours.textPrimary);
    QFont underlined = theme.textTheme().textSingle.toFont();
    underlined.setUnderline(true);
    link_->setFont(underlined);
    paint(link_, zyn::accentRed());
    where_->setFont(theme.textTheme().metadataSingle.toFont());
    paint(where_, colours.textSecondary);
    const QString title = model_->pendingTask() ? model_->pendingTask()->title : QString();
    heading_->setText(heading_->fontMetrics().elidedText(title, Qt::ElideRight, std::max(0, heading_->width())));
    if (title_->text() != title) title_->setText(title);
    link_->setVisible(model_->mediaType() == SharedContentKind::url);
    link_->setText(title);
    create_->setVisible(!(s_.dimmed && s_.dimmed()));
}

void SharedContentPage::create() {
    if (creating_) return;
    creating_ = true;
    const bool hasTitle = model_->pendingTask() && !model_->pendingTask()->title.isEmpty();
    QPointer<SharedContentPage> page = this;
    auto push = s_.push;
    std::shared_ptr<SharedContentViewModel> model = model_;
    kit::startDetached([](QPointer<SharedContentPage> page, std::shared_ptr<SharedContentViewModel> model, bool hasTitle,
                          std::function<void(const QString&)> push) -> QCoro::Task<> {
        const bool made = co_await model->createTask();
        if (made && hasTitle && page)
            zyn::showSnackbar(page, AppLocalizations::current().sharedContentTaskCreatedMessage(), zyn::SnackbarType::neutral);
        if (page) page->creating_ = false;
        if (push) push(QStringLiteral("/inbox"));
    }(page, model, hasTitle, push));
}

void SharedContentPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focusedOnce_) return;
    focusedOnce_ = true;
    // The title takes the typing once the page shows.
    title_->setFocus(Qt::OtherFocusReason);
    title_->end(false);
}

kit::Json SharedContentPage::describe() const {
    const auto at = [](const QWidget* w) {
        const QPoint origin = w->mapToGlobal(QPoint(0, 0));
        return kit::Json{{"x", origin.x()}, {"y", origin.y()}, {"width", w->width()}, {"height", w->height()}};
    };
    return kit::Json{{"page", "sharedContent"},
                     {"title", model_->pendingTask() ? model_->pendingTask()->title.toStdString() : std::string()},
                     {"createShown", create_->isVisible()},
                     {"create", at(create_)},
                     {"cancel", at(cancel_)}};
}

}  // namespace quillane
