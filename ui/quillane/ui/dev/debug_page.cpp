/*
 * Shows a debug log or a list of pending jobs as rows painted by a single widget inside a scroll
 * area, under a toolbar and a tab bar. Rows are stored in the order given but shown with the last
 * on top, and their running heights are summed from the bottom, so appended rows leave the earlier
 * sums valid. Model, tab and theme changes all lead to showModel, which appends new log entries
 * where it can and otherwise replaces every row. A click is mapped back through the same sums, and
 * either toggles a payload with an animation or hands the entry to the model.
 */
#include "ui/quillane/ui/dev/debug_page.h"

#include "kit/json/json.h"
#include "kit/widgets/animation_driver.h"
#include "kit/widgets/curves.h"
#include "ui/zyn_design/src/theme/color_scheme.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar.h"
#include "ui/zyn_design/src/widgets/tab_bar/zyn_tab_bar_controller.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr int kMinRowHeight = 48;
constexpr int kPad = 8;
constexpr int kGap = 12;
constexpr int kFirstLine = 20;
constexpr int kRowInset = 24;

QColor severityColor(DebugLogEntrySeverity severity, bool dark) {
    switch (severity) {
    case DebugLogEntrySeverity::debug: return QColor::fromRgba(dark ? 0xFF8E8DA0 : 0xFF72718A);
    case DebugLogEntrySeverity::info: return QColor::fromRgba(dark ? 0xFF2281D9 : 0xFF2590F2);
    case DebugLogEntrySeverity::warning: return QColor::fromRgba(dark ? 0xFF8F89FA : 0xFF6B66DA);
    case DebugLogEntrySeverity::error: return zyn::accentRed();
    }
    // Reached only by a value outside the enumerators; the result is then an invalid colour.
    return {};
}

const zyn::QuillaneIconData& categoryIcon(DebugLogEntryCategory::Kind kind) {
    switch (kind) {
    case DebugLogEntryCategory::Kind::queue: return zyn::QuillaneIcons::arrow_import;
    case DebugLogEntryCategory::Kind::send: return zyn::QuillaneIcons::arrow_right;
    case DebugLogEntryCategory::Kind::response: return zyn::QuillaneIcons::arrow_left;
    case DebugLogEntryCategory::Kind::receive: return zyn::QuillaneIcons::arrow_right;
    case DebugLogEntryCategory::Kind::sync: return zyn::QuillaneIcons::arrow_counterclockwise;
    case DebugLogEntryCategory::Kind::auxiliary: return zyn::QuillaneIcons::info;
    }
    return zyn::QuillaneIcons::info;
}

// The payload's lines: "{", a line per key ("key: " and the value as indented JSON), "}".
struct PayloadLine {
    QString text;
    // Distance in pixels from the row's left edge, kept free on the right as well.
    int indent;
};
// Measuring and painting both use this, so the height reserved fits the lines drawn.
// {"a":1,"b":{"c":2}} gives six lines: the opening brace, "a:  1", three lines for b (only the
// first carries the key) and the closing brace.
std::vector<PayloadLine> payloadLines(const kit::Json& payload) {
    std::vector<PayloadLine> lines{{QStringLiteral("{"), 22}};
    if (payload.is_object()) {
        for (const auto& [key, value] : payload.items()) {
            const QStringList valueLines = QString::fromStdString(value.dump(2)).split(u'\n');
            for (int i = 0; i < valueLines.size(); ++i)
                lines.push_back({(i == 0 ? QString::fromStdString(key) + QStringLiteral(":  ") : QString()) + valueLines[i], 40});
        }
    } else {
        lines.push_back({QString::fromStdString(payload.dump(2)), 40});
    }
    lines.push_back({QStringLiteral("}"), 22});
    return lines;
}

}  // namespace

DebugRows::DebugRows(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("debugRows"));
    // The paint event leaves much of the area untouched, so Qt must not take it as covering every
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

DebugRows::~DebugRows() = default;

// Finds the row's open or close animation by its key. Null means the row is at rest, and its state
// then comes from the expanded keys alone.
const DebugRows::Toggle* DebugRows::toggleOf(std::size_t stored) const {
    const auto found = toggles_.find(rows_[stored].key);
    return found == toggles_.end() ? nullptr : &found->second;
}

// The index counts from the top, the reverse of the stored order: with 5 rows, index 0 is stored
// row 4. Empty for an index out of range and for a row that is not animating.
std::optional<double> DebugRows::payloadShown(int index) const {
    if (index < 0 || index >= rowCount()) return std::nullopt;
    const Toggle* t = toggleOf(rows_.size() - 1 - std::size_t(index));
    return t ? std::optional<double>(t->payload->value()) : std::nullopt;
}

std::optional<double> DebugRows::chevronTurn(int index) const {
    if (index < 0 || index >= rowCount()) return std::nullopt;
    const Toggle* t = toggleOf(rows_.size() - 1 - std::size_t(index));
    return t ? std::optional<double>(t->chevron->value()) : std::nullopt;
}

// During a toggle this is the height of the moment, so a row measured midway agrees with the sums
// already in use. At rest a closed row gives 0 and an open one the gap plus its lines: 6 lines of
// height 16 make 12 + 96 = 108.
int DebugRows::payloadHeight(std::size_t stored) const {
    if (const Toggle* t = toggleOf(stored)) return t->shownHeight;
    const Row& row = rows_[stored];
    if (!row.payload || !isStoredExpanded(stored)) return 0;
    const kit::TextStyle text = zyn::QuillaneTheme::of(this).textTheme().controlsSingle;
    return kGap + int(payloadLines(*row.payload).size() * text.lineHeight());
}

// Needs a row with a payload, which the caller checks. The expanded state flips at once, while the
// height follows the animation.
void DebugRows::toggle(std::size_t stored) {
    const Row& row = rows_[stored];
    const auto found = std::find(expandedKeys_.begin(), expandedKeys_.end(), row.key);
    const bool opening = found == expandedKeys_.end();
    if (opening) expandedKeys_.push_back(row.key);
    else expandedKeys_.erase(found);
    const kit::TextStyle text = zyn::QuillaneTheme::of(this).textTheme().controlsSingle;
    // The listeners keep a copy of the key, because the reference into the rows does not survive
    // their being replaced or reallocated.
    const QString key = row.key;
    // An entry left from a toggle still running is kept, along with its drivers and their present
    // values.
    auto [entry, made] = toggles_.try_emplace(key);
    Toggle& t = entry->second;
    if (made) {
        // A new driver starts at the state being left: 0 when opening, 1 when closing.
        t.payload = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{300, -1, 0, 1, opening ? 0.0 : 1.0});
        t.chevron = std::make_unique<kit::AnimationDriver>(this, kit::AnimationDriver::Options{60, -1, 0, 1, opening ? 0.0 : 1.0});
        // Must equal the height the sums already hold for this row, since the first animation step
        // adds only the difference from it.
        t.shownHeight = opening ? 0 : kGap + int(payloadLines(*row.payload).size() * text.lineHeight());
        QPointer<DebugRows> self(this);
        t.payload->addListener([self, key] {
            if (self) self->followToggle(key);
        });
        t.chevron->addListener([self] {
            if (self) self->update();
        });
    }
    t.stored = stored;
    t.fullHeight = kGap + int(payloadLines(*row.payload).size() * text.lineHeight());
    // From where each is now: a second click midway turns back.
    t.payload->animateTo(opening ? 1 : 0, 300);
    t.chevron->animateTo(opening ? 1 : 0, 60, kit::Curve::cubic(0.24, 0.22, 0.13, 1.0));
}

// Runs on each step of the payload animation and shifts the sums instead of measuring again. With
// a full height of 108, going from 0.25 to 0.5 changes the shown height from 27 to 54, a delta of
// 27.
void DebugRows::followToggle(const QString& key) {
    const auto found = toggles_.find(key);
    if (found == toggles_.end()) return;
    Toggle& t = found->second;
    // Rounded from the full height each time, not added up step by step, so rounding errors do not
    // pile up and the deltas sum exactly to the total change.
    const int shown = int(std::lround(t.fullHeight * t.payload->value()));
    const int delta = shown - t.shownHeight;
    t.shownHeight = shown;
    // The rows above it move by the change; none is measured again.
    for (std::size_t i = t.stored; i < ends_.size(); ++i) ends_[i] += delta;
    if (!t.payload->isAnimating() && !t.chevron->isAnimating()) {
        // At rest: the row is measured as any other again, once this callback has returned.
        QPointer<DebugRows> self(this);
        // Erasing the entry destroys the driver whose listener is running now, hence the queued
        // call.
        QMetaObject::invokeMethod(
            this,
            [self, key] {
                if (!self) return;
                const auto done = self->toggles_.find(key);
                // A click or new rows may have come between queueing and now. A restarted
                // animation keeps its entry, and a missing one needs nothing.
                if (done == self->toggles_.end() || done->second.payload->isAnimating() || done->second.chevron->isAnimating()) return;
                self->toggles_.erase(done);
            },
            Qt::QueuedConnection);
    }
    setFixedHeight(std::max(total(), 1));
    update();
}

// Running toggles are dropped first, as they point at stored positions of the old rows; such a row
// then shows in its final state. The expanded keys stay, so a row that returns with the same key
// is still open.
void DebugRows::setRows(std::vector<Row> rows, std::optional<QString> highlighted, std::function<void(const DebugLogEntry&)> onTap) {
    toggles_.clear();
    rows_ = std::move(rows);
    highlighted_ = std::move(highlighted);
    onTap_ = std::move(onTap);
    remeasureFrom(0);
}

// New rows go to the end and appear on top. The stored positions and sums of the others do not
// change, so running toggles stay valid and only the new rows are measured.
void DebugRows::addRows(std::vector<Row> rows) {
    if (rows.empty()) return;
    const std::size_t first = rows_.size();
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    remeasureFrom(first);
}

bool DebugRows::isStoredExpanded(std::size_t stored) const {
    return std::find(expandedKeys_.begin(), expandedKeys_.end(), rows_[stored].key) != expandedKeys_.end();
}

// The index must be from 0 to rowCount() - 1; it is not checked here, and a larger one would wrap
// around in the unsigned subtraction.
const DebugRows::Row& DebugRows::row(int index) const { return rows_[rows_.size() - 1 - std::size_t(index)]; }

bool DebugRows::isExpanded(int index) const {
    return index >= 0 && index < rowCount() && isStoredExpanded(rows_.size() - 1 - std::size_t(index));
}

// Measures one row and counts the measurement. With a line height of 16 a closed row is 8 + 20 +
// 12 + 16 + 8 = 64, so 65 with its divider.
int DebugRows::heightOf(std::size_t stored) {
    ++measured_;
    const kit::TextStyle text = zyn::QuillaneTheme::of(this).textTheme().controlsSingle;
    const int height = kPad + kFirstLine + kGap + int(text.lineHeight()) + kPad + payloadHeight(stored);
    return std::max(height, kMinRowHeight) + 1;  // and the divider
}

// Keeps the sums below the given row and continues from the last of them: {65, 130} followed by a
// new row of 65 becomes {65, 130, 195}. Call it after the rows have changed, with the lowest
// stored position affected.
void DebugRows::remeasureFrom(std::size_t stored) {
    // The minimum keeps resize from growing the list, which would fill in zeros as if they were
    // measured.
    ends_.resize(std::min(stored, ends_.size()));
    int y = ends_.empty() ? 0 : ends_.back();
    for (std::size_t i = ends_.size(); i < rows_.size(); ++i) {
        y += heightOf(i);
        ends_.push_back(y);
    }
    // An empty list still gets a height of 1.
    setFixedHeight(std::max(y, 1));
    updateGeometry();
    update();
}

// Turns y from the top into a distance from the bottom and searches the rising sums. With {65,
// 130, 195}, y = 64 becomes 131 and finds row 2, the top one; y = 65 becomes 130 and finds row 1.
// The range check keeps the distance between 1 and the total, so the search always hits a row.
std::optional<std::size_t> DebugRows::rowAt(int y) const {
    if (y < 0 || y >= total()) return std::nullopt;
    // Row i reaches from (ends_[i - 1], ends_[i]] above the bottom.
    const auto found = std::lower_bound(ends_.begin(), ends_.end(), total() - y);
    return std::size_t(found - ends_.begin());
}

QSize DebugRows::sizeHint() const { return {400, std::max(total(), 1)}; }

void DebugRows::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const auto& c = theme.colorScheme();
    const bool dark = theme.brightness() == zyn::Brightness::dark;
    const kit::TextStyle text = theme.textTheme().controlsSingle;
    const QRect visible = event->rect();
    painted_ = 0;
    // The loop below starts one above this row because it lowers the position before using it,
    // which also lets it end after row 0 without wrapping. If the region starts below the last
    // row, nothing is painted.
    const std::optional<std::size_t> first = rowAt(std::max(visible.top(), 0));
    // Down from the row reaching into the region's top: stored indices fall.
    for (std::size_t stored = first ? *first + 1 : 0; stored-- > 0;) {
        if (topOf(stored) > visible.bottom()) break;
        ++painted_;
        const Row& row = rows_[stored];
        const int top = topOf(stored);
        // The difference between neighbouring sums, less the pixel for the divider.
        const int height = ends_[stored] - (stored == 0 ? 0 : ends_[stored - 1]) - 1;
        const QRect box(0, top, width(), height);
        // The middle test matters: without it, a missing group would equal a missing highlight and
        // every row without a group would be filled.
        if (row.entry && row.entry->groupId && row.entry->groupId == highlighted_) painter.fillRect(box, c.fillSubtle);
        double x = kRowInset;
        // Job rows have neither value, so their time starts at the inset, with no icon before it.
        if (row.category && row.severity) {
            zyn::paintQuillaneIcon(painter, QRectF(x, top + kPad + 2, 16, 16), {categoryIcon(*row.category), 16.0, severityColor(*row.severity, dark)},
                                   theme.iconTheme());
            x += 16 + kGap;
        }
        painter.setFont(text.toFont());
        painter.setPen(c.textSecondary);
        painter.drawText(QRectF(x, top + kPad, width() - x - kRowInset - 24, kFirstLine), Qt::AlignVCenter | Qt::AlignLeft, row.time);
        // While set, its values replace the resting state for the chevron, the fading and the
        // clipping below.
        const Toggle* toggling = toggleOf(stored);
        if (row.payload) {
            // Pointing up when open; closed, half a turn and 5 % of its height lower.
            const double turn = toggling ? toggling->chevron->value() : isStoredExpanded(stored) ? 1.0 : 0.0;
            const QRectF box(width() - kRowInset - 20, top + kPad, 20, 20);
            painter.save();
            // Moves the origin to the chevron's centre so that it turns in place. Closed, the 20
            // high box sits 0.05 × 20 = 1 pixel lower and is turned by 180 degrees; open, both are
            // 0.
            painter.translate(box.center() + QPointF(0, 0.05 * box.height() * (1 - turn)));
            painter.rotate(180 * (1 - turn));
            zyn::paintQuillaneIcon(painter, box.translated(-box.center()), zyn::expandChevronIcon(false, c.textSecondary), theme.iconTheme());
            painter.restore();
        }
        painter.setPen(c.textPrimary);
        const double titleTop = top + kPad + kFirstLine + kGap;
        painter.drawText(QRectF(kRowInset, titleTop, width() - 2 * kRowInset, text.lineHeight()), Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(text.toFont()).elidedText(row.title, Qt::ElideRight, width() - 2 * kRowInset));
        // A closing row has already lost its expanded key, so the running toggle is what keeps its
        // payload drawn until the end.
        if (row.payload && (isStoredExpanded(stored) || toggling)) {
            // While it opens or closes it fades, cut to the row's height of the moment.
            painter.save();
            // All lines are laid out whatever the height of the moment; without the clip they
            // would run over the row below.
            painter.setClipRect(box);
            if (toggling) painter.setOpacity(toggling->payload->value());
            double y = titleTop + text.lineHeight() + kGap;
            painter.setPen(c.textSecondary);
            for (const PayloadLine& line : payloadLines(*row.payload)) {
                painter.drawText(QRectF(line.indent, y, width() - 2 * line.indent, text.lineHeight()), Qt::AlignVCenter | Qt::AlignLeft, line.text);
                y += text.lineHeight();
            }
            painter.restore();
        }
        // Fills the extra pixel that heightOf adds to each row.
        painter.fillRect(QRect(kRowInset, top + height, width() - 2 * kRowInset, 1), c.fill);
    }
}

void DebugRows::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<std::size_t> stored = rowAt(int(event->position().y()));
    if (!stored) return;
    const Row& row = rows_[*stored];
    // The area that toggles is 48 wide at the right edge and 32 high (8 + 20 + 4), larger than the
    // chevron itself, so it is easier to hit.
    const int top = topOf(*stored);
    // The chevron's area opens or closes the payload.
    if (row.payload && QRect(width() - kRowInset - 24, top, 24 + kRowInset, kPad + kFirstLine + 4).contains(event->position().toPoint())) {
        toggle(*stored);
        return;
    }
    // Job rows carry no entry, so a click outside their chevron does nothing.
    if (row.entry && onTap_) onTap_(*row.entry);
}

DebugPage::DebugPage(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), tabs_(std::make_unique<zyn::ZynTabBarController>(0)) {
    setObjectName(QStringLiteral("debugPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new zyn::PageCardToolbar(QString());
    // The button callbacks hold the model weakly: they do not keep it alive, and do nothing once
    // it is gone.
    std::weak_ptr<DebugViewModel> weak = services_.model;
    zyn::ZynButton::Props open;
    open.label = QStringLiteral("Open logs directory");
    open.icon = zyn::QuillaneIcons::archive;
    open.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    auto openFolder = services_.openFolder;
    // The directory is looked up when the button is pressed, not when it is built, so a later
    // change of it is followed.
    open.onPressed = [weak, openFolder] {
        auto m = weak.lock();
        if (m && m->logDirectory() && openFolder) openFolder(*m->logDirectory());
    };
    auto* openButton = new zyn::ZynButton(std::move(open));
    openButton->setObjectName(QStringLiteral("debugOpenLogsDirectory"));
    openFolder_ = openButton;
    zyn::ZynButton::Props copy;
    copy.label = QStringLiteral("Copy");
    copy.icon = zyn::QuillaneIcons::copy;
    copy.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text);
    auto copyText = services_.copy;
    copy.onPressed = [weak, copyText] {
        if (auto m = weak.lock(); m && copyText) copyText(m->copyText());
    };
    auto* copyButton = new zyn::ZynButton(std::move(copy));
    copyButton->setObjectName(QStringLiteral("debugCopy"));
    toolbar->setTrailingActions({openButton, copyButton});
    column->addWidget(toolbar);
    zyn::ZynTabBar::Props bar;
    bar.tabs = {zyn::TabLabel{QStringLiteral("Log"), std::nullopt, false}, zyn::TabLabel{QStringLiteral("Pending Jobs"), std::nullopt, false}};
    bar.controller = tabs_.get();
    auto* tabBar = new zyn::ZynTabBar(std::move(bar), this);
    tabBar->setObjectName(QStringLiteral("debugTabBar"));
    auto* barRow = new QVBoxLayout;
    barRow->setContentsMargins(kRowInset, 0, kRowInset, 0);
    barRow->addWidget(tabBar);
    column->addLayout(barRow);
    column->addSpacing(24);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows follow the viewport's width, while their height stays the one they fix for
    // themselves.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    rows_ = new DebugRows;
    // The scroll area takes ownership of the rows here, which is why they are made without a
    // parent.
    scroll->setWidget(rows_);
    rows_->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    // The model must get the new tab before showModel runs, since that reads the tab from the
    // model. The log is never appended to here, as the rows shown belong to the other tab.
    tabsListener_ = tabs_->addListener([this, tabBar] {
        tabBar->rebuild();
        if (services_.model) services_.model->setTab(tabs_->selectedIndex() == 1 ? DebugTab::pendingJobs : DebugTab::log);
        showModel(false);
    });
    // A new theme can change the line height, so all rows are set and measured again.
    zyn::QuillaneTheme::depend(this, [this] { showModel(false); });
    if (services_.model) listener_ = services_.model->addListener([this] { showModel(true); });
    showModel(false);
}

// The listeners capture this page, and the model is shared and may live on, so they have to be
// removed here.
DebugPage::~DebugPage() {
    tabsListener_ = {};
    if (services_.model && listener_) services_.model->removeListener(listener_);
}

namespace {

// The number is the entry's position in the log, counted from 1, and serves as its key. Appending
// and rebuilding number alike, so an open entry stays open through either.
DebugRows::Row logRow(const DebugLogEntry& e, std::size_t number) {
    return {QString::number(number), e.timestamp.toString(), e.title, e.payload, e, e.severity, e.category.kind};
}

}  // namespace

// Appending is allowed only if the log tab was and is shown, the highlight is the same and the log
// has not shrunk. With 3 entries shown and 5 in the log it adds rows 4 and 5, and with no new ones
// it adds nothing. A changed highlight needs the full path, because addRows leaves the old one in
// place.
void DebugPage::showModel(bool appendOnly) {
    if (!services_.model) return;
    const DebugViewModel& m = *services_.model;
    openFolder_->setVisible(m.logDirectory().has_value());
    const std::vector<DebugLogEntry>& log = m.log();
    if (appendOnly && shownTab_ == DebugTab::log && m.tab() == DebugTab::log && shownHighlight_ == m.highlightedGroup() &&
        log.size() >= shownEntries_) {
        std::vector<DebugRows::Row> rows;
        for (std::size_t i = shownEntries_; i < log.size(); ++i) rows.push_back(logRow(log[i], i + 1));
        shownEntries_ = log.size();
        rows_->addRows(std::move(rows));
        return;
    }
    std::vector<DebugRows::Row> rows;
    if (m.tab() == DebugTab::log) {
        for (std::size_t i = 0; i < log.size(); ++i) rows.push_back(logRow(log[i], i + 1));
    } else {
        // The rows put the last given on top; the jobs read in their own order from the top.
        const std::vector<PendingJob>& jobs = m.pendingJobs();
        // Walks the jobs backwards: A, B is stored as B, A, which puts A on top.
        for (auto job = jobs.rbegin(); job != jobs.rend(); ++job)
            rows.push_back({job->id, converters::dateTimeToSql(job->persistedAt), job->name, std::optional<kit::Json>(std::in_place, job->arguments), std::nullopt, std::nullopt, std::nullopt});
    }
    // These three describe what the rows now hold and are compared at the next append, so they
    // must change together with the rows.
    shownTab_ = m.tab();
    shownHighlight_ = m.highlightedGroup();
    shownEntries_ = m.tab() == DebugTab::log ? log.size() : 0;
    std::weak_ptr<DebugViewModel> weak = services_.model;
    rows_->setRows(std::move(rows), m.highlightedGroup(), [weak](const DebugLogEntry& entry) {
        if (auto model = weak.lock()) model->tapEntry(entry);
    });
}

}  // namespace quillane

#include "moc_debug_page.cpp"
