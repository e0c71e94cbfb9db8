#include "ui/zyn_design/gallery/gallery_pages.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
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
    explicit Page(bool dark) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

QWidget* iconsPage(bool dark) {
    auto* page = new Page(dark);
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
QWidget* buttonsPage(bool dark) {
    auto* page = new Page(dark);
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
QWidget* tooltipPage(bool dark) {
    auto* page = new Page(dark);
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

const std::map<QString, std::function<QWidget*(bool)>>& pages() {
    static const std::map<QString, std::function<QWidget*(bool)>> table = {
        {QStringLiteral("buttons"), buttonsPage},
        {QStringLiteral("icons"), iconsPage},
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

QWidget* buildPage(const QString& name, bool dark) {
    auto it = pages().find(name);
    return it == pages().end() ? nullptr : it->second(dark);
}

QWidget* buildSideBySide(const QString& name) {
    QWidget* light = buildPage(name, false);
    if (!light) return nullptr;
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(light);
    row->addWidget(buildPage(name, true));
    return both;
}

}  // namespace zyn::gallery
