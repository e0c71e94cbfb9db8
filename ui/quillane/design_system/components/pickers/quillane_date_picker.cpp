#include "ui/quillane/design_system/components/pickers/quillane_date_picker.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/pickers/date_picker_rules.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace quillane {

namespace {

constexpr int headerHeight = 35;  // desktop
constexpr double otherMonthOpacity = 0.4;

}  // namespace

QuillaneDatePicker::QuillaneDatePicker(Props props, QWidget* parent) : QCalendarWidget(parent), props_(std::move(props)) {
    setSelectionMode(QCalendarWidget::SingleSelection);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    setGridVisible(false);
    setFirstDayOfWeek(date_picker::firstDayOfWeek(props_.locale));
    setMaximumDate(date_picker::maximumDate(props_.initialDate));
    setLocale(props_.locale);
    picked_ = props_.selectedDate;
    setSelectedDate(date_picker::toQDate(picked_.value_or(props_.initialDate)));
    if (auto* view = findChild<QTableView*>()) view->installEventFilter(this);
    connect(this, &QCalendarWidget::clicked, this, [this](QDate date) { pick(date_picker::fromQDate(date)); });
    connect(this, &QCalendarWidget::activated, this, [this](QDate date) { pick(date_picker::fromQDate(date)); });
    zyn::QuillaneTheme::depend(this, [this] { applyTheme(); });
    applyTheme();
}

void QuillaneDatePicker::setProps(Props props) {
    const bool selectionChanged = props.selectedDate != props_.selectedDate;
    const bool localeChanged = props.locale != props_.locale;
    props_ = std::move(props);
    setMaximumDate(date_picker::maximumDate(props_.initialDate));
    if (localeChanged) {
        setLocale(props_.locale);
        setFirstDayOfWeek(date_picker::firstDayOfWeek(props_.locale));
    }
    if (selectionChanged) {
        // The owner's value: taken silently; the calendar moves to its month.
        picked_ = props_.selectedDate;
        showSelection();
    }
    updateCells();
}

void QuillaneDatePicker::showSelection() {
    if (!picked_) return;
    const QDate date = date_picker::toQDate(*picked_);
    setSelectedDate(date);
    setCurrentPage(date.year(), date.month());
}

void QuillaneDatePicker::pick(std::optional<zyn::LocalDate> date) {
    if (date && date_picker::toQDate(*date) > maximumDate()) return;
    picked_ = date;
    updateCells();
    const auto& context = kit::WindowContext::of(this);
    switch (date_picker::reportFor(date, props_.selectedDate)) {
    case date_picker::Report::nothing:
        break;
    case date_picker::Report::selected:
        props_.selectedDate = date;
        if (props_.onDateSelected) context.call([&] { props_.onDateSelected(*date); });
        break;
    case date_picker::Report::cleared:
        props_.selectedDate.reset();
        if (props_.onDateCleared) context.call([&] { props_.onDateCleared(); });
        break;
    }
}

bool QuillaneDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && key->modifiers() == Qt::NoModifier) {
            if (picked_) pick(std::nullopt);
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

void QuillaneDatePicker::applyTheme() {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    const QFont font = theme.textTheme().controlsSingle.toFont();
    setFont(font);
    QTextCharFormat weekday;
    weekday.setFont(font);
    weekday.setForeground(colours.textSecondary);
    weekday.setBackground(colours.background);
    setHeaderTextFormat(weekday);
    // Saturday and Sunday are weekend days, drawn like the others.
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) setWeekdayTextFormat(day, weekday);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colours.background);
    palette.setColor(QPalette::Window, colours.backgroundSecondary);
    palette.setColor(QPalette::Text, colours.textPrimary);
    palette.setColor(QPalette::WindowText, colours.textPrimary);
    palette.setColor(QPalette::ButtonText, colours.textPrimary);
    palette.setColor(QPalette::Button, colours.backgroundSecondary);
    palette.setColor(QPalette::Highlight, colours.backgroundSecondary);
    palette.setColor(QPalette::HighlightedText, colours.textPrimary);
    setPalette(palette);
    if (auto* bar = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        bar->setAutoFillBackground(true);
        bar->setFixedHeight(headerHeight);
        bar->setPalette(palette);
        for (auto* button : bar->findChildren<QToolButton*>()) {
            button->setFont(font);
            button->setAutoRaise(true);
        }
    }
    if (auto* view = findChild<QTableView*>()) view->setPalette(palette);
    updateCells();
}

void QuillaneDatePicker::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, colours.background);
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    const bool selected = picked_ && date_picker::toQDate(*picked_) == date;
    const bool selectable = date >= minimumDate() && date <= maximumDate();
    const QDate today = date_picker::toQDate(zyn::LocalDate::today());
    QColor text = colours.textPrimary;
    if (selected) {
        const double diameter = std::min(rect.width(), rect.height()) - 4;
        painter->setPen(Qt::NoPen);
        painter->setBrush(zyn::accentRed());
        painter->drawEllipse(QRectF(rect).center(), diameter / 2, diameter / 2);
        text = zyn::onAccentRed();
    } else if (date == today) {
        // Today is marked by a ring of its own colour.
        const double diameter = std::min(rect.width(), rect.height()) - 4;
        painter->setPen(QPen(colours.textPrimary, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(QRectF(rect).center(), diameter / 2 - 0.5, diameter / 2 - 0.5);
    } else if (const auto* view = findChild<QTableView*>(); date == selectedDate() && view && view->hasFocus()) {
        // The keyboard cursor.
        painter->fillRect(rect.adjusted(2, 2, -2, -2), colours.fillSubtle);
    }
    if (!inMonth || !selectable) painter->setOpacity(otherMonthOpacity);
    QFont font = theme.textTheme().controlsSingle.toFont();
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

}  // namespace quillane
