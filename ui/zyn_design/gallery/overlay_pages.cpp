#include "ui/zyn_design/gallery/overlay_pages.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zyn::gallery {

namespace {

using kit::editor::AttributedText;
using kit::editor::TextSelection;

class Canvas final : public QWidget {
public:
    Canvas(bool dark, QWidget* parent) : QWidget(parent) {
        QuillaneTheme::provide(this, themeFor(dark ? InterfaceTheme::dark : InterfaceTheme::light, Brightness::light));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QuillaneTheme::of(this).colorScheme().background);
    }
};

QLabel* caption(const QString& text, QWidget* page) {
    auto* label = new QLabel(text, page);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QuillaneTheme::of(page).colorScheme().textSecondary);
    label->setPalette(palette);
    label->setFont(QuillaneTheme::of(page).textTheme().metadataSingle.toFont());
    return label;
}

// A decoration drawn as if hovered and/or focused (one window has one focus).
InputFieldDecoration lookOf(bool hovered, bool focused, QString hint = {}) {
    auto d = InputFieldDecoration::make();
    d.hintText = std::move(hint);
    d.resolveBackgroundColor = [hovered, focused](const QuillaneThemeData& t, bool e, bool, bool) {
        return InputFieldDecoration::defaultResolveBackgroundColor(t, e, hovered, focused);
    };
    d.resolveBorderColor = [hovered, focused](const QuillaneThemeData& t, bool e, bool, bool) {
        return InputFieldDecoration::defaultResolveBorderColor(t, e, hovered, focused);
    };
    return d;
}

InputField* field(QWidget* page, InputFieldDecoration decoration, const QString& text = {}) {
    InputField::Props props;
    props.decoration = std::move(decoration);
    auto* f = new InputField(std::move(props), page);
    if (!text.isEmpty()) {
        f->controller().setText(AttributedText(text));
        f->controller().setSelection(TextSelection::collapsed(int(text.size())));
    }
    f->setFixedWidth(320);
    return f;
}

QWidget* fieldsPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(caption("idle, hint", page));
    column->addWidget(field(page, lookOf(false, false, "Enter a name")));
    column->addWidget(caption("hovered, text", page));
    column->addWidget(field(page, lookOf(true, false), "Groceries"));
    column->addWidget(caption("focused (look), text", page));
    column->addWidget(field(page, lookOf(false, true), "Weekly review"));
    auto disabled = lookOf(false, false, "Disabled");
    disabled.isEnabled = false;
    column->addWidget(caption("disabled", page));
    column->addWidget(field(page, disabled));
    auto* focused = field(page, InputFieldDecoration::make(), "Real focus shows the caret and clear button");
    column->addWidget(caption("focused", page));
    column->addWidget(focused);
    if (!dark) focused->focusNode().requestFocus();
    return page;
}

// A panel standing in the page (not a route), at the popover width.
PopoverContainer* panel(QWidget* page, QWidget* content, std::optional<RectCornerType> corner = {}) {
    auto* container = new PopoverContainer({std::nullopt, corner, std::nullopt, false, QMarginsF(0, 4, 0, 4)}, page);
    container->setChild(content);
    const int h = int(container->boxHeightForWidth(320));
    container->setFixedSize(322, h + 2);
    return container;
}

QWidget* menuContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PopoverTile({.title = "Rename", .icon = QuillaneIcons::pencil, .onTap = [] {}}));
    column->addWidget(new PopoverTile({.title = "Sort by", .info = QString("Due date"), .icon = QuillaneIcons::arrow_up_right,
                                       .onTap = [] {}, .isHighlighted = true, .showNavigationIndicator = true}));
    column->addWidget(new PopoverTile({.title = "Inbox", .isSelected = true, .showSelectionIndicator = true,
                                       .onTap = [] {}, .isActive = true}));
    column->addWidget(new PopoverTile({.title = "Work", .subtitle = QString("12 tasks"), .trailing = QString("⌘1"),
                                       .showSelectionIndicator = true, .onTap = [] {}}));
    column->addWidget(new PopoverTile({.title = "Archived", .enabled = false, .onTap = [] {}}));
    column->addWidget(new PopoverDivider({12, 12, 4, 4}));
    column->addWidget(new PopoverTile({.title = "Delete list", .icon = QuillaneIcons::dismiss, .onTap = [] {},
                                       .isDestructive = true}));
    auto* footer = new QWidget;
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(8, 8, 8, 8);
    footerLayout->addWidget(new PopoverFooterButton("Clear", [] {}, false));
    column->addWidget(footer);
    return content;
}

QWidget* popoversPage(bool dark, QWidget* parent) {
    auto* page = new Canvas(dark, parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(caption("menu rows (corner topLeft)", page));
    column->addWidget(panel(page, menuContent(), RectCornerType::topLeft));
    column->addWidget(caption("selection popover", page));
    SelectionPopoverConfig config;
    const char* titles[] = {"Errands", "Home", "Reading", "Work", "Travel", "Garden", "Music", "Health"};
    for (int i = 0; i < 8; ++i) {
        PopoverItemValue v;
        v.id = QString::number(i);
        v.title = titles[i];
        v.isSelected = i == 1 || i == 3;
        config.items.push_back(v);
        if (i == 3) config.items.push_back(PopoverItemDivider{"d"});
    }
    config.searchHint = "Search labels";
    config.canClear = true;
    config.onClear = [] {};
    config.highlightedIndex = 2;
    auto* selection = new SelectionPopover(std::move(config));
    column->addWidget(panel(page, selection));
    return page;
}

}  // namespace

void addOverlayPages(std::map<QString, std::function<QWidget*(bool, QWidget*)>>& table) {
    table.emplace(QStringLiteral("fields"), fieldsPage);
    table.emplace(QStringLiteral("popovers"), popoversPage);
}

}  // namespace zyn::gallery
