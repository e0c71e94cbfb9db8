/*
 * Turns Qt's calendar into a picker whose selection can be empty. Clicks, Enter and the deletion
 * keys end in pick(), which stores the choice in picked_, repaints, and calls the owner back only
 * when the choice differs from props_.selectedDate. The owner's values come in through setProps(),
 * which calls neither callback. paintCell() draws the days from picked_ and the theme,
 * applyTheme() restyles Qt's inner widgets, found by type or object name, and layoutRows() sizes
 * the rows when the table's viewport resizes.
 */
#include "ui/quillane/design_system/components/pickers/quillane_date_picker.h"

#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/pickers/date_picker_rules.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QTableView>
#include <QTextCharFormat>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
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
    // The range is set before the date because Qt moves a selected date outside it to the nearest
    // bound.
    setMaximumDate(date_picker::maximumDate(props_.initialDate));
    setLocale(props_.locale);
    picked_ = props_.selectedDate;
    // With nothing picked, the cursor starts on the initial date; picked_ stays empty, so no day
    // is circled.
    setSelectedDate(date_picker::toQDate(picked_.value_or(props_.initialDate)));
    if (auto* view = findChild<QTableView*>()) {
        // The filter on the view sees its key presses; the one on the viewport, below, sees the
        // resizes that layoutRows() needs.
        view->installEventFilter(this);
        // The weekday row is 30 high; the weeks share the rest (Qt would make all rows equal).
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setMinimumSectionSize(0);
        // The seven days share the width, however narrow (the style's least section is wider
        // than a popover's seventh).
        view->horizontalHeader()->setMinimumSectionSize(0);
        view->viewport()->installEventFilter(this);
    }
    // A double click can bring the same day by both signals; the second then equals
    // props_.selectedDate and reports nothing, unless the owner has changed it in between.
    connect(this, &QCalendarWidget::clicked, this, [this](QDate date) { pick(date_picker::fromQDate(date)); });
    connect(this, &QCalendarWidget::activated, this, [this](QDate date) { pick(date_picker::fromQDate(date)); });
    zyn::QuillaneTheme::depend(this, [this] { applyTheme(); });
    applyTheme();
}

void QuillaneDatePicker::setProps(Props props) {
    // Compared before props_ is overwritten. pick() has already written its choice to
    // props_.selectedDate, so an owner echoing that date back counts as no change and the month
    // shown stays put.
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
    // Qt knows nothing of picked_, and emptying it leaves Qt's own selected date as it was, so the
    // cells are redrawn here.
    updateCells();
}

// An empty selection leaves both the cursor and the month shown where they are.
void QuillaneDatePicker::showSelection() {
    if (!picked_) return;
    const QDate date = date_picker::toQDate(*picked_);
    setSelectedDate(date);
    setCurrentPage(date.year(), date.month());
}

// A day past the maximum is dropped before any state changes; an empty value skips that test and
// clears the selection.
void QuillaneDatePicker::pick(std::optional<zyn::LocalDate> date) {
    if (date && date_picker::toQDate(*date) > maximumDate()) return;
    picked_ = date;
    updateCells();
    const auto& context = kit::WindowContext::of(this);
    switch (date_picker::reportFor(date, props_.selectedDate)) {
    case date_picker::Report::nothing:
        break;
    case date_picker::Report::selected:
        // Stored before the callback runs, so props() already holds the new value by then. With 3
        // May selected, a pick of 4 May reports once and a second pick of 4 May reports nothing.
        props_.selectedDate = date;
        if (props_.onDateSelected) context.call([&] { props_.onDateSelected(*date); });
        break;
    case date_picker::Report::cleared:
        props_.selectedDate.reset();
        if (props_.onDateCleared) context.call([&] { props_.onDateCleared(); });
        break;
    }
}

void QuillaneDatePicker::layoutRows() {
    auto* view = findChild<QTableView*>();
    if (!view || !view->model()) return;
    const int rows = view->model()->rowCount();
    // Row 0 holds the weekdays, so at least one more row is needed for a week. rowHeights()
    // returns one height per row: 7 rows give the weekday row and 6 weeks.
    if (rows < 2) return;
    const auto heights = date_picker::rowHeights(view->viewport()->height(), rows - 1);
    for (int row = 0; row < rows; ++row) view->verticalHeader()->resizeSection(row, heights[std::size_t(row)]);
}

bool QuillaneDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // Fixed sections don't follow the viewport, so each change of its size sets the rows anew.
        // The event still goes on to the base class.
        if (auto* view = findChild<QTableView*>(); view && watched == view->viewport()) layoutRows();
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && key->modifiers() == Qt::NoModifier) {
            // With nothing picked the key is still swallowed, but no clearing is reported. With a
            // modifier such as Ctrl held, it goes on to the base class instead.
            if (picked_) pick(std::nullopt);
            return true;
        }
    }
    return QCalendarWidget::eventFilter(watched, event);
}

// Runs at construction and again on theme changes, so the inner widgets are looked up each time
// and skipped when not found.
void QuillaneDatePicker::applyTheme() {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    const QFont font = theme.textTheme().controlsSingle.toFont();
    setFont(font);
    QTextCharFormat weekday;
    weekday.setFont(font);
    weekday.setForeground(colours.textSecondary);
    // One surface under the header, the weekday row and the days: the popover's own.
    weekday.setBackground(colours.backgroundSecondary);
    setHeaderTextFormat(weekday);
    // Saturday and Sunday are weekend days, drawn like the others.
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) setWeekdayTextFormat(day, weekday);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, colours.backgroundSecondary);
    palette.setColor(QPalette::Window, colours.backgroundSecondary);
    palette.setColor(QPalette::Text, colours.textPrimary);
    palette.setColor(QPalette::WindowText, colours.textPrimary);
    palette.setColor(QPalette::ButtonText, colours.textPrimary);
    palette.setColor(QPalette::Button, colours.backgroundSecondary);
    // Highlight takes the surface colour, leaving the picked day to be marked by paintCell().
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
        // The month and year start the header; the arrows, in the theme's icons, end it.
        const auto arrow = [&](const char* name, const zyn::QuillaneIconData& icon) {
            auto* button = bar->findChild<QToolButton*>(QLatin1String(name));
            // The cast gives both returns the type QToolButton*; a bare nullptr would not match
            // the other return when the lambda's type is deduced.
            if (!button) return static_cast<QToolButton*>(nullptr);
            // The colour and the pixel ratio are fixed in the image, so it is drawn afresh on each
            // run.
            const QImage image = zyn::quillaneIconImage(icon.fileFor(16), QSize(16, 16), colours.textPrimary, devicePixelRatioF());
            button->setIcon(QIcon(QPixmap::fromImage(image)));
            button->setIconSize(QSize(16, 16));
            return button;
        };
        QToolButton* previous = arrow("qt_calendar_prevmonth", zyn::QuillaneIcons::chevron_left);
        QToolButton* next = arrow("qt_calendar_nextmonth", zyn::QuillaneIcons::chevron_right);
        auto* month = bar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        auto* year = bar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* yearEdit = bar->findChild<QWidget*>(QStringLiteral("qt_calendar_yearedit"));
        // The month and the year read as plain words in the theme's colours (the month opens its
        // menu on a click; no arrow under its name says so).
        const QString words = QStringLiteral("QToolButton { color: %1; background: transparent; border: none; padding: 2px 4px; }"
                                             "QToolButton:hover { background: %2; border-radius: 6px; }"
                                             "QToolButton::menu-indicator { image: none; width: 0px; }")
                                  .arg(colours.textPrimary.name(QColor::HexArgb), colours.fill.name(QColor::HexArgb));
        for (QToolButton* button : {month, year})
            if (button) button->setStyleSheet(words);
        // The order is settled once; later theme changes restyle the header without moving
        // anything. If one of the four buttons is missing, Qt's own order stays.
        if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout()); row && previous && next && month && year && !headerArranged_) {
            headerArranged_ = true;
            while (row->count() > 0) delete row->takeAt(0);
            row->setContentsMargins(8, 0, 4, 0);
            row->addWidget(month);
            row->addWidget(year);
            if (yearEdit) row->addWidget(yearEdit);
            row->addStretch();
            row->addWidget(previous);
            row->addWidget(next);
        }
    }
    if (auto* view = findChild<QTableView*>()) view->setPalette(palette);
    updateCells();
}

// Paints the whole cell without calling the base class. At most one mark is drawn, in the order
// picked day, today, keyboard cursor: when today is picked it gets the disc and no ring.
void QuillaneDatePicker::paintCell(QPainter* painter, const QRect& rect, QDate date) const {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(rect, colours.backgroundSecondary);
    const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
    // picked_ decides here, not selectedDate(), which is set even when nothing is picked.
    const bool selected = picked_ && date_picker::toQDate(*picked_) == date;
    const bool selectable = date >= minimumDate() && date <= maximumDate();
    // Read at each paint, so the ring follows the date whenever the cells are redrawn.
    const QDate today = date_picker::toQDate(zyn::LocalDate::today());
    QColor text = colours.textPrimary;
    if (selected) {
        // In a 40 × 32 cell the disc is 32 - 4 = 28 across, leaving 2 pixels above and below.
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
        // The 1-pixel pen straddles its path, so the radius is half a pixel less: 13.5 in a 40 ×
        // 32 cell, with the stroke running from 13 to 14, flush with where the disc would end.
        painter->drawEllipse(QRectF(rect).center(), diameter / 2 - 0.5, diameter / 2 - 0.5);
    } else if (const auto* view = findChild<QTableView*>(); date == selectedDate() && view && view->hasFocus()) {
        // The keyboard cursor.
        painter->fillRect(rect.adjusted(2, 2, -2, -2), colours.fillSubtle);
    }
    // Set after the marks, so only the number fades; a picked day of a neighbouring month keeps a
    // full-strength disc.
    if (!inMonth || !selectable) painter->setOpacity(otherMonthOpacity);
    QFont font = theme.textTheme().controlsSingle.toFont();
    painter->setFont(font);
    painter->setPen(text);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    // The painter is handed in by the caller; without this the opacity and antialiasing would
    // carry over to whatever it draws next.
    painter->restore();
}

}  // namespace quillane

#include "moc_quillane_date_picker.cpp"
