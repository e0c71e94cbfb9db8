#pragma once

#include "ui/zyn_utils/local_date.h"

#include <QCalendarWidget>
#include <QLocale>

#include <functional>
#include <optional>

namespace quillane {

// The month calendar of the due-date popover. Dates are calendar days (QDate, never a midnight
// date-time, so no daylight-saving shift). Qt's own selected date always exists, so it serves
// as the keyboard cursor, and the picker keeps its own optional selection: a click or Enter
// picks the day; while it is empty no day is circled and nothing is reported; Delete or
// Backspace empties it and calls `onDateCleared`, the one way there. A new selection from the
// owner (setProps) replaces the picker's silently and shows its month.
class QuillaneDatePicker final : public QCalendarWidget {
    Q_OBJECT
public:
    struct Props {
        zyn::LocalDate initialDate = zyn::LocalDate(2000, 1, 1);
        std::optional<zyn::LocalDate> selectedDate;
        std::function<void(zyn::LocalDate)> onDateSelected;
        std::function<void()> onDateCleared;
        // Gives the first day of the week (the system's, not the app's message locale).
        QLocale locale = QLocale::system();
    };

    explicit QuillaneDatePicker(Props props, QWidget* parent = nullptr);

    void setProps(Props props);
    const Props& props() const { return props_; }
    // The picker's own selection (none: nothing circled).
    std::optional<zyn::LocalDate> picked() const { return picked_; }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTheme();
    void pick(std::optional<zyn::LocalDate> date);
    void showSelection();
    void layoutRows();

    Props props_;
    std::optional<zyn::LocalDate> picked_;
    bool headerArranged_ = false;
};

}  // namespace quillane
