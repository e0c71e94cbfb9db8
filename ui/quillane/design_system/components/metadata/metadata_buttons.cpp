/*
 * Builds the small metadata controls of a row: parent titles, labels, a message count and subtask
 * progress. The clickable ones wrap a ZynButton and mostly share metadataButtonProps(), while the
 * count and the progress paint themselves. In the two parents buttons a content widget inside the
 * button draws the text, and resizeEvent() must cap its width before it reads the button's size
 * hint. ListParentsButton also watches its button's pointer events to keep nearest_, which decides
 * both the highlighted title and the index a press reports.
 */
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"

#include "kit/widgets/color_math.h"
#include "kit/widgets/window_context.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace quillane {

namespace {

constexpr double buttonHeight = 22;
constexpr double iconSize = 12;
constexpr double gap = 4;
constexpr double sidePadding = 6;
const QString separator = QStringLiteral(" / ");

kit::TextStyle metadataMono() { return zyn::FontPalette::styles().metadataSingleMono; }

// Keeps the colour the button resolved for its current state and replaces the rest of the text
// style with metadataMono().
zyn::ZynButtonStylePtr plainTextWithMono() {
    return zyn::ZynButtonStyle::withOverrides(
        zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::text),
        {.textStyleOverride = [](const kit::InteractionState&, kit::TextStyle resolved) {
             return metadataMono().withColor(resolved.color.value_or(Qt::black));
         }});
}

zyn::ZynButton::Props metadataButtonProps(std::function<void()> onPressed, std::optional<QString> tooltip) {
    zyn::ZynButton::Props props;
    props.onPressed = std::move(onPressed);
    props.padding = QMarginsF(sidePadding, 0, sidePadding, 0);
    props.minSize = QSizeF(10, 10);
    // The height is the real constraint here; the width is given as infinity.
    props.fixedSize = QSizeF(std::numeric_limits<double>::infinity(), buttonHeight);
    props.animationScale = 0.98;
    props.spaceInBetween = gap;
    props.contentPadding = QMarginsF();
    props.tooltip = std::move(tooltip);
    props.style = plainTextWithMono();
    return props;
}

// The parents' `list` icon at the start of a 22-high row.
void paintListIcon(QPainter& painter, const QWidget* host, const QColor& colour) {
    zyn::paintQuillaneIcon(painter, QRectF(0, (host->height() - iconSize) / 2, iconSize, iconSize),
                           {.icon = zyn::QuillaneIcons::list, .size = iconSize, .color = colour}, zyn::iconDefaultsAt(host));
}

// Mouse events pass through to whatever lies beneath. TaskParentsButton sets the same attribute on
// itself, otherwise the wrapper would still catch them.
void makeInert(zyn::ZynButton* button) {
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(QString());
    button->setProperty("accessibilityHidden", true);
}

// The `list` icon and a one-line label cut with an ellipsis, in the button's foreground.
class ParentsContent final : public QWidget {
public:
    ParentsContent(QString text, zyn::ZynButton* button) : QWidget(button), text_(std::move(text)), button_(button) {
        // Lets the button underneath receive the hover and the clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        // A label 100 wide asks for 12 + 4 + 100 = 116, unless the maximum width set by
        // TaskParentsButton::resizeEvent() is smaller.
        const QFontMetricsF metrics(metadataMono().toFont());
        // At most the room the button was given: the label is cut with an ellipsis.
        return QSize(std::min(maximumWidth(), int(std::ceil(iconSize + gap + metrics.horizontalAdvance(text_)))),
                     int(buttonHeight));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        paintListIcon(painter, this, colours.textSecondary);
        const QFont font = metadataMono().toFont();
        painter.setFont(font);
        // Read from the button at each paint, so the label follows the button's state colours.
        painter.setPen(button_->shownForeground());
        const QRectF textBox(iconSize + gap, 0, width() - iconSize - gap, height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetricsF(font).elidedText(text_, Qt::ElideRight, textBox.width()));
    }

private:
    QString text_;
    zyn::ZynButton* button_;
};

}  // namespace

// Each box is a left edge and a width, and an empty entry is skipped without shifting the indices.
// With boxes at 16 (40 wide) and 74 (30 wide), a pointer at 60 is 4 from the first and 14 from the
// second, so the result is 0. Without a single box the result is empty.
std::optional<int> nearestTitleIndex(const std::vector<std::optional<std::pair<double, double>>>& boxes, double pointerX) {
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i]) continue;
        const double x = pointerX - boxes[i]->first;
        const double width = boxes[i]->second;
        // Zero anywhere inside the title, otherwise the distance to its closer edge.
        const double distance = x < 0 ? -x : x > width ? x - width : 0;
        // The strict comparison keeps the earlier title on a tie: in the example above, 65 is 9
        // from both and gives 0.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = int(i);
        }
    }
    return best;
}

// ---- TaskParentsButton

TaskParentsButton::TaskParentsButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    button_ = new zyn::ZynButton(metadataButtonProps(props_.onPressed, props_.tooltip), this);
    // Without titles the button gets no content, sizeHint() is 0 × 0 and resizeEvent() hides the
    // button.
    if (!props_.parentTitles.isEmpty()) button_->setChild(new ParentsContent(labelText(), button_));
    if (!props_.isInteractive) {
        makeInert(button_);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
}

QSize TaskParentsButton::sizeHint() const {
    return props_.parentTitles.isEmpty() ? QSize(0, 0) : button_->sizeHint();
}

void TaskParentsButton::resizeEvent(QResizeEvent*) {
    // Must come before the button's hint is read, since the content's own hint is bounded by this
    // maximum. A width of 100 leaves 88 between the paddings.
    if (auto* content = button_->findChild<ParentsContent*>()) content->setMaximumWidth(std::max(0, width() - int(2 * sidePadding)));
    button_->setGeometry(QRect(0, 0, std::min(width(), button_->sizeHint().width()), height()));
    button_->setVisible(!props_.parentTitles.isEmpty());
}

// ---- ListParentsButton

// The icon and the titles row; keeps the box of every title.
class ListParentsButton::Titles final : public QWidget {
public:
    Titles(ListParentsButton* owner, zyn::ZynButton* button) : QWidget(button), owner_(owner) {
        // The button has to see the pointer itself, as ListParentsButton::eventFilter() listens
        // there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(style().toFont());
        double width = iconSize + gap;
        const auto& titles = owner_->props_.parentTitles;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            // A separator is counted before every title but the first, as in layoutTitles().
            width += metrics.horizontalAdvance(titles[i]) + (i > 0 ? metrics.horizontalAdvance(separator) : 0);
        }
        return QSize(std::min(maximumWidth(), int(std::ceil(width))), int(buttonHeight));
    }
    // Natural widths, shrunk to an equal share of the room left after the separators when
    // they do not fit (a title never grows).
    void layoutTitles() {
        boxes.clear();
        const auto& titles = owner_->props_.parentTitles;
        const QFontMetricsF metrics(style().toFont());
        const double separatorWidth = metrics.horizontalAdvance(separator);
        // May be negative in a narrow widget; the share below is then 0.
        double room = width() - iconSize - gap - separatorWidth * std::max<qsizetype>(0, titles.size() - 1);
        double natural = 0;
        for (const auto& t : titles) natural += metrics.horizontalAdvance(t);
        const double share = titles.isEmpty() ? 0 : std::max(0.0, room) / titles.size();
        double x = iconSize + gap;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            if (i > 0) x += separatorWidth;
            // With 180 of room and titles of 150 and 60, the sum of 210 does not fit and the share
            // is 90. The titles get 90 and 60, and the 30 left over is not handed to the first
            // one.
            const double w = natural <= room ? metrics.horizontalAdvance(titles[i])
                                             : std::min(metrics.horizontalAdvance(titles[i]), share);
            boxes.push_back(QRectF(x, 0, w, height()));
            x += w;
        }
    }
    std::vector<QRectF> boxes;

protected:
    void resizeEvent(QResizeEvent*) override { layoutTitles(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        paintListIcon(painter, this, colours.textSecondary);
        const QFont font = style().toFont();
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        const auto& titles = owner_->props_.parentTitles;
        // Uses the box index for the titles as well, so both lists must match. That is why
        // setProps() lays out again right after it changes the titles.
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (i > 0) {
                painter.setPen(colours.textSecondary);
                // The gap between two neighbouring boxes is exactly the separator's width.
                painter.drawText(QRectF(boxes[i - 1].right(), 0, boxes[i].left() - boxes[i - 1].right(), height()),
                                 Qt::AlignCenter, separator);
            }
            painter.setPen(owner_->nearest_ == int(i) ? colours.textPrimary : colours.textSecondary);
            painter.drawText(boxes[i], Qt::AlignVCenter | Qt::AlignLeft,
                             metrics.elidedText(titles[qsizetype(i)], Qt::ElideRight, boxes[i].width()));
        }
    }

private:
    static kit::TextStyle style() { return zyn::FontPalette::styles().controlsSingleMono; }
    ListParentsButton* owner_;
};

ListParentsButton::ListParentsButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    button_ = new zyn::ZynButton(metadataButtonProps(
                                     [this] {
                                         // A press counts only while the pointer has picked a
                                         // title.
                                         if (!nearest_) return;
                                         // Copied first, because setNearest() clears nearest_
                                         // before the callback runs.
                                         const int index = *nearest_;
                                         setNearest(std::nullopt);
                                         if (props_.onParentPressed) props_.onParentPressed(index);
                                     },
                                     props_.tooltip),
                                 this);
    titles_ = new Titles(this, button_);
    button_->setChild(titles_);
    button_->installEventFilter(this);
    // Without tracking, move events would arrive only while a mouse button is held.
    button_->setMouseTracking(true);
}

// The press handler reads props_ when it runs, so a new onParentPressed takes effect without
// rebuilding the button.
void ListParentsButton::setProps(Props props) {
    props_ = std::move(props);
    // An index past the end of the new list would point at no title.
    if (nearest_ && *nearest_ >= props_.parentTitles.size()) nearest_.reset();
    titles_->updateGeometry();
    button_->updateGeometry();
    updateGeometry();
    // Called directly because new titles need not change the widget's size, and then no resize
    // event would come.
    titles_->layoutTitles();
    update();
}

// Gives one entry per title, in this widget's coordinates. The entries stay empty while neither
// the row nor this widget is visible, and nearestTitleIndex() skips those.
std::vector<std::optional<QRectF>> ListParentsButton::titleBoxes() const {
    std::vector<std::optional<QRectF>> boxes(std::size_t(props_.parentTitles.size()));
    if (!titles_->isVisible() && !isVisible()) return boxes;
    for (std::size_t i = 0; i < titles_->boxes.size() && i < boxes.size(); ++i) {
        boxes[i] = titles_->boxes[i].translated(titles_->mapTo(this, QPoint(0, 0)));
    }
    return boxes;
}

QSize ListParentsButton::sizeHint() const { return button_->sizeHint(); }

void ListParentsButton::resizeEvent(QResizeEvent*) {
    // Set before the button's hint is read, for the same reason as in
    // TaskParentsButton::resizeEvent().
    titles_->setMaximumWidth(std::max(0, width() - int(2 * sidePadding)));
    button_->setGeometry(QRect(0, 0, std::min(width(), button_->sizeHint().width()), height()));
}

void ListParentsButton::setNearest(std::optional<int> index) {
    // Moves within the same title end here and cause no repaint.
    if (index == nearest_) return;
    nearest_ = index;
    titles_->update();
}

// Observes the button's events without consuming them: the base class result is returned, so the
// button still handles hover and presses itself.
bool ListParentsButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::HoverMove: {
            const QPointF position = event->type() == QEvent::Enter ? static_cast<QEnterEvent*>(event)->position()
                                     : event->type() == QEvent::MouseMove ? static_cast<QMouseEvent*>(event)->position()
                                                                          : static_cast<QHoverEvent*>(event)->position();
            std::vector<std::optional<std::pair<double, double>>> boxes;
            for (const auto& box : titleBoxes()) {
                if (box) boxes.push_back(std::pair(box->left(), box->width()));
                else boxes.push_back(std::nullopt);
            }
            // The event position is relative to the button and the boxes to this widget, so the
            // pointer is mapped before they are compared.
            setNearest(nearestTitleIndex(boxes, button_->mapTo(this, position.toPoint()).x()));
            break;
        }
        case QEvent::Leave:
            setNearest(std::nullopt);
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- LabelsButton

LabelsButton::LabelsButton(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    // Without labels the control is a 24 × 22 icon button; otherwise the labels are joined into
    // one text, such as "a, b", next to the icon.
    if (props_.labels.isEmpty()) {
        zyn::ZynButton::Props p;
        p.onPressed = props_.onPressed;
        p.icon = zyn::QuillaneIcons::label;
        p.style = zyn::IconZynButtonStyle::make(zyn::ZynButtonVariant::text);
        p.fixedSize = QSizeF(24, buttonHeight);
        p.padding = QMarginsF(sidePadding, 0, sidePadding, 0);
        p.contentPadding = QMarginsF();
        p.tooltip = tooltipText();
        button_ = new zyn::ZynButton(std::move(p), this);
    } else {
        auto p = metadataButtonProps(props_.onPressed, tooltipText());
        p.icon = zyn::QuillaneIcons::label;
        p.label = props_.labels.join(", ");
        p.borderRadius = 9999;
        button_ = new zyn::ZynButton(std::move(p), this);
    }
}

QString LabelsButton::tooltipText() const {
    return props_.tooltipBuilder ? props_.tooltipBuilder(int(props_.labels.size())) : QString();
}

QSize LabelsButton::sizeHint() const { return button_->sizeHint(); }

// The button keeps its own preferred size, whatever size this widget is given.
void LabelsButton::resizeEvent(QResizeEvent*) { button_->setGeometry(QRect(QPoint(0, 0), button_->sizeHint())); }

// ---- MessageCountButton

MessageCountButton::MessageCountButton(int count, QString tooltip, QWidget* parent) : QWidget(parent), count_(count) {
    if (count_ > 0) tooltip_ = new zyn::ZynTooltip(this, {.message = std::move(tooltip)});
}

QSize MessageCountButton::sizeHint() const {
    // A count of 0 takes no room, and paintEvent() draws nothing for it either.
    if (count_ == 0) return {0, 0};
    const QFontMetricsF metrics(metadataMono().toFont());
    // The fixed part is 6 + 12 + 4 + 6 = 28, so a number 14.3 wide gives 42.3, rounded up to 43 to
    // avoid cutting it.
    return QSize(int(std::ceil(sidePadding * 2 + iconSize + gap + metrics.horizontalAdvance(QString::number(count_)))),
                 int(std::ceil(std::max(iconSize, metrics.height()) + 4)));
}

void MessageCountButton::paintEvent(QPaintEvent*) {
    if (count_ == 0) return;
    QPainter painter(this);
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    zyn::paintQuillaneIcon(painter, QRectF(sidePadding, (height() - iconSize) / 2, iconSize, iconSize),
                           {.icon = zyn::QuillaneIcons::comment, .size = iconSize, .color = colours.blue},
                           zyn::iconDefaultsAt(this));
    painter.setFont(metadataMono().toFont());
    painter.setPen(colours.textSecondary);
    painter.drawText(QRectF(sidePadding + iconSize + gap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     QString::number(count_));
}

// ---- SubTasksLabel

void paintSubTasksCircle(QPainter& painter, const QPointF& topLeft, const QColor& color, double progress) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The middle of a 12 × 12 icon box that starts at `topLeft`.
    const QPointF centre = topLeft + QPointF(6, 6);
    painter.setPen(QPen(color, 1));
    painter.setBrush(kit::withOpacity(color, 0.2));
    painter.drawEllipse(centre, 4.5, 4.5);  // 10 across, stroke centred on the edge
    // Progress outside 0 to 1 is clamped. A quarter gives 90 degrees, drawn clockwise from twelve
    // o'clock to three o'clock, and 0 draws no pie at all.
    const double sweep = std::clamp(progress, 0.0, 1.0) * 360;
    if (sweep > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // The pie has radius 3 and the ring's inner edge lies at 4, which leaves a 1-pixel gap
        // between them.
        QPainterPath pie;
        pie.moveTo(centre);
        // Qt's angles run counter-clockwise from three o'clock.
        pie.arcTo(QRectF(centre - QPointF(3, 3), QSizeF(6, 6)), 90, -sweep);
        pie.closeSubpath();
        painter.drawPath(pie);
    }
    painter.restore();
}

SubTasksLabel::SubTasksLabel(int completed, int total, std::function<QString(int)> tooltipBuilder, QWidget* parent)
    : QWidget(parent), completed_(completed), total_(total), tooltipBuilder_(std::move(tooltipBuilder)) {
    // Created in the body, when total_ and tooltipBuilder_, which tooltipText() reads, are already
    // set.
    new zyn::ZynTooltip(this, {.message = tooltipText()});
}

QString SubTasksLabel::text() const { return QStringLiteral("%1/%2").arg(completed_).arg(total_); }

// The builder receives the total, not the completed count.
QString SubTasksLabel::tooltipText() const { return tooltipBuilder_ ? tooltipBuilder_(total_) : QString(); }

QSize SubTasksLabel::sizeHint() const {
    const QFontMetricsF metrics(metadataMono().toFont());
    return QSize(int(std::ceil(sidePadding * 2 + iconSize + gap + metrics.horizontalAdvance(text()))), int(buttonHeight));
}

void SubTasksLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
    // A total of 0 counts as no progress instead of dividing by zero. The cast keeps the fraction:
    // 3 of 8 is 0.375, where integer division would give 0.
    const double progress = total_ > 0 ? double(completed_) / total_ : 0;
    // In a 22-high row the circle's box starts 5 from the top.
    paintSubTasksCircle(painter, QPointF(sidePadding, (height() - iconSize) / 2), colours.textSecondary, progress);
    painter.setFont(metadataMono().toFont());
    painter.setPen(colours.textSecondary);
    painter.drawText(QRectF(sidePadding + iconSize + gap, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace quillane

#include "moc_metadata_buttons.cpp"
