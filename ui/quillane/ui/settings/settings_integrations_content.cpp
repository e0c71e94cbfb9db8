/*
 * Lists the stored integrations as self-painted tiles and keeps them in step with the model.
 * build() makes the header and an empty list, and showModel() fills it; a model change or a moved
 * selection runs showModel() again, which deletes the tiles and makes new ones. A theme change
 * remakes the whole tab through build(). Activation runs from a tile's onActivated to
 * services_.open with the integration's id. The selection is not stored in the tab: each fill asks
 * services_.selectedId for it.
 */
#include "ui/quillane/ui/settings/settings_integrations_content.h"

#include "kit/widgets/text_style.h"
#include "ui/quillane/ui/settings/circle_image.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quillane {

namespace {

constexpr int kIconSize = 40;
constexpr int kTilePadding = 12;
constexpr int kIntegrationsMargin = 24;
constexpr int kIntegrationsMaxWidth = 670;

}  // namespace

IntegrationTile::IntegrationTile(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    setObjectName(QStringLiteral("integrationTile:") + props_.integration.id);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // 40 + 2 * 12 = 64, the same height sizeHint() gives, so the icon's fixed place leaves 12
    // above and below it.
    setMinimumHeight(kIconSize + 2 * kTilePadding);
    QWidget* image = makeCircleImage(props_.integration.icon, kIconSize, zyn::QuillaneIcons::app_link, this);
    image->setObjectName(QStringLiteral("integrationIcon"));
    image->setGeometry(kTilePadding, kTilePadding, kIconSize, kIconSize);
    // The icon is a child widget over the tile; with this, hits on it reach the tile directly,
    // with positions in the tile's own coordinates.
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString IntegrationTile::subtitle() const {
    const IntegrationModel& i = props_.integration;
    // With 0 accounts the description shows, and it may be empty; from 1 on, the localized count
    // takes its place.
    if (i.connectedAccounts < 1) return i.description;
    return AppLocalizations::current().settingsIntegrationConnectedAccounts(int(i.connectedAccounts));
}

QSize IntegrationTile::sizeHint() const { return {400, kIconSize + 2 * kTilePadding}; }

void IntegrationTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const QRectF box = QRectF(rect());
    // Selection wins over hover, press and focus, so a selected tile looks the same under the
    // pointer.
    if (props_.selected) {
        painter.fillRect(box, c.selection);
        // QRectF::right() is left plus width, unlike QRect's, so on a tile 300 wide the edge
        // covers 298 to 300.
        painter.fillRect(QRectF(box.right() - 2, box.top(), 2, box.height()), zyn::accentRed());
    } else if (hovered_ || pressed_ || hasFocus()) {
        painter.fillRect(box, c.fillSubtle);
    }
    // The text starts at 12 + 40 + 10 = 62. A tile 300 wide leaves 300 - 62 - 12 = 226 for it;
    // below 74 the width is held at 0 rather than going negative.
    const double x = kTilePadding + kIconSize + 10;
    const double available = std::max(0.0, width() - x - kTilePadding);
    const kit::TextStyle title = theme.textTheme().controlsSingle.withColor(c.textPrimary);
    const QString sub = subtitle();
    const kit::TextStyle below =
        theme.textTheme().controlsMulti.withColor(props_.integration.connectedAccounts >= 1 ? c.purple : c.textSecondary);
    const double titleHeight = title.lineHeight();
    const double total = titleHeight + (sub.isEmpty() ? 0 : below.lineHeight());
    // Centres the text as one block. With line heights of 20 and 16 in a tile 64 high, the title
    // starts at 14 and the subtitle at 34; without a subtitle the title alone is centred, at 22.
    double y = height() / 2.0 - total / 2;
    const QString shownTitle = QFontMetricsF(title.toFont()).elidedText(props_.integration.title, Qt::ElideRight, available);
    kit::layoutText(shownTitle, title, 0, Qt::AlignLeft, &painter, QPointF(x, y));
    y += titleHeight;
    if (!sub.isEmpty()) {
        const QString shown = QFontMetricsF(below.toFont()).elidedText(sub, Qt::ElideRight, available);
        kit::layoutText(shown, below, 0, Qt::AlignLeft, &painter, QPointF(x, y));
    }
}

void IntegrationTile::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void IntegrationTile::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void IntegrationTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void IntegrationTile::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only when the left press began on this tile.
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // Letting go outside the tile cancels the click. pressed_ is cleared before the handler runs,
    // and no member is touched after it.
    if (rect().contains(event->position().toPoint()) && props_.onActivated) props_.onActivated();
}

void IntegrationTile::keyPressEvent(QKeyEvent* event) {
    // Key-down and its repeats of Enter or Space activate; every other key is passed on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (props_.onActivated) props_.onActivated();
        return;
    }
    event->ignore();
}

// paintEvent() draws the focus fill, so gaining and losing focus both need a repaint.
void IntegrationTile::focusInEvent(QFocusEvent*) { update(); }
void IntegrationTile::focusOutEvent(QFocusEvent*) { update(); }

SettingsIntegrationsContent::SettingsIntegrationsContent(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("settingsIntegrationsContent"));
    build();
    // The old layout has to go as well as the children, because a widget takes a new layout only
    // when it has none. build() then sets list_ anew before it fills it.
    zyn::QuillaneTheme::depend(this, [this] {
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
        delete layout();
        build();
    });
    if (services_.model) listener_ = services_.model->addListener([this] { showModel(); });
}

SettingsIntegrationsContent::~SettingsIntegrationsContent() {
    // The listener captures this, and the shared model may outlive the tab. An id of 0 means none
    // was added.
    if (services_.model && listener_) services_.model->removeListener(listener_);
}

void SettingsIntegrationsContent::build() {
    const AppLocalizations& t = AppLocalizations::current();
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kIntegrationsMargin, 0, kIntegrationsMargin, kIntegrationsMargin);
    auto* content = new QWidget(this);
    content->setMaximumWidth(kIntegrationsMaxWidth);
    // The content grows up to 670 and the stretch takes what is left, so with 952 between the
    // margins the content stays at the leading side instead of spreading out.
    outer->addWidget(content, 1, Qt::AlignTop);
    outer->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(0);
    // Copied so that the link's handler does not reach through the tab; when it is empty, the link
    // does nothing.
    auto learnMore = services_.learnMore;
    column->addWidget(zyn::makeFormTabHeader(t.settingsIntegrationsTitle(), t.settingsIntegrationsSubtitle(), t.settingsIntegrationLearnMore(),
                                             [learnMore] {
                                                 if (learnMore) learnMore();
                                             },
                                             content));
    column->addSpacing(24);
    list_ = new QWidget(content);
    list_->setObjectName(QStringLiteral("integrationsList"));
    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(list_);
    column->addStretch(1);
    // Comes last because showModel() needs list_ and its layout in place.
    showModel();
}

// Read from the list's children, so there is no second record to keep in step. The pointers hold
// only until the next showModel().
std::vector<IntegrationTile*> SettingsIntegrationsContent::tiles() const {
    std::vector<IntegrationTile*> out;
    if (!list_) return out;
    for (IntegrationTile* tile : list_->findChildren<IntegrationTile*>(QString(), Qt::FindDirectChildrenOnly)) out.push_back(tile);
    return out;
}

void SettingsIntegrationsContent::showModel() {
    if (!list_) return;
    // tiles() returns its own vector, so deleting children does not disturb the loop.
    for (IntegrationTile* tile : tiles()) delete tile;
    if (!services_.model) return;
    const QString selected = services_.selectedId ? services_.selectedId() : QString();
    auto open = services_.open;
    for (const IntegrationModel& integration : services_.model->integrations()) {
        const QString id = integration.id;
        // An empty selected id marks nothing, even if an integration's id were empty too.
        auto* tile = new IntegrationTile({integration, !selected.isEmpty() && id == selected, [open, id] {
                                              if (open) open(id);
                                          }},
                                         list_);
        list_->layout()->addWidget(tile);
    }
}

// The mark is part of each tile's props, so moving it means filling the list again.
void SettingsIntegrationsContent::showSelection() { showModel(); }

}  // namespace quillane

#include "moc_settings_integrations_content.cpp"
