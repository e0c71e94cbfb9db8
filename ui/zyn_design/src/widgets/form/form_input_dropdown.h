#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zyn {

struct FormInputDropdownItem {
    std::optional<QuillaneIconData> icon;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QColor> subtitleColor;
    bool isSelected = false;
    bool isEnabled = true;
    std::function<void()> onSelected;
};

// The titles of the selected entries joined by ", " (empty without a selection).
QString dropdownTitle(const std::vector<FormInputDropdownItem>& entries);

// The single-choice dropdown of forms: a pill showing the chosen entries (or a placeholder) with
// a chevron; pressed, a menu unfolds over the field as a route of the window (Escape or a press
// outside closes it); choosing an entry closes it and calls the entry's onSelected. The dropdown
// keeps no selection of its own.
class FormInputDropdown final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        std::vector<FormInputDropdownItem> entries;
        bool enabled = true;
        double height = 40;
        QString placeholder;
        QMarginsF titlePadding{16, 10, 14, 10};
        bool showBorder = true;
        std::optional<QColor> backgroundColor, hoverColor;
        std::function<void(const std::vector<FormInputDropdownItem>&)> onShowMenu;
    };
    explicit FormInputDropdown(Props props, QWidget* parent = nullptr);
    ~FormInputDropdown() override;

    void setProps(Props props);
    const Props& props() const { return props_; }
    void openMenu();
    QWidget* menu() const { return menu_; }
    QColor shownTitleColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Props props_;
    bool hovered_ = false;
    QPointer<QWidget> menu_;
};

}  // namespace zyn
