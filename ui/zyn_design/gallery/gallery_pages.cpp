#include "ui/zyn_design/gallery/gallery_pages.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <functional>
#include <map>

namespace zyn::gallery {

namespace {

// A page's background: the theme's window canvas.
class Page final : public QWidget {
public:
    Page(bool dark, QWidget* parent) : QWidget(parent) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

QWidget* iconsPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setSpacing(6);
    grid->setContentsMargins(12, 12, 12, 12);
    int i = 0;
    for (const auto& [name, icon] : QuillaneIcons::all()) {
        auto* widget = new QuillaneIcon({*icon, 20.0, std::nullopt, false, BoxFit::contain}, page);
        widget->setFixedSize(24, 24);
        widget->setToolTip(name);
        grid->addWidget(widget, i / 16, i % 16);
        ++i;
    }
    return page;
}

QLabel* caption(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QuillaneTheme::of(page).colorScheme().textSecondary);
    label->setPalette(palette);
    label->setFont(QuillaneTheme::of(page).textTheme().metadataSingle.toFont());
    return label;
}

// Every variant in the idle, hovered, pressed and disabled looks (states fixed by the style),
// then the with-icon forms and sizes.
QWidget* buttonsPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const std::pair<const char*, ZynButtonVariant> variants[] = {
        {"contained", ZynButtonVariant::contained}, {"outline", ZynButtonVariant::outline},
        {"dashedOutline", ZynButtonVariant::dashedOutline}, {"text", ZynButtonVariant::text},
        {"bright", ZynButtonVariant::bright}, {"highContrast", ZynButtonVariant::highContrast},
        {"negative", ZynButtonVariant::negative}, {"adaptive", ZynButtonVariant::adaptive}};
    const std::pair<const char*, InteractionState> states[] = {
        {"idle", {}}, {"hovered", {.hovered = true}}, {"pressed", {.pressed = true}}};
    grid->addWidget(caption("variant", page), 0, 0);
    for (int c = 0; c < 3; ++c) grid->addWidget(caption(states[c].first, page), 0, c + 1);
    grid->addWidget(caption("disabled", page), 0, 4);
    int row = 1;
    for (const auto& [name, variant] : variants) {
        grid->addWidget(caption(name, page), row, 0);
        const std::optional<QColor> colour = variant == ZynButtonVariant::adaptive
                                                 ? std::optional(QColor::fromRgba(0xFF2590F2)) : std::nullopt;
        for (int c = 0; c < 3; ++c) {
            auto frozen = std::make_shared<FixedStateZynButtonStyle>(PlainZynButtonStyle::make(variant, colour),
                                                                     states[c].second);
            grid->addWidget(new ZynButton({.onPressed = [] {}, .label = "Button", .style = frozen}, page), row, c + 1);
        }
        grid->addWidget(new ZynButton({.label = "Button", .style = PlainZynButtonStyle::make(variant, colour)}, page), row, 4);
        ++row;
    }
    grid->addWidget(caption("with icon", page), row, 0);
    grid->addWidget(new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::add}, page), row, 1);
    grid->addWidget(new ZynButton({.onPressed = [] {}, .label = "New task", .icon = QuillaneIcons::add}, page), row, 2);
    grid->addWidget(new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::sidebar_toggle,
                                   .contentPadding = QMarginsF(6, 6, 6, 6),
                                   .style = IconZynButtonStyle::make(ZynButtonVariant::text),
                                   .fixedSize = QSizeF(32, 32)}, page), row, 3);
    grid->addWidget(new ZynButton({.icon = QuillaneIcons::search, .style = IconZynButtonStyle::make(ZynButtonVariant::contained)}, page),
                    row, 4);
    return page;
}

// Buttons with tooltips; the later label shows (one per window).
QWidget* tooltipPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(360, 200);
    auto* below = new ZynButton({.onPressed = [] {}, .label = "Below", .tooltip = QString("Open task details")}, page);
    below->move(40, 50);
    auto* above = new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::calendar, .tooltip = QString("Set a due date"),
                                 .tooltipOffset = 18, .tooltipPreferBelow = false}, page);
    above->move(240, 120);
    QMetaObject::invokeMethod(page, [below, above] {
        for (ZynButton* b : {below, above}) {
            // One label shows per window: the later one conceals the earlier.
            if (auto* tip = b->findChild<ZynTooltip*>()) tip->ensureTooltipVisible();
        }
    }, Qt::QueuedConnection);
    return page;
}

// A dot indicator for the checkbox's notch.
class Dot final : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {6, 6}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QuillaneTheme::of(this).colorScheme().purple);
        p.drawEllipse(QRectF(0, 0, 6, 6));
    }
};

// Checkboxes (unchecked, checked, with a notch, large) and switches (both sizes, off and on).
QWidget* togglesPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    const auto box = [](bool value) {
        return ZynCheckbox::Props{.value = value, .onChanged = [](bool) {}, .size = 20, .iconSize = 16, .borderWidth = 1.5};
    };
    grid->addWidget(caption("unchecked", page), 0, 0);
    grid->addWidget(new ZynCheckbox(box(false), page), 0, 1);
    grid->addWidget(caption("checked", page), 0, 2);
    grid->addWidget(new ZynCheckbox(box(true), page), 0, 3);
    grid->addWidget(caption("unseen (dot)", page), 0, 4);
    auto notched = box(false);
    notched.indicator = new Dot;
    notched.indicatorCutout = IndicatorCutout::dot;
    grid->addWidget(new ZynCheckbox(notched, page), 0, 5);
    grid->addWidget(caption("details header", page), 1, 0);
    grid->addWidget(new ZynCheckbox({.value = false, .onChanged = [](bool) {}, .size = 30, .iconSize = 24, .borderWidth = 2}, page), 1, 1);
    grid->addWidget(new ZynCheckbox({.value = true, .onChanged = [](bool) {}, .size = 30, .iconSize = 24, .borderWidth = 2}, page), 1, 3);
    grid->addWidget(caption("switch small", page), 2, 0);
    grid->addWidget(new ZynToggleButton({.isOn = false, .onToggle = [] {}}, page), 2, 1);
    grid->addWidget(new ZynToggleButton({.isOn = true, .onToggle = [] {}}, page), 2, 3);
    grid->addWidget(caption("switch large", page), 3, 0);
    grid->addWidget(new ZynToggleButton({.isOn = false, .onToggle = [] {}, .size = ZynToggleButtonSize::large}, page), 3, 1);
    grid->addWidget(new ZynToggleButton({.isOn = true, .onToggle = [] {}, .size = ZynToggleButtonSize::large}, page), 3, 3);
    return page;
}

const std::map<QString, std::function<QWidget*(bool, QWidget*)>>& pages() {
    static const std::map<QString, std::function<QWidget*(bool, QWidget*)>> table = {
        {QStringLiteral("buttons"), buttonsPage},
        {QStringLiteral("icons"), iconsPage},
        {QStringLiteral("toggles"), togglesPage},
        {QStringLiteral("tooltip"), tooltipPage},
    };
    return table;
}

}  // namespace

QStringList pageNames() {
    QStringList names;
    for (const auto& [name, build] : pages()) names.append(name);
    return names;
}

QWidget* buildPage(const QString& name, bool dark, QWidget* parent) {
    auto it = pages().find(name);
    return it == pages().end() ? nullptr : it->second(dark, parent);
}

QWidget* buildSideBySide(const QString& name) {
    if (!pages().count(name)) return nullptr;
    // Pages are built inside their window from the start, as the app builds its views.
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildPage(name, false, both));
    row->addWidget(buildPage(name, true, both));
    return both;
}

}  // namespace zyn::gallery
