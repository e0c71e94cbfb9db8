/*
 * Builds an integration's page out of plain Qt widgets from the document held by a shared view
 * model, and throws the whole view away for a fresh one when the model or the theme changes. The
 * constructor builds the first view directly; later changes go through a request that runs
 * rebuild() on the next turn. rebuild() picks the error, loading or loaded layout, and the loaded
 * one nests toolbar, body, accounts, setting groups and settings, each made by its own method.
 * Controls send their choice to the model and leave themselves untouched, so a new value appears
 * through the next rebuild. What must outlive a view, namely the last header height and the fading
 * picture of the old content, is kept in the page.
 */
#include "ui/quillane/ui/settings/integration_detail_page.h"

#include "kit/async/detached.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "kit/widgets/text_style.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/settings/circle_image.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quillane {

namespace {

// The side inset shared by the toolbar and the content below it, so that their left and right
// edges line up in the three states.
constexpr int kSide = 24;
constexpr int kToolbarHeight = 84;

// `maxLines` 0 wraps without a limit, 1 keeps the text on one line, and more wraps under a height
// cap. The extra pixel makes up for the cut to int: three lines of 18.2 need 54.6, and int(55.6)
// gives 55, where a plain cut would give 54 and clip the last line.
QLabel* label(const QString& text, const kit::TextStyle& style, const QColor& color, QWidget* parent, int maxLines = 0) {
    QLabel* l = zyn::makeFormLabel(text, style, color, parent);
    l->setWordWrap(maxLines != 1);
    if (maxLines > 1) l->setMaximumHeight(int(style.lineHeight() * maxLines + 1));
    return l;
}

// A link line: the text with " ↗" in the link colour, opening `url` when clicked; without a link,
// the text alone in the secondary colour.
class LinkLabel final : public QLabel {
public:
    // Colours and font are read once, here. A theme change does not reach an existing label; the
    // page makes new ones instead.
    LinkLabel(const QString& text, std::optional<QString> url, std::function<void(const QString&)> open, QWidget* parent)
        : QLabel(parent), url_(std::move(url)), open_(std::move(open)) {
        const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
        // An empty address counts as no link, so it gets neither the arrow nor the hand cursor,
        // and mouseReleaseEvent() makes the same test.
        const bool linked = url_ && !url_->isEmpty();
        setText(linked ? text + QStringLiteral(" ↗") : text);
        setWordWrap(true);
        setFont(theme.textTheme().controlsMulti.toFont());
        QPalette p = palette();
        p.setColor(QPalette::WindowText, linked ? theme.colorScheme().blue : theme.colorScheme().textSecondary);
        setPalette(p);
        if (linked) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The link opens on release, and only if the pointer is still over the label, so dragging
        // off it cancels the click. `open_` may be an empty function, as for the accounts'
        // description, and calling that would throw.
        if (url_ && !url_->isEmpty() && open_ && rect().contains(event->position().toPoint())) open_(*url_);
    }

private:
    std::optional<QString> url_;
    std::function<void(const QString&)> open_;
};

// The header's box: its height follows the header's over 100 ms (ease-out cubic), the header
// anchored at its top and cut below while the box is shorter.
class HeaderBox final : public QWidget {
public:
    // `from` is the height of the header shown before; 0 means there was none, and the box then
    // starts at full height without moving.
    HeaderBox(QWidget* header, int from, QWidget* parent) : QWidget(parent), header_(header) {
        header->setParent(this);
        to_ = header->sizeHint().height();
        driver_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{100});
        // Each animation step makes the parent layout ask for sizeHint() again, which is where the
        // moving height comes from.
        driver_->addListener([this] { updateGeometry(); });
        // `from_` and `to_` must both be set before the animation starts, because sizeHint() mixes
        // them. From 28 to 46, a driver value of 0.5 gives 28 + 18 * 0.5 = 37.
        from_ = from > 0 ? from : to_;
        if (from_ != to_) driver_->animateTo(1, 100, kit::Curve::cubic(0.24, 0.22, 0.13, 1.0));
        else driver_->setValue(1);
        // Vertically Fixed, so the layout gives the box exactly its current hint and no spare
        // toolbar height.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The final height, not the one reached so far; the page keeps it as the starting point for
    // the next header.
    int targetHeight() const { return to_; }
    QSize sizeHint() const override {
        const double t = driver_->value();
        return {header_->sizeHint().width(), int(std::lround(from_ + (to_ - from_) * t))};
    }
    // The zero width lets the toolbar row squeeze the header instead of a long one-line title
    // forcing the page wider.
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    // The header gets its full final height from the start. Qt clips a child to its parent, so the
    // box uncovers it from the top down and its lines do not shift during the animation.
    void resizeEvent(QResizeEvent*) override { header_->setGeometry(0, 0, width(), to_); }

private:
    QWidget* header_;
    int from_ = 0;
    int to_ = 0;
    std::unique_ptr<kit::AnimationDriver> driver_;
};

// Installs the layout on `box` and clears the margins the style would add; callers that want
// margins set them afterwards.
QVBoxLayout* column(QWidget* box, int spacing = 0) {
    auto* c = new QVBoxLayout(box);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(spacing);
    return c;
}

}  // namespace

// The page's own layout has to exist before rebuild(), which adds the view to it. This first
// rebuild can run at once, since no control exists yet that could be handling a press.
IntegrationDetailPage::IntegrationDetailPage(Services services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("integrationDetailPage"));
    column(this);
    rebuild();
    zyn::QuillaneTheme::depend(this, [this] { rebuildSoon_.request(); });
    if (services_.model) listener_ = services_.model->addListener([this] { rebuildSoon_.request(); });
}

// The model is shared and may live longer than the page, while its listener holds a bare `this`;
// it has to be removed here. A `listener_` of 0 means none was added.
IntegrationDetailPage::~IntegrationDetailPage() {
    if (services_.model && listener_) services_.model->removeListener(listener_);
}

// Reports the state of the view last built, so after a model change it keeps the old name until
// the requested rebuild has run.
QString IntegrationDetailPage::shownState() const {
    switch (shownState_) {
    case IntegrationDetailState::loading: return QStringLiteral("loading");
    case IntegrationDetailState::loaded: return QStringLiteral("loaded");
    case IntegrationDetailState::error: return QStringLiteral("error");
    }
    // Reached only if the value is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new state is added.
    return {};
}

// `fade_` stays allocated after a fade has ended, so the picture's existence decides whether one
// is still running.
std::optional<double> IntegrationDetailPage::crossFade() const {
    if (!fade_ || !fadingOut_) return std::nullopt;
    return fade_->value();
}

// `before` must have been taken while the old view was alive, and `incoming` must already be in
// the page, since the picture is raised above its siblings. The picture is in no layout and stays
// at `where` even if the page is resized meanwhile.
void IntegrationDetailPage::crossFadeFrom(const QPixmap& before, const QRect& where, QWidget* incoming) {
    // A fade may still be running when the state changes again. Its picture goes first, so at most
    // one lies over the content.
    delete fadingOut_.data();
    auto* old = new QLabel(this);
    old->setObjectName(QStringLiteral("integrationDetailFadingOut"));
    old->setPixmap(before);
    old->setGeometry(where);
    // The picture covers the new content for the length of the fade; clicks pass through it to the
    // controls below.
    old->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* outgoing = new QGraphicsOpacityEffect(old);
    old->setGraphicsEffect(outgoing);
    old->show();
    old->raise();
    fadingOut_ = old;
    auto* arriving = new QGraphicsOpacityEffect(incoming);
    // Set before the first frame, or the new content would flash at full opacity before the
    // driver's first step.
    arriving->setOpacity(0);
    incoming->setGraphicsEffect(arriving);
    // Both effects belong to their widgets and die with them. A rebuild within the same state can
    // delete `incoming` during the fade, hence the guarded pointers; `outgoing` lives as long as
    // the picture, so testing `fadingOut_` covers it.
    QPointer<QGraphicsOpacityEffect> in(arriving);
    QPointer<QWidget> shown(incoming);
    // Replacing the driver also drops the previous one with its listeners, which hold the effect
    // of the picture deleted above. No event is handled in between, so they cannot run on it.
    fade_ = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{180});
    fade_->addListener([this, outgoing, in] {
        const double t = fade_->value();
        // The two opacities add up to 1: at 0.25 the old picture is at 0.75 and the new content at
        // 0.25.
        if (fadingOut_) outgoing->setOpacity(1 - t);
        if (in) in->setOpacity(t);
    });
    fade_->addStatusListener([this, shown](kit::AnimationStatus status) {
        if (status != kit::AnimationStatus::completed) return;
        delete fadingOut_.data();
        // The content is drawn without the effect again.
        if (shown) shown->setGraphicsEffect(nullptr);
    });
    fade_->forward();
}

// Deletes and remakes the complete view, including the control that may have caused the change, so
// after construction it is reached through `rebuildSoon_` and not called from a handler. Without a
// model the page stays empty.
void IntegrationDetailPage::rebuild() {
    // Another state's content cross-fades in over 180 ms; a rebuild within a state does not.
    QPixmap before;
    QRect where;
    // `shownState_` still holds the old view's state here; it is overwritten further down. A page
    // not yet on screen skips the fade.
    if (shown_ && services_.model && services_.model->state() != shownState_ && shown_->isVisible()) {
        before = shown_->grab();
        where = shown_->geometry();
    }
    // The picture has to be grabbed before this. Deleting the widget also takes it out of the
    // page's layout.
    delete shown_;
    shown_ = nullptr;
    if (!services_.model) return;
    const AppLocalizations& t = AppLocalizations::current();
    shownState_ = services_.model->state();
    auto* view = new QWidget(this);
    QVBoxLayout* layout = column(view);
    switch (shownState_) {
    case IntegrationDetailState::error: {
        view->setObjectName(QStringLiteral("integrationDetailError"));
        // The bottom margin of 80 lifts the message, which the two stretches would otherwise
        // centre in the space under the toolbar.
        layout->setContentsMargins(kSide, 0, kSide, 80);
        layout->addWidget(makeToolbar(false));
        layout->addStretch(1);
        auto* indicator = new ErrorIndicator(t.settingsIntegrationsFailedToLoadTitle(), t.settingsIntegrationsFailedToLoadSubtitle(), view);
        layout->addWidget(indicator, 0, Qt::AlignHCenter);
        layout->addStretch(1);
        break;
    }
    case IntegrationDetailState::loading: {
        view->setObjectName(QStringLiteral("integrationDetailLoading"));
        layout->setContentsMargins(kSide, 0, kSide, 0);
        layout->addWidget(makeToolbar(false));
        layout->addSpacing(24);
        // The nominal width of 1 does not matter: the Expanding policy lets the layout stretch the
        // block across the page while its height stays 60.
        auto* skeleton = new zyn::GhostTownBox(QSizeF(1, 60), zyn::GhostShape::rectangle, view);
        skeleton->setMinimumHeight(60);
        skeleton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(new zyn::GhostTown(skeleton, 0, view));
        layout->addStretch(1);
        break;
    }
    case IntegrationDetailState::loaded: {
        view->setObjectName(QStringLiteral("integrationDetailLoaded"));
        // This view has no side margins, unlike the other two, so that the scroll area reaches the
        // page's edge; toolbar and body bring their own.
        layout->addWidget(makeToolbar(true));
        auto* scroll = new QScrollArea(view);
        scroll->setFrameShape(QFrame::NoFrame);
        // The body follows the viewport's width, so long texts wrap and no horizontal scrolling is
        // needed.
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setFocusPolicy(Qt::NoFocus);
        QWidget* body = makeBody();
        // setWidget() takes ownership of the body and switches its background filling on, which is
        // why the filling is cleared after this call and not before.
        scroll->setWidget(body);
        // The card's colour shows through (the scroll area fills its widget by default).
        body->setAutoFillBackground(false);
        layout->addWidget(scroll, 1);
        break;
    }
    }
    shown_ = view;
    // `this->` is needed: the local `layout` is the view's own and hides the page's.
    this->layout()->addWidget(view);
    view->show();
    if (!before.isNull()) crossFadeFrom(before, where, view);
}

// Needs a model, which rebuild() has checked. `loaded` chooses between the real header and the
// placeholder and also decides the side margins: without it the surrounding view already supplies
// them.
QWidget* IntegrationDetailPage::makeToolbar(bool loaded) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("integrationDetailToolbar"));
    bar->setFixedHeight(kToolbarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(loaded ? kSide : 0, 0, loaded ? kSide : 0, 0);
    row->setSpacing(12);
    // Closing the page deletes this button: done after its press has been handled.
    auto dismiss = services_.dismiss;
    // The queued call is bound to the page, so it is dropped if the page is deleted first. The
    // callback is a copy, so the press does not depend on the page's members.
    const QPointer<IntegrationDetailPage> self(this);
    auto* close = new zyn::ZynIconButton({zyn::QuillaneIcons::dismiss, [self, dismiss] {
                                              if (self && dismiss) QMetaObject::invokeMethod(self, dismiss, Qt::QueuedConnection);
                                          }},
                                         bar);
    close->setObjectName(QStringLiteral("integrationDetailDismiss"));
    row->addWidget(close, 0, Qt::AlignVCenter);
    const std::optional<IntegrationDetail>& detail = services_.model->detail();
    if (!loaded) {
        // The skeleton header: a title box, a line and the icon's circle.
        auto* header = new QWidget(bar);
        auto* lines = column(header, 12);
        lines->addWidget(new zyn::GhostTownBox(QSizeF(150, 28), zyn::GhostShape::rectangle, header));
        lines->addWidget(new zyn::GhostTownBox(QSizeF(275, 14), zyn::GhostShape::rectangle, header));
        // Error shares this branch with loading but has nothing to wait for: the skeleton lines
        // are deleted again and the stretch keeps the dismiss button at the left.
        if (services_.model->state() == IntegrationDetailState::loading) {
            row->addWidget(new zyn::GhostTownBox(QSizeF(40, 40), zyn::GhostShape::circle, bar), 0, Qt::AlignVCenter);
            row->addWidget(new zyn::GhostTown(header, 0, bar), 1, Qt::AlignVCenter);
        } else {
            delete header;
            row->addStretch(1);
        }
        return bar;
    }
    if (detail) {
        if (detail->icon) row->addWidget(makeCircleImage(detail->icon, 40, zyn::QuillaneIcons::app_link, bar), 0, Qt::AlignVCenter);
        auto* header = new QWidget(bar);
        header->setObjectName(QStringLiteral("integrationDetailHeader"));
        auto* lines = column(header, 2);
        lines->addWidget(label(detail->title, theme.textTheme().h4, c.textPrimary, header, 1));
        const std::vector<ConnectedAccount> accounts = detail->accounts();
        const AppLocalizations& t = AppLocalizations::current();
        // The number of connected accounts takes the description's place; with neither, the header
        // is the title alone and the box is lower.
        if (!accounts.empty())
            lines->addWidget(label(t.settingsIntegrationConnectedAccounts(int(accounts.size())), theme.textTheme().controlsMulti, c.purple, header, 1));
        else if (!detail->description.isEmpty())
            lines->addWidget(label(detail->description, theme.textTheme().controlsMulti, c.textSecondary, header, 3));
        // The first header finds 0 here and does not animate. `headerHeight_` survives loading and
        // error views, so a later header still starts from the last loaded one's height.
        auto* box = new HeaderBox(header, headerHeight_, bar);
        headerHeight_ = box->targetHeight();
        row->addWidget(box, 1, Qt::AlignVCenter);
        if (detail->connect && detail->connect->displayButton()) {
            // Copied because the press can come long after this call, when the model may hold
            // another document. The weak pointer keeps the button from prolonging the model's
            // life.
            const ConnectModel connect = *detail->connect;
            std::weak_ptr<IntegrationDetailViewModel> weak = services_.model;
            std::function<void()> press;
            // A disabled connection leaves `press` empty, so the button is shown but has nothing
            // to call.
            if (!connect.isDisabled())
                press = [weak, connect] {
                    // Nothing waits for the action here; its result reaches the page as a model
                    // change. A missing method is passed on as an empty string.
                    if (auto m = weak.lock()) kit::startDetached(m->performAction(connect.method.value_or(QString()), connect.url));
                };
            zyn::ZynButton::Props button;
            button.onPressed = std::move(press);
            button.borderRadius = 999;
            // An exact, case-sensitive match. This style has its own sign-in label and does not
            // use the document's title, which the other branch prefers over the general text.
            if (connect.button == QStringLiteral("google")) {
                // The third-party style: its blue, a white circle with the mark, white text.
                button.label = t.loginButtonSignIn();
                button.icon = zyn::QuillaneIcons::google;
                zyn::ZynButtonStyle::Overrides google;
                // The overrides ignore the interaction state and the colour passed in, so hovering
                // or pressing does not tint these colours.
                google.backgroundOverride = [](const zyn::InteractionState&, QColor) { return QColor::fromRgba(0xFF4285F4); };
                google.foregroundOverride = [](const zyn::InteractionState&, QColor) { return QColor(Qt::white); };
                google.textStyleOverride = [](const zyn::InteractionState&, kit::TextStyle style) {
                    style.size = 14;
                    style.weight = 600;
                    return style;
                };
                button.style = zyn::ZynButtonStyle::withOverrides(zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained), std::move(google));
                button.animationScale = 0.96;
                button.disabledOpacity = 0.2;
            } else {
                button.label = connect.title.value_or(t.settingsIntegrationsConnectMoreAccountsButton());
                button.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
            }
            auto* connectButton = new zyn::ZynButton(std::move(button), bar);
            connectButton->setObjectName(QStringLiteral("integrationConnectButton"));
            row->addWidget(connectButton, 0, Qt::AlignVCenter);
        }
    } else {
        // With no header to take the spare width, the stretch keeps the dismiss button at the
        // left.
        row->addStretch(1);
    }
    return bar;
}

// Shows the long description if there is one, then either the accounts with their settings or the
// empty state. The stretch at the end keeps short content at the top, since the scroll area makes
// the body at least as tall as the viewport.
QWidget* IntegrationDetailPage::makeBody() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("integrationDetailBody"));
    QVBoxLayout* layout = column(body);
    layout->setContentsMargins(kSide, 24, kSide, 24);
    const std::optional<IntegrationDetail>& detail = services_.model->detail();
    if (!detail) {
        layout->addStretch(1);
        return body;
    }
    if (detail->longDescription && !detail->longDescription->isEmpty()) {
        QLabel* text = label(*detail->longDescription, theme.textTheme().textMulti, theme.colorScheme().textPrimary, body);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(text);
        layout->addSpacing(8);
    }
    // A connected section with an empty account list counts as not connected. The empty state
    // depends on the model offering a picture; without one the long description stands alone.
    if (detail->connected && !detail->connected->accounts.empty()) {
        layout->addWidget(makeAccounts(*detail));
    } else if (const std::optional<QString> picture = services_.model->integrationEmptyStateImage()) {
        auto* empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("integrationEmptyState"));
        QVBoxLayout* lines = column(empty);
        if (detail->learnMoreUrl) {
            lines->addWidget(makeLearnMore(*detail));
            lines->addSpacing(24);
        }
        RemoteImage::Props image;
        image.url = *picture;
        image.fit = ImageFit::contain;
        image.imageBuilder = [](QPainter& painter, const QRectF& rect, const QImage& source) {
            QPainterPath rounded;
            rounded.addRoundedRect(rect, 16, 16);
            // Saved and restored so that the rounded clip does not stay on the painter for
            // whatever is drawn next.
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipPath(rounded);
            paintImageFitted(painter, rect, source, ImageFit::contain);
            painter.restore();
        };
        auto* shownImage = new HttpImage(std::move(image), empty);
        shownImage->setMinimumHeight(200);
        lines->addWidget(shownImage);
        lines->addSpacing(24);
        layout->addWidget(empty);
    }
    layout->addStretch(1);
    return body;
}

// `detail.connected` must be set, which makeBody() has checked. `detail` belongs to the model and
// is read only during this call; the buttons' handlers keep copies of what they need.
QWidget* IntegrationDetailPage::makeAccounts(const IntegrationDetail& detail) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const AppLocalizations& t = AppLocalizations::current();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("integrationAccounts"));
    QVBoxLayout* layout = column(box);
    layout->addWidget(label(detail.connected->title.value_or(QString()), theme.textTheme().h4, c.textPrimary, box));
    layout->addSpacing(16);
    std::weak_ptr<IntegrationDetailViewModel> weak = services_.model;
    bool first = true;
    for (const ConnectedAccount& account : detail.connected->accounts) {
        // The gap goes before each account but the first: three accounts get two gaps of 24, and
        // the list ends without one.
        if (!first) layout->addSpacing(24);
        first = false;
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("integrationAccount"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        if (account.photoUrl && !account.photoUrl->isEmpty()) {
            row->addWidget(makeCircleImage(account.photoUrl, 32, zyn::QuillaneIcons::person, line));
            row->addSpacing(10);
        }
        // The name takes the spare width, which lines the action buttons up at the right whether
        // or not an account has a photo.
        row->addWidget(label(account.name.value_or(QString()), theme.textTheme().controlsSingle, c.textPrimary, line, 1), 1);
        if (account.action) {
            row->addSpacing(16);
            const IntegrationAction action = *account.action;
            const auto press = [weak, action] {
                if (auto m = weak.lock()) kit::startDetached(m->performAction(action.method, action.url));
            };
            QWidget* button = nullptr;
            // An action without a title has no text to put on a button, so it gets the
            // round-trip-free icon form with the dismiss sign; both forms run the same handler.
            if (!action.title.isEmpty()) {
                zyn::ZynButton::Props props;
                props.label = action.title;
                props.onPressed = press;
                props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
                button = new zyn::ZynButton(std::move(props), line);
            } else {
                zyn::ZynIconButton::Props props{zyn::QuillaneIcons::dismiss, press};
                props.size = QSizeF(36, 36);
                props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
                button = new zyn::ZynIconButton(std::move(props), line);
            }
            button->setObjectName(QStringLiteral("integrationAccountAction"));
            row->addWidget(button, 0, Qt::AlignVCenter);
        }
        layout->addWidget(line);
    }
    if (detail.connected->hasDescription()) {
        layout->addSpacing(24);
        // Made without an address or a callback, so it is plain secondary text that does not react
        // to clicks.
        layout->addWidget(new LinkLabel(*detail.connected->description, std::nullopt, {}, box));
    }
    layout->addSpacing(24);
    layout->addWidget(label(t.settingsIntegrationAccountSettings(), theme.textTheme().h4, c.textPrimary, box));
    // Groups are built here alone, so an integration's settings appear only while an account is
    // connected.
    for (const IntegrationSettingGroup& group : detail.settingGroups) {
        layout->addSpacing(16);
        layout->addWidget(makeGroup(group));
    }
    if (detail.learnMoreUrl) {
        layout->addSpacing(24);
        layout->addWidget(makeLearnMore(detail));
    }
    return box;
}

// The header comes first, then the settings in document order. Settings that cannot be shown come
// back null and are left out; the header stays even if none remains.
QWidget* IntegrationDetailPage::makeGroup(const IntegrationSettingGroup& group) {
    std::vector<QWidget*> parts;
    parts.push_back(zyn::makeFormGroupHeader(group.title, group.description.value_or(QString()), nullptr, this));
    for (std::size_t i = 0; i < group.settings.size(); ++i) {
        QWidget* setting = makeSetting(group.settings[i]);
        if (setting) parts.push_back(setting);
    }
    return zyn::makeFormSection(parts, 24, this);
}

// Returns null for a setting without a control or a control type, and the caller must skip it. A
// select becomes a dropdown; the other types are shown as a toggle.
QWidget* IntegrationDetailPage::makeSetting(const IntegrationSetting& setting) {
    if (!setting.control || !setting.control->type) return nullptr;
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    std::weak_ptr<IntegrationDetailViewModel> weak = services_.model;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("integrationSetting:") + setting.id);
    QVBoxLayout* lines = column(box);
    lines->setContentsMargins(16, 0, 16, 0);
    // Made without a parent and attached by addLayout() at the end; its widgets are given `box` as
    // parent themselves, so they are owned in the meantime.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    const QString id = setting.id;
    if (*setting.control->type == IntegrationControlType::select) {
        row->addWidget(label(setting.title, theme.textTheme().controlsSingle, c.textPrimary, box), 1);
        row->addSpacing(24);
        zyn::FormInputDropdown::Props props;
        QString shown;
        // Turns the stored option id into its title: with options a "Daily" and b "Weekly" and the
        // value b, `shown` is "Weekly". An id that matches no option leaves it empty.
        for (const IntegrationControlOption& option : setting.control->options)
            if (setting.control->value == option.id) shown = option.title;
        for (const IntegrationControlOption& option : setting.control->options) {
            zyn::FormInputDropdownItem item;
            item.title = option.title;
            // The emptiness test matters when nothing matched: otherwise an option with an empty
            // title would equal the empty `shown` and be marked as chosen.
            item.isSelected = option.title == shown && !shown.isEmpty();
            const QString optionId = option.id;
            // Captures copies of the ids, because `option` refers into the model's document, which
            // may be replaced while the menu exists.
            item.onSelected = [weak, id, optionId] {
                if (auto m = weak.lock()) kit::startDetached(m->updateIntegrationSettingSelect(id, optionId));
            };
            props.entries.push_back(std::move(item));
        }
        auto* dropdown = new zyn::FormInputDropdown(std::move(props), box);
        dropdown->setObjectName(QStringLiteral("integrationSettingDropdown"));
        row->addWidget(dropdown, 1);
    } else {
        if (setting.icon && !setting.icon->isEmpty()) {
            row->addWidget(makeCircleImage(setting.icon, 32, zyn::QuillaneIcons::app_link, box));
            row->addSpacing(10);
        }
        row->addWidget(label(setting.title, theme.textTheme().controlsSingle, c.textPrimary, box), 1);
        row->addSpacing(10);
        // Exactly "on" is on; a different value, or none, shows as off.
        const bool on = setting.control->value == QStringLiteral("on");
        // The handler sends the opposite of the state at build time, not of the moment of the
        // press. Two quick presses on a toggle built as on both send false; after the rebuild a
        // new handler carries the new state.
        auto* toggle = new zyn::ZynToggleButton({.isOn = on,
                                                 .onToggle =
                                                     [weak, id, on] {
                                                         if (auto m = weak.lock()) kit::startDetached(m->updateIntegrationSettingToggle(id, !on));
                                                     },
                                                 .size = zyn::ZynToggleButtonSize::large},
                                                box);
        toggle->setObjectName(QStringLiteral("integrationSettingToggle:") + id);
        toggle->setCursor(Qt::PointingHandCursor);
        row->addWidget(toggle, 0, Qt::AlignVCenter);
    }
    lines->addLayout(row);
    if (setting.description && !setting.description->isEmpty()) {
        lines->addSpacing(16);
        // With a link the whole description is clickable and opens through the page's callback;
        // without one it is plain text.
        lines->addWidget(new LinkLabel(*setting.description, setting.descriptionLink, services_.openUrl, box));
    }
    return box;
}

// Both callers check that the address is present. The page is the parent at first, which gives the
// label its theme; adding it to a layout moves it into that layout's widget, so it is deleted with
// the view.
QWidget* IntegrationDetailPage::makeLearnMore(const IntegrationDetail& detail) {
    auto* link = new LinkLabel(AppLocalizations::current().settingsIntegrationsLearnMoreUrl(detail.title), detail.learnMoreUrl, services_.openUrl, this);
    link->setObjectName(QStringLiteral("integrationLearnMore"));
    return link;
}

}  // namespace quillane

#include "moc_integration_detail_page.cpp"
