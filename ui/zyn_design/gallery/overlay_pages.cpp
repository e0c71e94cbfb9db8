#include "ui/zyn_design/gallery/overlay_pages.h"

#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/input_fields/input_field.h"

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

}  // namespace

void addOverlayPages(std::map<QString, std::function<QWidget*(bool, QWidget*)>>& table) {
    table.emplace(QStringLiteral("fields"), fieldsPage);
}

}  // namespace zyn::gallery
