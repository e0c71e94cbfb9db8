/*
 * Builds the widgets for trying notifications and permissions by hand: a painted round button, a
 * panel with one row per option and a panel of permission rows. Presses start coroutines that run
 * detached, so a task may finish after the widget that started it is gone. The notification
 * buttons therefore hold the model weakly, and the permission rows check a token that expires with
 * them. Both panels end with followTheme(), which recolours their labels when the theme changes.
 */
#include "ui/quillane/ui/dev/test_centres.h"

#include "kit/async/detached.h"
#include "kit/widgets/animated_value.h"
#include "kit/widgets/interaction.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/form/form_layout.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quillane {

namespace {

// A form section's header with its texts centred.
QWidget* centredHeader(const QString& title, const QString& subtitle, QWidget* parent) {
    QWidget* header = zyn::makeFormGroupHeader(title, subtitle, nullptr, parent);
    // The header comes back as a plain widget, so its labels are found by type.
    for (QLabel* label : header->findChildren<QLabel*>()) label->setAlignment(Qt::AlignHCenter);
    return header;
}

// The panel's texts follow the theme: a label in the old scheme's primary or secondary text
// colour takes the new scheme's.
void followTheme(QWidget* panel) {
    // The scheme the labels are coloured in now, shared with the callback so that it outlives this
    // call. It is replaced only after all labels have been compared with it.
    auto last = std::make_shared<zyn::ColorScheme>(zyn::QuillaneTheme::of(panel).colorScheme());
    zyn::QuillaneTheme::depend(panel, [panel, last] {
        const zyn::ColorScheme now = zyn::QuillaneTheme::of(panel).colorScheme();
        for (QLabel* label : panel->findChildren<QLabel*>()) {
            // The match is on the exact colour: a label in neither of the two text colours keeps
            // its own. Nested labels are reached too, since findChildren() searches the whole
            // tree.
            const QColor was = label->palette().color(QPalette::WindowText);
            QPalette p = label->palette();
            if (was == last->textPrimary) p.setColor(QPalette::WindowText, now.textPrimary);
            else if (was == last->textSecondary) p.setColor(QPalette::WindowText, now.textSecondary);
            label->setPalette(p);
        }
        *last = now;
        panel->update();
    });
}

}  // namespace

// --- send button -----------------------------------------------------------------------------

SendButton::SendButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), interaction_(new kit::ButtonInteraction(this)),
      opacity_(std::make_unique<kit::AnimatedValue<double>>(this, 50, kit::Curve{}, [this] { update(); })) {
    setFixedSize(sizeHint());
    // The resting opacity; the state callback below moves between this and 1.
    opacity_->setTarget(0.8);
    interaction_->setOnPressed(std::move(onPressed));
    interaction_->setOnStateChanged([this](const kit::InteractionState& state) {
        opacity_->setTarget(state.isActive() ? 1.0 : 0.8);
        update();
    });
}

// Defined here because the header only declares AnimatedValue, and the unique_ptr needs the
// complete type to delete it.
SendButton::~SendButton() = default;

double SendButton::shownOpacity() const { return opacity_->value(); }
double SendButton::targetOpacity() const { return opacity_->target(); }

void SendButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set once ahead of both drawings, so circle and arrow fade together.
    painter.setOpacity(opacity_->value());
    painter.setPen(Qt::NoPen);
    painter.setBrush(zyn::accentRed());
    painter.drawEllipse(QRectF(rect()));
    // An inset of 6 on each side of the 36 square leaves the 24 the arrow takes.
    zyn::paintQuillaneIcon(painter, QRectF(rect()).adjusted(6, 6, -6, -6), {zyn::QuillaneIcons::arrow_up, 24.0, zyn::onAccentRed()},
                           zyn::QuillaneTheme::of(this).iconTheme());
}

// --- notifications ---------------------------------------------------------------------------

NotificationsTestCenter::NotificationsTestCenter(std::shared_ptr<NotificationsTestCenterModel> model,
                                                 std::function<void(std::exception_ptr)> report, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setObjectName(QStringLiteral("notificationsTestCenter"));
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
    const auto& c = theme.colorScheme();
    std::vector<QWidget*> parts{centredHeader(QStringLiteral("Notifications"), QStringLiteral("Send instantly or schedule for later ⏱️"), this)};
    // The buttons do not keep the model alive; a press after it is gone does nothing.
    std::weak_ptr<NotificationsTestCenterModel> weak = model_;
    int index = 0;
    for (const NotificationsTestCenterModel::Option& option : NotificationsTestCenterModel::options()) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 0, 16, 0);
        line->addWidget(zyn::makeFormLabel(option.label, theme.textTheme().textSingle, c.textPrimary, row), 1);
        auto action = option.action;
        auto* send = new SendButton(
            [weak, action, report] {
                // The lock lasts for this statement only. A task still running afterwards must not
                // touch the model, so an action has to copy whatever it needs past its first
                // suspension, as scheduleBurst() does.
                if (auto m = weak.lock()) kit::startDetached(action(*m), report);
            },
            row);
        // Numbered in table order, so "notificationsOption:0" is "Request permission"; a row
        // inserted in the table shifts the names after it.
        send->setObjectName(QStringLiteral("notificationsOption:%1").arg(index++));
        send->setToolTip(option.label);
        line->addWidget(send, 0, Qt::AlignVCenter);
        parts.push_back(row);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(zyn::makeFormSection(parts, 16, this));
    followTheme(this);
}

// --- permissions -----------------------------------------------------------------------------

PermissionRow::PermissionRow(PermissionRowServices services, QWidget* parent) : QWidget(parent), services_(std::move(services)) {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(parent);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(8);
    // With the label "Microphone" this starts as "Microphone: Unknown", as `shown_` already has
    // its default here.
    label_ = zyn::makeFormLabel(text(), theme.textTheme().textSingle, theme.colorScheme().textPrimary, this);
    // Kept on one line, so the row's size hint covers the whole text; the microphone row takes its
    // minimum width from that hint.
    label_->setWordWrap(false);
    label_->setObjectName(QStringLiteral("permissionStatus:") + services_.label);
    line->addWidget(label_, 1);
    // Expires when the row is destroyed; the callbacks below test it before they use `this`.
    std::weak_ptr<bool> alive = alive_;
    auto* refresh = new zyn::ZynIconButton({.icon = zyn::QuillaneIcons::arrow_counterclockwise,
                                            .onPressed =
                                                [this, alive] {
                                                    if (!alive.expired() && services_.status) take(services_.status());
                                                },
                                            .tooltip = QStringLiteral("Refresh")},
                                           this);
    refresh->setObjectName(QStringLiteral("permissionRefresh:") + services_.label);
    line->addWidget(refresh, 0, Qt::AlignVCenter);
    // Makes an outline button whose object name joins its label and the permission's, such as
    // "permissionRequest:Microphone".
    const auto button = [this](const QString& label, std::function<void()> pressed) {
        zyn::ZynButton::Props props;
        props.label = label;
        props.borderRadius = 8;
        props.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::outline);
        props.onPressed = std::move(pressed);
        auto* made = new zyn::ZynButton(std::move(props), this);
        made->setObjectName(QStringLiteral("permission%1:%2").arg(label, services_.label));
        return made;
    };
    line->addWidget(button(QStringLiteral("Request"),
                           [this, alive] {
                               // The answer to a request is shown as the new status, just like
                               // that of a refresh.
                               if (!alive.expired() && services_.request) take(services_.request());
                           }),
                    0, Qt::AlignVCenter);
    line->addWidget(button(QStringLiteral("Settings"),
                           [this, alive] {
                               // Opening the page brings back no status, so the row keeps its text
                               // until "Refresh" or "Request" is pressed. A failure is dropped
                               // here.
                               if (!alive.expired() && services_.openSettings) kit::startDetached(services_.openSettings(), [](std::exception_ptr) {});
                           }),
                    0, Qt::AlignVCenter);
}

// Releases `alive_`, the only strong reference to the token, and so expires the weak copies held
// by the callbacks and by running tasks.
PermissionRow::~PermissionRow() = default;

QString PermissionRow::text() const { return services_.label + QStringLiteral(": ") + shown_; }

// Awaits a status and shows it. The coroutine lambda captures nothing and gets its state as
// parameters: those live in the coroutine's frame, while captures would go with the temporary
// lambda when this call returns.
void PermissionRow::take(QCoro::Task<QString> asking) {
    kit::startDetached(
        [](PermissionRow* self, std::weak_ptr<bool> alive, QCoro::Task<QString> asking) -> QCoro::Task<> {
            const QString status = co_await std::move(asking);
            // Tested after the await, as the row may have been destroyed in the meantime; `self`
            // may be used only beyond this point. When two askings overlap, the one that finishes
            // last sets the text.
            if (alive.expired()) co_return;
            self->shown_ = status;
            self->label_->setText(self->text());
        }(this, alive_, std::move(asking)),
        // A failed answer leaves the status shown as it was.
        [](std::exception_ptr) {});
}

PermissionsTestCenter::PermissionsTestCenter(PermissionRowServices systemAudio, PermissionRowServices microphone, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("permissionsTestCenter"));
    std::vector<QWidget*> parts{centredHeader(QStringLiteral("Permissions"), QStringLiteral("System, can I have some more? 🥺"), this)};
    parts.push_back(new PermissionRow(std::move(systemAudio), this));
    // The microphone row scrolls sideways when the panel is too narrow for it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("microphonePermissionScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* row = new PermissionRow(std::move(microphone), scroll);
    // The resizable area fits the row to the panel but not below this minimum, where scrolling
    // takes over: a row with a hint of 400 in an area 300 wide scrolls by 100.
    row->setMinimumWidth(row->sizeHint().width());
    // setWidget() turns the row's background fill on, so the call that turns it off has to come
    // after.
    scroll->setWidget(row);
    // The section's colour shows through (the scroll area fills its widget by default).
    row->setAutoFillBackground(false);
    scroll->setFixedHeight(row->sizeHint().height());
    parts.push_back(scroll);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(zyn::makeFormSection(parts, 16, this));
    followTheme(this);
}

}  // namespace quillane

#include "moc_test_centres.cpp"
