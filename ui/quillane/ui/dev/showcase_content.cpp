/*
 * Shows one full-size screen at a time beneath a floating menu button. The constructor makes the
 * button and then selects the initial type; select() replaces the frame and ends in place(), which
 * stretches the screen and lifts the button back on top. The menu exists only while it is open:
 * openMenu() creates it, and picking a row leads back into select().
 */
#include "ui/quillane/ui/dev/showcase_content.h"

#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QMenu>
#include <QVBoxLayout>

#include <array>

namespace quillane {

namespace {

// Fills the menu in this order; a new type needs an entry here as well as in the enum and
// showcaseTypeName().
constexpr std::array<ShowcaseType, 4> kTypes{ShowcaseType::loading, ShowcaseType::login, ShowcaseType::upgradeNeeded,
                                            ShowcaseType::maintenanceMode};

}  // namespace

QString showcaseTypeName(ShowcaseType type) {
    switch (type) {
    case ShowcaseType::loading: return QStringLiteral("loading");
    case ShowcaseType::login: return QStringLiteral("login");
    case ShowcaseType::upgradeNeeded: return QStringLiteral("upgradeNeeded");
    case ShowcaseType::maintenanceMode: return QStringLiteral("maintenanceMode");
    }
    // Reached only by a value that matches no enumerator.
    return QString();
}

ShowcaseContent::ShowcaseContent(ScreenBuilder screen, QWidget* parent) : QWidget(parent), build_(std::move(screen)) {
    setObjectName(QStringLiteral("showcaseContent"));
    setAttribute(Qt::WA_TranslucentBackground);
    zyn::ZynIconButton::Props props;
    props.icon = zyn::QuillaneIcons::fire;
    props.onPressed = [this] { openMenu(); };
    props.size = QSizeF(36, 36);
    props.iconSize = 20;
    props.padding = QMarginsF(8, 8, 8, 8);
    props.tooltip = QStringLiteral("Choose Showcase");
    props.iconThemeOverride = [](const kit::InteractionState&, zyn::IconThemeData icon) {
        icon.color = zyn::accentRed();
        return icon;
    };
    button_ = new zyn::ZynIconButton(std::move(props), this);
    button_->setObjectName(QStringLiteral("showcaseMenuButton"));
    // Comes last because select() ends in place(), which uses `button_`.
    select(selected_);
}

void ShowcaseContent::select(ShowcaseType type) {
    selected_ = type;
    // Null on the first call, where this does nothing; later it takes the old frame down together
    // with the screen inside it, before the next one is built.
    delete screen_;
    // A frame named after the type holds the screen, which keeps its own name.
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("showcase:") + showcaseTypeName(type));
    // Without a builder, or when it returns null, the frame stays empty but is still the selected
    // type's screen.
    if (QWidget* shown = build_ ? build_(type, frame) : nullptr) {
        auto* fill = new QVBoxLayout(frame);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(shown);
    }
    screen_ = frame;
    screen_->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    screen_->show();
    place();
}

void ShowcaseContent::openMenu() {
    // `menu_` turns null by itself once the closed menu is deleted, so a press while it is open
    // adds no second one.
    if (menu_) return;
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("showcaseMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(theme.textTheme().textSingle.toFont());
    // The first arg() call fills %1 to %3, with %3 used for both the border and the selected row;
    // the second fills the remaining %4.
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px 0; }"
                                       "QMenu::item { min-height: %4px; padding: 0 24px; }"
                                       "QMenu::item:selected { background: %3; }")
                            .arg(c.background.name(), c.textPrimary.name(), c.fill.name())
                            .arg(kMenuRowHeight));
    for (ShowcaseType type : kTypes) {
        QAction* action = menu->addAction(showcaseTypeName(type));
        connect(action, &QAction::triggered, this, [this, type] { select(type); });
    }
    menu_ = menu;
    // Above the button, its right edge at the button's.
    const QPoint corner = button_->mapToGlobal(QPoint(button_->width(), 0));
    const QSize size = menu->sizeHint();
    // popup() takes the top left corner: with a size hint of 200 by 200 and `corner` at (900, 700)
    // the menu opens at (700, 496).
    menu->popup(QPoint(corner.x() - size.width(), corner.y() - size.height() - 4));
}

void ShowcaseContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ShowcaseContent::place() {
    if (screen_) screen_->setGeometry(rect());
    const QSize hint = button_->sizeHint();
    // In a surface of 800 by 600 a hint of 36 by 36 puts the button at (744, 544).
    button_->setGeometry(width() - kButtonInset - hint.width(), height() - kButtonInset - hint.height(), hint.width(), hint.height());
    // A newly made frame is stacked above its older siblings and would cover the button.
    button_->raise();
}

}  // namespace quillane

#include "moc_showcase_content.cpp"
