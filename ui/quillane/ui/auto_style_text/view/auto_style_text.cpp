/*
 * Shows the view model's items as one wrapped text layout and turns mouse and key input into a
 * selection, a copy or an opened link. A notification from the view model drops the selection and
 * the measures; a changed selection or size drops only the layout, which the next paint, hit test
 * or measure builds again through laidOutAt. Painting and hit testing use the widget's own width,
 * so both see the same lines. Piece starts and selection ends are offsets into shownText(), which
 * is what lets drawing, clicking and copying agree.
 */
#include "ui/quillane/ui/auto_style_text/view/auto_style_text.h"

#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>

#include <algorithm>

namespace quillane {

namespace {

struct Piece {
    int start = 0;
    StyledTextItem item;
};

// Gives each item its offset in the joined text: "@Anna Smith" starts at 0 and is 11 long, so "
// please check" starts at 11. Offsets count QChars, as QTextLayout does.
std::vector<Piece> piecesOf(const std::vector<StyledTextItem>& items) {
    std::vector<Piece> pieces;
    int at = 0;
    for (const StyledTextItem& item : items) {
        pieces.push_back({at, item});
        at += int(item.text.size());
    }
    return pieces;
}

}  // namespace

AutoStyleText::AutoStyleText(Props props, QWidget* parent) : QWidget(parent), props_(std::move(props)) {
    Q_ASSERT(props_.viewModel);
    // Without tracking, moves arrive only while a button is down, and the cursor would not change
    // over a link.
    setMouseTracking(props_.selectable);
    // Key events go to the focused widget, so a click has to give it focus before Ctrl+C can work.
    setFocusPolicy(props_.selectable ? Qt::ClickFocus : Qt::NoFocus);
    // The listener is added before initialize, so items that arrive during that call are noticed
    // too. The old selection is dropped because its offsets belong to the text shown before.
    listening_ = props_.viewModel->addListener([this] {
        anchor_ = extent_ = -1;
        remeasure();
        updateGeometry();
    });
    props_.viewModel->initialize(props_.text);
    // A theme can change the fonts, so the kept sizes go as well as the layout.
    zyn::QuillaneTheme::depend(this, [this] {
        remeasure();
        updateGeometry();
    });
}

// The widget disposes the view model although it holds it by shared pointer, so a view model must
// not still be in use elsewhere when its widget goes. The listener is removed first, so disposing
// cannot call into a widget that is being destroyed.
AutoStyleText::~AutoStyleText() {
    props_.viewModel->removeListener(listening_);
    props_.viewModel->dispose();
}

// An equal text returns early and keeps the selection and the measures.
void AutoStyleText::setText(const QString& text) {
    if (text == props_.text) return;
    props_.text = text;
    props_.viewModel->initialize(text);
    remeasure();
}

QString AutoStyleText::shownText() const {
    QString text;
    for (const StyledTextItem& item : items()) text += item.text;
    return text;
}

// Builds the whole layout: joined text, one format range for each piece, one for the selection,
// then the lines. It serves both the kept layout and sizeHint's probe, so both measure with the
// same bold mentions and wrapping.
void AutoStyleText::layoutInto(QTextLayout& layout, qreal width) const {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    kit::TextStyle base = props_.style;
    // The piece formats below read *base.color, so it has to be set by then.
    if (!base.color) base.color = theme.colorScheme().textPrimary;
    // A text layout breaks lines only at line separators: each of the text's line breaks is one,
    // character for character, so the pieces and the selection keep their offsets.
    QString laidOut = shownText();
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(laidOut);
    layout.setFont(base.toFont());
    QList<QTextLayout::FormatRange> formats;
    for (const Piece& piece : piecesOf(items())) {
        QTextLayout::FormatRange range;
        range.start = piece.start;
        range.length = int(piece.item.text.size());
        range.format.setForeground(*base.color);
        if (piece.item.type == StyledTextType::link) range.format.setFontUnderline(true);
        if (piece.item.type == StyledTextType::mention) range.format.setFont(zyn::boldFont(base).toFont());
        formats.append(range);
    }
    if (props_.selectable && anchor_ >= 0 && extent_ >= 0 && anchor_ != extent_) {
        QTextLayout::FormatRange selection;
        // A drag to the left leaves the extent before the anchor: anchor 11 and extent 6 give
        // start 6, length 5.
        selection.start = std::min(anchor_, extent_);
        selection.length = std::abs(extent_ - anchor_);
        // Only the background is set, so a selected link or mention keeps its own colour,
        // underline and weight.
        selection.format.setBackground(theme.colorScheme().selection);
        formats.append(selection);
    }
    layout.setFormats(formats);
    QTextOption option;
    // A long address without a space is broken inside the word instead of running out of the
    // widget.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A widget not yet sized can have width 0; each line gets at least one pixel.
        line.setLineWidth(std::max<qreal>(1, width));
        // QTextLayout does not stack its lines itself; without a position they would all be drawn
        // at the top.
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

// Keeps the size hint and the heights: a selection adds only a background, and heights are stored
// by width, so neither goes stale here.
void AutoStyleText::relayout() {
    laidOutWidth_.reset();
    update();
}

void AutoStyleText::remeasure() {
    sizeHint_.reset();
    heights_.clear();
    relayout();
}

const QTextLayout& AutoStyleText::laidOutAt(int width) const {
    // An empty optional differs from every int, so a reset always leads to a new layout. The
    // returned reference is to the one shared layout_, which a call with another width lays out
    // again; code that needs the widget's own lines therefore calls this with width() first.
    if (laidOutWidth_ != width) {
        layoutInto(layout_, width);
        laidOutWidth_ = width;
    }
    return layout_;
}

QSize AutoStyleText::sizeHint() const {
    if (!sizeHint_) {
        QTextLayout probe;
        // Wide enough that ordinary text breaks only at its own line breaks. The probe is
        // separate, so layout_ keeps the lines it has.
        layoutInto(probe, 100000);
        // The text's own width (the widest line as written), not the width it was laid out in.
        qreal widest = 0;
        for (int i = 0; i < probe.lineCount(); ++i) widest = std::max(widest, probe.lineAt(i).naturalTextWidth());
        sizeHint_ = QSize(int(std::ceil(widest)), std::max(1, int(std::ceil(probe.boundingRect().height()))));
    }
    return *sizeHint_;
}

int AutoStyleText::heightForWidth(int width) const {
    for (const auto& [at, height] : heights_)
        if (at == width) return height;
    // Laid out where it is kept: the width a list asks for is mostly the one it then gives.
    const int height = int(std::ceil(laidOutAt(width).boundingRect().height()));
    // At most four widths are kept and the one added first goes: after 60, 100, 200 and 300,
    // asking for 900 drops 60.
    if (heights_.size() >= 4) heights_.erase(heights_.begin());
    heights_.emplace_back(width, height);
    return height;
}

void AutoStyleText::resizeEvent(QResizeEvent*) { relayout(); }

void AutoStyleText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setClipRect(rect());
    laidOutAt(width()).draw(&painter, QPointF(0, 0));
}

int AutoStyleText::offsetAt(QPointF point) const {
    laidOutAt(width());
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        if (point.y() < line.y() + line.height() || i == layout_.lineCount() - 1) return line.xToCursor(point.x());
    }
    return 0;
}

std::optional<StyledTextItem> AutoStyleText::itemAt(QPointF point) const {
    if (laidOutAt(width()).lineCount() == 0 || !layout_.boundingRect().contains(point)) return std::nullopt;
    const int offset = offsetAt(point);
    for (const Piece& piece : piecesOf(items())) {
        // The end is exclusive, so where two pieces meet the offset belongs to the second, and the
        // offset after the last character belongs to none.
        if (offset >= piece.start && offset < piece.start + piece.item.text.size()) return piece.item;
    }
    return std::nullopt;
}

std::vector<std::pair<QString, QRectF>> AutoStyleText::linkRects() const {
    std::vector<std::pair<QString, QRectF>> rects;
    laidOutAt(width());
    for (const Piece& piece : piecesOf(items())) {
        if (piece.item.type != StyledTextType::link) continue;
        const QTextLine line = layout_.lineForTextPosition(piece.start);
        if (!line.isValid()) continue;
        const qreal x0 = line.cursorToX(piece.start);
        // A link that wraps gets one rectangle, for its part on the line where it starts: start
        // 10, length 20 and a line ending at 24 give an end of 24.
        const int end = std::min(piece.start + int(piece.item.text.size()), line.textStart() + line.textLength());
        const qreal x1 = line.cursorToX(end);
        rects.emplace_back(piece.item.text, QRectF(x0, line.y(), x1 - x0, line.height()));
    }
    return rects;
}

QString AutoStyleText::selectedText() const {
    // -1 stands for no selection. After a plain click both ends are equal, which gives an empty
    // text too.
    if (anchor_ < 0 || extent_ < 0) return {};
    return shownText().mid(std::min(anchor_, extent_), std::abs(extent_ - anchor_));
}

void AutoStyleText::selectAll() {
    anchor_ = 0;
    extent_ = int(shownText().size());
    relayout();
}

void AutoStyleText::copy() const {
    const QString text = selectedText();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void AutoStyleText::mousePressEvent(QMouseEvent* event) {
    if (!props_.selectable || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const auto item = itemAt(event->position());
    // Remembered for the release, which opens a link only if the press was on it.
    pressedLink_ = item && item->type == StyledTextType::link ? item->text : QString();
    // Both ends at one offset drop the earlier selection and start the next.
    anchor_ = extent_ = offsetAt(event->position());
    relayout();
}

void AutoStyleText::mouseMoveEvent(QMouseEvent* event) {
    if (!props_.selectable) return QWidget::mouseMoveEvent(event);
    const auto item = itemAt(event->position());
    setCursor(item && item->type == StyledTextType::link ? Qt::PointingHandCursor : Qt::IBeamCursor);
    // If the items change during a drag, the listener sets anchor_ to -1, and the drag selects
    // nothing more until the next press.
    if (event->buttons() & Qt::LeftButton && anchor_ >= 0) {
        extent_ = offsetAt(event->position());
        relayout();
    }
}

// Equal ends mean the pointer did not cross to another character. The item is looked up again, so
// the link has to be under the release as well, even if the items changed in between.
void AutoStyleText::mouseReleaseEvent(QMouseEvent* event) {
    if (!props_.selectable || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const auto item = itemAt(event->position());
    // A click (no drag) on a link opens it.
    if (!pressedLink_.isEmpty() && anchor_ == extent_ && item && item->type == StyledTextType::link && item->text == pressedLink_)
        openLink(pressedLink_);
    pressedLink_.clear();
}

void AutoStyleText::keyPressEvent(QKeyEvent* event) {
    if (props_.selectable && event->matches(QKeySequence::Copy)) {
        copy();
        // An accepted key does not travel on to the parent widgets.
        return event->accept();
    }
    if (props_.selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return event->accept();
    }
    QWidget::keyPressEvent(event);
}

void AutoStyleText::contextMenuEvent(QContextMenuEvent* event) {
    if (!props_.selectable) return QWidget::contextMenuEvent(event);
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"), this, [this] { copy(); });
    copyAction->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, [this] { selectAll(); });
    // exec returns once the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}

// Does nothing if the text gives no address or no handler was given, as urlHandler is optional.
void AutoStyleText::openLink(const QString& text) {
    const std::optional<QUrl> url = linkUrl(text);
    if (!url || !props_.urlHandler) return;
    // Only web and mail addresses are handed on: another user's message must not start a file
    // or ftp handler.
    const QString address = url->toString();
    if (!UrlHandler::mayOpen(address)) return;
    try {
        props_.urlHandler->openUrl(address);
    } catch (...) {
        // An address the desktop cannot open is ignored.
    }
}

}  // namespace quillane

#include "moc_auto_style_text.cpp"
