/*
 * Builds the error indicator, the page around it and the text of upload failure snackbars. The
 * indicator paints itself without child widgets, so its size hint and its painting measure the
 * same texts with the same gaps. The page asks its navigation callbacks once, while it is
 * constructed, to decide on a back button, then puts button and indicator in a page card. Texts
 * come from the current localizations at the time of the call, so an existing page keeps the
 * wording it was built with.
 */
#include "ui/quillane/ui/common/error_views/error_views.h"

#include "kit/widgets/text_style.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillane {
namespace {

// Shared by sizeHint() and paintEvent(); a gap changed in just one of them would put the painted
// block off centre.
constexpr double kIcon = 24, kIconGap = 16, kTitleGap = 8;

}  // namespace

ErrorIndicator::ErrorIndicator(QString title, QString description, QWidget* parent)
    : ErrorIndicator(std::move(title), std::move(description), zyn::QuillaneIcons::error, zyn::accentRed(), parent) {}

ErrorIndicator::ErrorIndicator(QString title, QString description, const zyn::QuillaneIconData& icon, std::optional<QColor> iconColor,
                               QWidget* parent)
    : QWidget(parent), title_(std::move(title)), description_(std::move(description)), icon_(icon), iconColor_(iconColor) {
    // A theme change can alter the fonts as well as the colours, so the size hint is invalidated
    // along with the painting.
    zyn::QuillaneTheme::depend(this, [this] {
        updateGeometry();
        update();
    });
}

QSize ErrorIndicator::sizeHint() const {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto title = kit::layoutText(title_, theme.textTheme().h2, 0);
    const auto description = kit::layoutText(description_, theme.textTheme().textMulti, kDescriptionWidth);
    const double width = std::max({kIcon, title.longestLine, description.longestLine});
    // With a title 28 high and a description 20 high this gives 24 + 16 + 28 + 8 + 20 = 96.
    // Fractions are rounded up below so that the last pixel of text is not cut.
    const double height = kIcon + kIconGap + title.height + kTitleGap + description.height;
    return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void ErrorIndicator::paintEvent(QPaintEvent*) {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colors = theme.colorScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double height = sizeHint().height();
    // A block of 96 in a height of 200 starts at 52. When the widget is shorter than the block, y
    // stays at 0, so the icon remains visible and the overflow falls at the bottom.
    double y = std::max(0.0, (this->height() - height) / 2);
    const double centre = width() / 2.0;
    zyn::paintQuillaneIcon(p, QRectF(centre - kIcon / 2, y, kIcon, kIcon), {icon_, kIcon, iconColor_.value_or(colors.textPrimary)},
                           zyn::iconDefaultsAt(this));
    y += kIcon + kIconGap;
    const kit::TextStyle titleStyle = theme.textTheme().h2.withColor(colors.textPrimary);
    const auto title = kit::layoutText(title_, titleStyle, width(), Qt::AlignHCenter, &p, QPointF(0, y));
    y += title.height + kTitleGap;
    // The description is centred as a column of its own: in a width of 500 it spans 90 to 410, and
    // below 320 it takes the whole width.
    const double descriptionWidth = std::min<double>(kDescriptionWidth, width());
    kit::layoutText(description_, theme.textTheme().textMulti.withColor(colors.textSecondary), descriptionWidth, Qt::AlignHCenter, &p,
                    QPointF(centre - descriptionWidth / 2, y));
}

// The count must exceed two: "/lists/a" has two slashes and gives no button, "/lists/a/tasks/b"
// has four and does. A navigator that can pop is enough whatever the path.
bool ErrorPage::showsBackButton(bool canPop, const QString& path) { return canPop || path.count(QLatin1Char('/')) > 2; }

ErrorPage::ErrorPage(QString title, QString description, Navigation navigation, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new zyn::PageCard(this);
    // Uses the title before it is moved into the indicator below; the order of the two must stay.
    card_->setTitle(AppLocalizations::current().appSubtitle(title));
    outer->addWidget(card_);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An unset callback counts as "cannot pop" and as an empty path, which together mean no back
    // button.
    const bool canPop = navigation.canPop && navigation.canPop();
    const QString path = navigation.currentPath ? navigation.currentPath() : QString();
    if (showsBackButton(canPop, path)) {
        zyn::ZynButton::Props back;
        back.icon = zyn::QuillaneIcons::dismiss;
        back.onPressed = navigation.pop;
        back_ = new zyn::ZynButton(std::move(back));
        back_->setObjectName(QStringLiteral("errorPageBack"));
        auto* bar = new QHBoxLayout;
        bar->setContentsMargins(24, 20, 24, 20);
        bar->addWidget(back_, 0, Qt::AlignLeft);
        bar->addStretch(1);
        column->addLayout(bar);
    }
    indicator_ = new ErrorIndicator(std::move(title), std::move(description));
    // The stretch hands the indicator the height that is left, and it centres its block in that.
    // The 80 below therefore lifts the block 40 above the middle when there is no button bar.
    column->addWidget(indicator_, 1);
    column->addSpacing(80);
    card_->setContent(content);
}

ErrorPage* makeResourceNotFoundPage(ResourceKind kind, ErrorPage::Navigation navigation, QWidget* parent) {
    const AppLocalizations& texts = AppLocalizations::current();
    // The same localized word fills the title and the description; a kind other than list is
    // worded as a task.
    const QString word = kind == ResourceKind::list ? texts.resourceTypeList() : texts.resourceTypeTask();
    return new ErrorPage(texts.resourceNotFoundTitle(word), texts.resourceNotFoundDescription(word), std::move(navigation), parent);
}

QString ShowAttachmentUploadFailedSnackbar::messageFor(AttachmentUploadFailure failure) {
    const AppLocalizations& texts = AppLocalizations::current();
    switch (failure) {
    case AttachmentUploadFailure::fileTooLarge:
        return texts.attachmentUploadFailedTooLarge();
    case AttachmentUploadFailure::permissionDenied:
        return texts.attachmentUploadFailedPermissionDenied();
    case AttachmentUploadFailure::failed:
        return texts.attachmentUploadFailed();
    case AttachmentUploadFailure::cannotReachServer:
        return texts.attachmentUploadFailedCannotReachServer();
    }
    // Reached just for a value outside the enumerators. The switch has no default, so compilers
    // can warn when a new failure is left out.
    return texts.attachmentUploadFailed();
}

void ShowAttachmentUploadFailedSnackbar::operator()(const ShowSnackbar& showSnackbar, AttachmentUploadFailure failure) const {
    // The callback must be set, since calling an empty std::function throws. The empty braces are
    // the empty action list.
    showSnackbar(zyn::SnackbarType::error, messageFor(failure), {});
}

}  // namespace quillane
