/*
 * Builds the gallery's pages and keeps them in a table from name to builder. A builder first makes
 * a Page, which provides the light or dark theme and paints the canvas, and then fills it with
 * sample widgets; that order matters because captions and sample colours are read from the page's
 * theme during construction. The table is created on first use from the pages here plus the
 * overlay pages, and addPage() can extend it later. buildPage() looks a name up and runs its
 * builder, and buildSideBySide() runs it twice to show both themes in one window.
 */
#include "ui/zyn_design/gallery/gallery_pages.h"
#include "ui/zyn_design/gallery/overlay_pages.h"

#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_legacy.h"

#include "kit/widgets/backdrop.h"
#include "kit/widgets/paint.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_utils/widgets/layout_blocks.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/button/keyboard_shortcut_chip.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_design/src/widgets/toggles/checkbox_button_base.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>

#include <functional>
#include <map>

namespace zyn::gallery {

namespace {

// A page's background: the theme's window canvas.
class Page final : public QWidget {
public:
    // The theme is provided on the page itself, not on the application, which is what lets a light
    // and a dark page share one window.
    Page(bool dark, QWidget* parent) : QWidget(parent) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
        // paintEvent() covers the whole rectangle, so Qt's own background fill would be wasted
        // work.
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is looked up on each paint, so the page holds no copy that could fall out of
        // step with its theme.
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
        // Sixteen icons to a row, filled from the left: icon 35 lands in row 2, column 3, both
        // counted from zero.
        grid->addWidget(widget, i / 16, i % 16);
        ++i;
    }
    return page;
}

// A label in the page's theme: `style`'s font in `colour`.
QLabel* themedLabel(const QString& text, QWidget* page, const kit::TextStyle& style, const QColor& colour) {
    auto* label = new QLabel(text, page);
    // Starts from the label's own palette and changes one role, so the other colours stay as they
    // were. Font and colour are fixed here, and a later change of theme would not reach the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setFont(style.toFont());
    return label;
}

// `page` may also be a widget inside the themed page, as with the caption strip in backdropPage().
// The theme is read right away, so the widget must already have its place under the page.
QLabel* caption(const QString& text, QWidget* page) {
    const QuillaneThemeData theme = QuillaneTheme::of(page);
    return themedLabel(text, page, theme.textTheme().metadataSingle, theme.colorScheme().textSecondary);
}

// Every variant in the idle, hovered, pressed and disabled looks (states fixed by the style),
// then the with-icon forms and sizes.
QWidget* buttonsPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    // Column 0 holds the captions, columns 1 to 3 the fixed states and column 4 the disabled look.
    // The rows after the variants reuse the same five columns for other samples.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const std::pair<const char*, ZynButtonVariant> variants[] = {
        {"contained", ZynButtonVariant::contained}, {"outline", ZynButtonVariant::outline},
        {"dashedOutline", ZynButtonVariant::dashedOutline}, {"text", ZynButtonVariant::text},
        {"bright", ZynButtonVariant::bright}, {"highContrast", ZynButtonVariant::highContrast},
        {"negative", ZynButtonVariant::negative}, {"adaptive", ZynButtonVariant::adaptive}};
    // The position in this array gives the column, and the header loop and the button loop both
    // count to 3, so a new state means changing both loops and moving the disabled column.
    const std::pair<const char*, InteractionState> states[] = {
        {"idle", {}}, {"hovered", {.hovered = true}}, {"pressed", {.pressed = true}}};
    grid->addWidget(caption("variant", page), 0, 0);
    for (int c = 0; c < 3; ++c) grid->addWidget(caption(states[c].first, page), 0, c + 1);
    grid->addWidget(caption("disabled", page), 0, 4);
    int row = 1;
    for (const auto& [name, variant] : variants) {
        grid->addWidget(caption(name, page), row, 0);
        // The adaptive variant is the one shown with a base colour; the rest pass nullopt.
        // fromRgba() reads the number as alpha, red, green, blue, so the leading FF makes it
        // opaque.
        const std::optional<QColor> colour = variant == ZynButtonVariant::adaptive
                                                 ? std::optional(QColor::fromRgba(0xFF2590F2)) : std::nullopt;
        for (int c = 0; c < 3; ++c) {
            // Wraps the variant's normal style and pins its state, so the hovered and pressed
            // looks can be seen side by side with no pointer on the button.
            auto frozen = std::make_shared<FixedStateZynButtonStyle>(PlainZynButtonStyle::make(variant, colour),
                                                                     states[c].second);
            grid->addWidget(new ZynButton({.onPressed = [] {}, .label = "Button", .style = frozen}, page), row, c + 1);
        }
        // Leaving out onPressed is what puts a button in the disabled look. The other columns pass
        // an empty callback so as to stay enabled.
        grid->addWidget(new ZynButton({.label = "Button", .style = PlainZynButtonStyle::make(variant, colour)}, page), row, 4);
        ++row;
    }
    grid->addWidget(caption("with icon", page), row, 0);
    grid->addWidget(new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::add}, page), row, 1);
    grid->addWidget(new ZynButton({.onPressed = [] {}, .label = "New task", .icon = QuillaneIcons::add}, page), row, 2);
    // With 6 of padding on each side, the fixed 32 by 32 button leaves 20 by 20 for its icon.
    grid->addWidget(new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::sidebar_toggle,
                                   .contentPadding = QMarginsF(6, 6, 6, 6),
                                   .style = IconZynButtonStyle::make(ZynButtonVariant::text),
                                   .fixedSize = QSizeF(32, 32)}, page), row, 3);
    // Has no onPressed, so like the rest of column 4 it shows the disabled look, here for an
    // icon-only button.
    grid->addWidget(new ZynButton({.icon = QuillaneIcons::search, .style = IconZynButtonStyle::make(ZynButtonVariant::contained)}, page),
                    row, 4);
    ++row;
    grid->addWidget(caption("shortcut chip", page), row, 0);
    grid->addWidget(new KeyboardShortcutChip({.key = Qt::Key_Escape}, page), row, 1, Qt::AlignCenter);
    grid->addWidget(new KeyboardShortcutChip({.key = Qt::Key_N, .meta = true}, page), row, 2, Qt::AlignCenter);
    grid->addWidget(new KeyboardShortcutChip({.key = Qt::Key_K, .control = true, .alt = true, .shift = true, .meta = true}, page),
                    row, 3, Qt::AlignCenter);
    // The same chord as in the cell to the left, with the platform given explicitly so the two
    // ways of writing the modifiers can be compared.
    grid->addWidget(new KeyboardShortcutChip({.key = Qt::Key_K, .control = true, .alt = true, .shift = true, .meta = true},
                                             page, ShortcutPlatform::macos),
                    row, 4, Qt::AlignCenter);
    return page;
}

// Round icon buttons per variant (idle, hovered, pressed, disabled), toolbar buttons in their
// default and adaptive forms, the sidebar toggle, a press-feedback wrapper and the checkbox box.
QWidget* basicButtonsPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    const std::pair<const char*, ZynButtonVariant> variants[] = {
        {"contained", ZynButtonVariant::contained}, {"outline", ZynButtonVariant::outline},
        {"text", ZynButtonVariant::text}, {"bright", ZynButtonVariant::bright},
        {"highContrast", ZynButtonVariant::highContrast}, {"negative", ZynButtonVariant::negative}};
    const std::pair<const char*, InteractionState> states[] = {
        {"idle", {}}, {"hovered", {.hovered = true}}, {"pressed", {.pressed = true}}};
    grid->addWidget(caption("icon button", page), 0, 0);
    for (int c = 0; c < 3; ++c) grid->addWidget(caption(states[c].first, page), 0, c + 1);
    grid->addWidget(caption("disabled", page), 0, 4);
    int row = 1;
    for (const auto& [name, variant] : variants) {
        grid->addWidget(caption(name, page), row, 0);
        for (int c = 0; c < 3; ++c) {
            // Uses the icon style where buttonsPage() uses the plain one; the pinned state works
            // the same way for both.
            auto frozen = std::make_shared<FixedStateZynButtonStyle>(IconZynButtonStyle::make(variant), states[c].second);
            grid->addWidget(new ZynIconButton({.icon = QuillaneIcons::add, .onPressed = [] {}, .size = QSizeF(32, 32),
                                               .style = frozen}, page), row, c + 1, Qt::AlignCenter);
        }
        grid->addWidget(new ZynIconButton({.icon = QuillaneIcons::add, .size = QSizeF(32, 32),
                                           .style = IconZynButtonStyle::make(variant)}, page), row, 4, Qt::AlignCenter);
        ++row;
    }
    grid->addWidget(caption("toolbar", page), row, 0);
    grid->addWidget(new ToolbarButton({.icon = QuillaneIcons::more, .onPressed = [] {}, .tooltip = "More"}, page),
                    row, 1, Qt::AlignCenter);
    grid->addWidget(new ToolbarButton({.child = new QLabel("Done"), .onPressed = [] {}}, page), row, 2, Qt::AlignCenter);
    auto* cover = new QWidget(page);
    // The state is provided on `cover` before the button is created inside it. It therefore
    // concerns this one cell, and the toolbar buttons placed directly on the page stay outside it.
    PageCardToolbarState::provide(cover, {.collapsed = false, .expanded = true});
    auto* coverRow = new QHBoxLayout(cover);
    coverRow->setContentsMargins(0, 0, 0, 0);
    // The cover colour goes with the state given above: this is the adaptive form, while the
    // toolbar buttons in columns 1 and 2 pass no colour.
    coverRow->addWidget(new ToolbarButton({.icon = QuillaneIcons::more, .onPressed = [] {},
                                           .adaptiveColor = QColor::fromRgba(0xFF2590F2)}, cover));
    grid->addWidget(cover, row, 3, Qt::AlignCenter);
    grid->addWidget(new ToggleSidebarButton([] {}, page), row, 4, Qt::AlignCenter);
    ++row;
    grid->addWidget(caption("checkbox box", page), row, 0);
    // The flags combine freely: the last box is pressed and checked at once. The loop below counts
    // to 4, so a fifth entry would need a higher bound and another column.
    const ZynCheckboxButtonBase::Props boxes[] = {
        {}, {.isHovered = true}, {.isChecked = true}, {.isPressed = true, .isChecked = true}};
    for (int c = 0; c < 4; ++c) grid->addWidget(new ZynCheckboxButtonBase(boxes[c], page), row, c + 1, Qt::AlignCenter);
    ++row;
    grid->addWidget(caption("tactile", page), row, 0);
    // Made without a parent because it is handed to the Tactile wrapper, and it is the wrapper
    // that goes into the grid, across two columns.
    auto* pressable = new ZynButton({.onPressed = [] {}, .label = "Press me"});
    grid->addWidget(new Tactile(pressable, {.scale = 0.96, .durationMs = 80}, page), row, 1, 1, 2, Qt::AlignCenter);
    return page;
}

// Coloured shapes behind three blurs: a popover-like panel (sigma 46.688, "src", rounded 16),
// a band of source-in at sigma 15, and the colour blend at sigma 15 (hue and saturation of the
// blur over the luminosity behind).
class Shapes final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto c = QuillaneTheme::of(this).colorScheme();
        const QColor colours[] = {c.red, c.blue, c.green, c.purple, c.lime, c.cyan};
        // Twelve circles at a step of 32, cycling through three heights and six colours. Circle 7,
        // for example, is centred at x 254, y 90 and is blue. The last one ends at x 404, inside
        // the 420 wide page.
        for (int i = 0; i < 12; ++i) {
            p.setBrush(colours[i % 6]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(30 + i * 32, 40 + (i % 3) * 50), 22, 22);
        }
        p.setPen(c.textPrimary);
        p.setFont(QuillaneTheme::of(this).textTheme().h3.toFont());
        // Text gives the blur thin, sharp edges to soften, which the large plain circles lack. It
        // sits at y 170, below the three blurs, and so stays readable for comparison.
        p.drawText(QRectF(10, 170, width() - 20, 40), Qt::AlignCenter, QStringLiteral("Behind the blur"));
    }
};

QWidget* backdropPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(420, 330);
    // Created before the blurs because later siblings are stacked on top, and a blur has to lie
    // over the shapes to have something behind it.
    auto* shapes = new Shapes(page);
    shapes->setGeometry(0, 0, 420, 220);
    const QRectF panelRect(0, 0, 150, 110);
    // The clip is in the panel's own coordinates, starting at 0,0, and must have the same size as
    // the geometry set below; otherwise the rounded corners would not meet the widget's edges.
    auto* panel = new kit::BackdropBlur({.sigma = 46.688, .blend = kit::BackdropBlend::source,
                                         .clip = kit::roundedRectPath(panelRect, 16)}, page);
    panel->setGeometry(20, 30, 150, 110);
    auto* band = new kit::BackdropBlur({.sigma = 15, .blend = kit::BackdropBlend::sourceIn}, page);
    band->setGeometry(200, 20, 200, 40);
    auto* colour = new kit::BackdropBlur({.sigma = 15, .blend = kit::BackdropBlend::color}, page);
    colour->setGeometry(200, 100, 200, 40);
    auto* captions = new QWidget(page);
    // Starts at y 230, just under the 220 high shapes, so no blur covers the captions.
    captions->setGeometry(0, 230, 420, 100);
    auto* column = new QVBoxLayout(captions);
    column->addWidget(caption("left: src, sigma 46.688, radius 16", captions));
    column->addWidget(caption("right, top: source-in, sigma 15", captions));
    column->addWidget(caption("right, below: colour blend, sigma 15", captions));
    return page;
}

// A filled circle with a letter: a stand-in avatar.
class Disc final : public QWidget {
public:
    Disc(QColor colour, QString letter) : colour_(colour), letter_(std::move(letter)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        // Fills whatever rectangle the disc is given, so the same class serves both overlap sizes.
        // No pen is set for the fill; the white one that follows is for the letter.
        p.drawEllipse(QRectF(rect()));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, letter_);
    }

private:
    QColor colour_;
    QString letter_;
};

// A painted accent box.
class AccentBox final : public QWidget {
public:
    using QWidget::QWidget;
    // The grid places this box with an alignment, so it gets its hinted size and not the whole
    // cell. Without a hint it would have no size to show.
    QSize sizeHint() const override { return {120, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const auto c = QuillaneTheme::of(this).colorScheme();
        paintOverflowedDecoratedBox(p, QRectF(rect()), c.fillSubtle, c.red, 4);
    }
};

// Overlapping avatars (24 and 32), the accent box, and a small scene recoloured by name.
QWidget* layoutPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    const auto c = QuillaneTheme::of(page).colorScheme();
    // Makes a new set of four on each call, because a widget can have just one parent and the two
    // overlap groups cannot share discs.
    auto discs = [&] {
        return QList<QWidget*>{new Disc(c.red, "A"), new Disc(c.blue, "B"), new Disc(c.green, "C"), new Disc(c.purple, "D")};
    };
    grid->addWidget(caption("overlap 24", page), 0, 0);
    grid->addWidget(new OverlapGroup(24, discs(), page), 0, 1, Qt::AlignLeft);
    grid->addWidget(caption("overlap 32", page), 1, 0);
    grid->addWidget(new OverlapGroup(32, discs(), page), 1, 1, Qt::AlignLeft);
    grid->addWidget(caption("accent box", page), 2, 0);
    grid->addWidget(new AccentBox(page), 2, 1, Qt::AlignLeft);
    auto scene = std::make_shared<Scene>();
    scene->bounds = QRectF(0, 0, 60, 24);
    QPainterPath circle;
    circle.addEllipse(QRectF(2, 2, 20, 20));
    // These names are how setComponents() below addresses the parts: shape "dot" with an unnamed
    // fill and a stroke called "ring". All of it starts out grey, so a part that stays grey was
    // not reached by its name.
    scene->shapes.push_back({"dot", circle, {{"", QColor::fromRgba(0x80888888)}}, {{"ring", Qt::gray, 2}}});
    scene->textRuns.push_back({"label", "Aa", QPointF(28, 17), 14, {{"", Qt::gray}}});
    auto* recoloured = new RiveColorModifier(scene, SceneFit::contain, page);
    // Twice the scene's 60 by 24 bounds in both directions, so the contain fit scales by exactly 2
    // and leaves no empty bands.
    recoloured->setFixedSize(120, 48);
    recoloured->setComponents({SceneFillColor{"dot", "", c.green}, SceneStrokeColor{"dot", "ring", c.red},
                               SceneTextColor{"label", c.textPrimary}});
    grid->addWidget(caption("scene recoloured", page), 3, 0);
    grid->addWidget(recoloured, 3, 1, Qt::AlignLeft);
    return page;
}

// Buttons with tooltips; the later label shows (one per window).
QWidget* tooltipPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(360, 200);
    auto* below = new ZynButton({.onPressed = [] {}, .label = "Below", .tooltip = QString("Open task details")}, page);
    below->move(40, 50);
    // The label is asked to go above the button, the opposite of the first one, so both placements
    // can be seen on one page.
    auto* above = new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::calendar, .tooltip = QString("Set a due date"),
                                 .tooltipOffset = 18, .tooltipPreferBelow = false}, page);
    above->move(240, 120);
    // Shown by a long press only (hover shows nothing).
    auto* held = new ZynButton({.onPressed = [] {}, .label = "Hold"}, page);
    held->move(40, 140);
    new ZynTooltip(held, {.message = "Shown while held", .showOnHover = false});
    // Queued because the page is still being built and is not on screen yet; the call runs once
    // the event loop starts. Having `page` as context drops the call if the page is gone, and both
    // buttons are its children, so the captured pointers are valid whenever it runs.
    QMetaObject::invokeMethod(page, [below, above] {
        // The order decides what is seen: `above` comes last, so "Set a due date" is the label
        // left showing.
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
    // Has to match the 6 by 6 ellipse painted below; change one and the other must follow, or the
    // dot is cut off or sits off centre.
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
    // Common settings for the small checkboxes. Each call returns a new Props, so the notched one
    // can be altered without touching the others.
    const auto box = [](bool value) {
        return ZynCheckbox::Props{.value = value, .onChanged = [](bool) {}, .size = 20, .iconSize = 16, .borderWidth = 1.5};
    };
    grid->addWidget(caption("unchecked", page), 0, 0);
    grid->addWidget(new ZynCheckbox(box(false), page), 0, 1);
    grid->addWidget(caption("checked", page), 0, 2);
    grid->addWidget(new ZynCheckbox(box(true), page), 0, 3);
    grid->addWidget(caption("unseen (dot)", page), 0, 4);
    auto notched = box(false);
    // The Props hold a pointer to this one Dot, so `notched` can serve a single checkbox; another
    // would need a Dot of its own.
    notched.indicator = new Dot;
    notched.indicatorCutout = IndicatorCutout::dot;
    grid->addWidget(new ZynCheckbox(notched, page), 0, 5);
    grid->addWidget(caption("details header", page), 1, 0);
    // From here down, column 1 holds the off state and column 3 the on state, in line with the
    // unchecked and checked boxes of the first row.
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

// Loading placeholders under the shimmer, the loading icon, pills and an offset box.
QWidget* loadersPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    // Has no parent until GhostTown takes it at the end, so no theme can be reached through it
    // while it is being filled.
    auto* shapes = new QWidget;
    auto* column = new QVBoxLayout(shapes);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(new GhostTownBox({32, 32}, GhostShape::circle));
    // The text style is therefore taken from `page`, which already has its theme.
    row->addWidget(ghostTownText("Loading list title", QuillaneTheme::of(page).textTheme().h3));
    row->addStretch();
    column->addLayout(row);
    column->addWidget(new GhostTownBox({260, 16}, GhostShape::rectangle));
    column->addWidget(new GhostTownBox({200, 16}, GhostShape::rectangle));
    grid->addWidget(caption("ghost town", page), 0, 0);
    // One GhostTown wraps the whole group, so a single shimmer runs over the circle, the text and
    // the bars together.
    grid->addWidget(new GhostTown(shapes, 0, page), 0, 1);
    grid->addWidget(caption("loading icon", page), 1, 0);
    grid->addWidget(new LoadingIcon(page), 1, 1, Qt::AlignLeft);
    grid->addWidget(caption("pill", page), 2, 0);
    grid->addWidget(new ZynPill("New", page), 2, 1, Qt::AlignLeft);
    return page;
}

// One row of the large list: 1 to 4 lines of text beside a check circle.
class ListRow final : public QWidget {
public:
    explicit ListRow(int index) : index_(index) {}
    // Lets the list reuse a row widget for another index. Text and height are both worked out from
    // index_, so there is no other state to reset.
    void rebind(int index) { index_ = index; update(); }
    bool hasHeightForWidth() const override { return true; }
    // One to four lines of 20 plus 16 of margin, whatever the width: index 6 has three lines and
    // is 76 high. The differing heights make the list cope with rows it cannot assume to be equal.
    int heightForWidth(int) const override { return 16 + 20 * (1 + index_ % 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto theme = QuillaneTheme::of(this);
        p.setPen(QPen(theme.colorScheme().fillStrong, 1.5));
        p.drawEllipse(QRectF(24, 10, 18, 18));
        QStringList lines;
        // Must give as many lines as heightForWidth() allows for, 1 + index_ % 4, or the text
        // would overflow the row or leave a gap.
        for (int i = 0; i <= index_ % 4; ++i) lines << QStringLiteral("Task %1, line %2").arg(index_).arg(i + 1);
        // Text starts at x 56, clear of the circle that ends at 42. Taking 80 off the width leaves
        // a margin of 24 on the right.
        kit::layoutText(lines.join('\n'), theme.textTheme().textSingle.withColor(theme.colorScheme().textPrimary), width() - 80,
                        Qt::AlignLeft, &p, QPointF(56, 8));
    }

private:
    int index_;
};

// A page card with its pinned toolbar over a list of 100,000 rows.
QWidget* largeListPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(560, 520);
    auto* card = new PageCard(page);
    card->setGeometry(10, 10, 540, 500);
    auto* view = new kit::sliver::SliverScrollView;
    SliverPageCardToolbar::Options options;
    // Creates new widgets on each call and keeps none, so the toolbar may call it again whenever
    // it needs its actions. The flag is ignored because this sample looks the same in both cases.
    options.leadingActionsBuilder = [](bool) { return std::vector<QWidget*>{new ToggleSidebarButton([] {})}; };
    options.trailingActionsBuilder = [](bool, QSizeF) {
        ZynButton::Props share;
        share.label = QStringLiteral("Share");
        share.onPressed = [] {};
        share.style = PlainZynButtonStyle::make(ZynButtonVariant::outline);
        return std::vector<QWidget*>{new ZynButton(std::move(share))};
    };
    // Created before the list is added, so that the toolbar comes ahead of the rows in the scroll
    // view.
    new SliverPageCardToolbar(*view, QStringLiteral("Inbox"), options);
    // Rows come from a callback by index and not from a ready-made set, so the count can be this
    // large without the page creating 100,000 widgets itself.
    auto& list = view->addList([](int i) { return new ListRow(i); }, 100'000);
    // The cast holds because the builder passed to addList() returns nothing but ListRow. If the
    // builder changes its type, this has to change with it.
    list.setRebind([](QWidget* row, int i) { static_cast<ListRow*>(row)->rebind(i); });
    card->setContent(view);
    card->setTitle(QStringLiteral("Inbox"));
    return page;
}

// Each toolbar form: the fixed bar in a card, and a card whose toolbar has auxiliary content
// that scrolls away under the bar.
QWidget* toolbarsPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(560, 620);
    auto* fixedCard = new PageCard(page);
    fixedCard->setGeometry(10, 10, 540, 90);
    // The toolbar belongs to the card directly, with no scroll view involved, so its place is set
    // by hand: 80 high inside the 90 high card.
    auto* fixedBar = new PageCardToolbar(QStringLiteral("Settings"), {new ToggleSidebarButton([] {})}, 0, fixedCard);
    fixedBar->setGeometry(0, 0, 540, 80);
    auto* card = new PageCard(page);
    card->setGeometry(10, 110, 540, 500);
    auto* view = new kit::sliver::SliverScrollView;
    // Built with `page` as parent because caption() needs a theme to read at that moment; the
    // toolbar is handed the finished label further down.
    auto* aux = caption(QStringLiteral("Auxiliary content: filters and search"), page);
    aux->setAlignment(Qt::AlignCenter);
    // Keep equal to initialAuxiliaryHeight below: one is the room the label asks for, the other
    // the room the toolbar starts with.
    aux->setMinimumHeight(84);
    new MutableSliverPageCardToolbar(
        *view, QStringLiteral("Search"), aux,
        MutableSliverPageCardToolbar::Options{
            .initialAuxiliaryHeight = 84,
            .leadingActionsBuilder = [](bool) { return std::vector<QWidget*>{new ToggleSidebarButton([] {})}; }});
    auto& list = view->addList([](int i) { return new ListRow(i); }, 100'000);
    list.setRebind([](QWidget* row, int i) { static_cast<ListRow*>(row)->rebind(i); });
    card->setContent(view);
    return page;
}

// The legacy card: its toolbar appears once the title row has scrolled above the top.
QWidget* legacyCardPage(bool dark, QWidget* parent) {
    auto* page = new Page(dark, parent);
    page->setFixedSize(560, 520);
    auto* view = new kit::sliver::SliverScrollView;
    const QuillaneThemeData theme = QuillaneTheme::of(page);
    auto* title = new QWidget;
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(24, 48, 24, 16);
    // The font and colour come from `page` because `title` has no parent yet and so no theme of
    // its own to offer.
    titleLayout->addWidget(themedLabel(QStringLiteral("Licences"), page, theme.textTheme().h1, theme.colorScheme().textPrimary));
    // Added before the list, which makes the title the first row and the first thing to leave the
    // top when scrolling.
    view->addBoxRow(title);
    auto& list = view->addList([](int i) { return new ListRow(i); }, 1000);
    list.setRebind([](QWidget* row, int i) { static_cast<ListRow*>(row)->rebind(i); });
    // The card gets a function and not a finished toolbar, so it can ask for one with the
    // visibility it needs at the time.
    auto* legacy = new PageCardLegacy(
        [](bool visible) { return new PageCardToolbarLegacy(visible, QStringLiteral("Licences")); }, view, page);
    legacy->setGeometry(10, 10, 540, 500);
    // Needs the view and the title row together, so it comes last, when the title is already a row
    // of the view and the view has been given to the card.
    new PageCardOverlapNotifier(*view, title);
    return page;
}

// Built on the first call and kept in a function-local static, so addPage() works however early it
// is called, without depending on the order in which other files' globals are initialised. The
// reference is mutable so that pages can be added.
std::map<QString, std::function<QWidget*(bool, QWidget*)>>& pages() {
    static std::map<QString, std::function<QWidget*(bool, QWidget*)>> table = [] {
        std::map<QString, std::function<QWidget*(bool, QWidget*)>> t = {
        {QStringLiteral("buttons"), buttonsPage},
        {QStringLiteral("basicbuttons"), basicButtonsPage},
        {QStringLiteral("backdrop"), backdropPage},
        {QStringLiteral("icons"), iconsPage},
        {QStringLiteral("largelist"), largeListPage},
        {QStringLiteral("legacycard"), legacyCardPage},
        {QStringLiteral("toolbars"), toolbarsPage},
        {QStringLiteral("layout"), layoutPage},
        {QStringLiteral("loaders"), loadersPage},
        {QStringLiteral("toggles"), togglesPage},
        {QStringLiteral("tooltip"), tooltipPage},
        };
        // Gets the unfinished table as an argument and must write to that. Calling addPage() or
        // pages() from there would enter the static's initialisation a second time, which is
        // undefined.
        addOverlayPages(t);
        return t;
    }();
    return table;
}

}  // namespace

// Replaces a page that already has this name, one of those above included. Register before
// runGallery() starts, since it reads the names for its help text and its default page.
void addPage(const QString& name, PageBuilder build) { pages()[name] = std::move(build); }

// This and galleryCaption() pass on helpers that are private to the unnamed namespace, so pages
// built elsewhere get the same background and caption style.
QWidget* themedPage(bool dark, QWidget* parent) { return new Page(dark, parent); }

QLabel* galleryCaption(const QString& text, QWidget* page) { return caption(text, page); }

// Sorted by name and not by registration: "backdrop" comes before "buttons" although it is listed
// later in the table. runGallery() opens the first name when no page is asked for.
QStringList pageNames() {
    QStringList names;
    for (const auto& [name, build] : pages()) names.append(name);
    return names;
}

// Gives nullptr for an unknown name, which runGallery() turns into its error message. Without a
// parent, the returned page is a window of its own and belongs to the caller.
QWidget* buildPage(const QString& name, bool dark, QWidget* parent) {
    auto it = pages().find(name);
    return it == pages().end() ? nullptr : it->second(dark, parent);
}

QWidget* buildSideBySide(const QString& name) {
    // Checked before anything is created, so an unknown name leaves no empty window behind and the
    // two buildPage() calls below find their builder.
    if (!pages().count(name)) return nullptr;
    // Pages are built inside their window from the start, as the app builds its views.
    auto* both = new QWidget;
    auto* row = new QHBoxLayout(both);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Light goes in first and so sits on the left, in a left-to-right layout. The builder runs
    // once per theme, so the two halves share no widgets.
    row->addWidget(buildPage(name, false, both));
    row->addWidget(buildPage(name, true, both));
    return both;
}

}  // namespace zyn::gallery
