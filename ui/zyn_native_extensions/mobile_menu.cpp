/*
 * Draws and runs a stack of touch menus, turning a finger's press, move and release into
 * scrolling, opening or closing submenus, or running an action. Menus live as records in two
 * lists, the open ones and the ones still shrinking away, and their joined order sets indent,
 * painting order and, read backwards, who gets a touch. Geometry is worked out afresh from each
 * record's origin, animated value and the constraints, so painting and hit testing read the same
 * rectangles. A single periodic timer advances the transitions and stops itself once they settle.
 * Each visible change ends in the owner's `changed` callback, and the owner then calls `paint`.
 */
#include "ui/zyn_native_extensions/mobile_menu.h"

#include "kit/async/clock.h"
#include "kit/widgets/curves.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zyn::mobile_menu {
namespace {

constexpr double kRowPaddingX = 10;
constexpr double kRowPaddingY = 7;
constexpr double kTitlePadding = 6;
constexpr double kIconBox = 24;
// The 24 icon box with 2 free on either side; paintRow draws the glyph at left + 2.
constexpr double kLeading = 28;
constexpr double kSeparatorHeight = 9;  // a 1-pixel line with 4 above and below
// A submenu comes to rest 4 above the top of the row that opened it.
constexpr double kSubmenuOffset = -4;
constexpr double kSlop = 10;            // a finger moved this far no longer taps its row
// Sets only how often tick() runs. Progress is read from the clock, so a late tick skips ahead and
// does not lengthen the transition.
constexpr auto kFrame = std::chrono::milliseconds(16);

kit::Curve easeOutCubic() { return kit::Curve::cubic(0.215, 0.61, 0.355, 1); }

// Multiplies the colour's own alpha and does not replace it, so an already translucent colour gets
// fainter still.
QColor withAlpha(QColor colour, double opacity) {
    colour.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)) * colour.alphaF());
    return colour;
}

// The share of the transition done: started at 1000 with duration 250, it is 0.4 at 1100. The
// clamp holds it at 0 before the start and at 1 after the end, and a duration of zero counts as
// finished.
double progress(std::int64_t now, std::int64_t start, std::int64_t duration) {
    if (duration <= 0) return 1;
    return std::clamp(double(now - start) / double(duration), 0.0, 1.0);
}

// A soft black shadow of a rounded rectangle, blurred by `blur` (cached by size and blur).
void paintShadow(QPainter& painter, const QRectF& rect, double radius, double blur, double opacity) {
    if (opacity <= 0 || rect.isEmpty()) return;
    const int margin = int(std::ceil(blur));
    const QSize size(int(std::ceil(rect.width())) + 2 * margin, int(std::ceil(rect.height())) + 2 * margin);
    static QImage cached;
    static QSize cachedFor;
    static double cachedBlur = -1;
    // One picture is kept, and another size or blur replaces it. The opacity is left out because
    // it is applied when the picture is drawn, so menus of equal size share the picture at
    // whatever opacity.
    if (cachedFor != size || cachedBlur != blur) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Concentric layers approximate the blur's falloff: dense at the edge, fading outwards.
        const int layers = std::max(1, margin);
        // Each layer lies inside the one before, so alpha adds up towards the edge. With blur 10
        // there are 10 layers: the outermost has t = 1/11 and an alpha that rounds to 0, the
        // innermost t = 10/11 and alpha 46.
        for (int i = layers; i >= 1; --i) {
            const double spread = double(i);
            const double t = 1.0 - spread / double(layers + 1);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, int(std::round(255 * t * t / layers * 2.2))));
            p.drawRoundedRect(QRectF(margin - spread, margin - spread, rect.width() + 2 * spread, rect.height() + 2 * spread),
                              radius + spread, radius + spread);
        }
        cached = image;
        cachedFor = size;
        cachedBlur = blur;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    // The margin is taken off so the picture's inner rectangle falls on `rect`; a quarter of the
    // blur then pushes the shadow down, 2.5 for a blur of 10.
    painter.drawImage(QPointF(rect.left() - margin, rect.top() - margin + blur / 4), cached);
    painter.restore();
}

// `turn` 0 points right, 1 points down (a quarter turn, lifted by 5 % of the box).
void paintChevron(QPainter& painter, const QRectF& box, const QColor& colour, double turn) {
    painter.save();
    painter.translate(box.center());
    // The lift comes before the rotation, so it stays vertical on screen however far the chevron
    // has turned.
    painter.translate(0, -box.height() * 0.05 * turn);
    painter.rotate(90 * turn);
    QPainterPath path;
    path.moveTo(-2.5, -5.5);
    path.lineTo(3, 0);
    path.lineTo(-2.5, 5.5);
    QPen pen(colour, 2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPath(path);
    painter.restore();
}

}  // namespace

// In the light look one covering menu gives 0.3 and two give 0.6, held at 0.45; in the dark look
// 0.6, then 0.8.
QColor Theme::veil(int depth) const { return withAlpha(veilColour, std::clamp(veilPerDepth * depth, 0.0, veilMax)); }

Theme themeFor(bool dark) {
    // Fields not set below keep the defaults of Theme, such as the radius of 8. The light look
    // leaves menuBorder empty, which makes paintRecordContent skip the outline.
    Theme t;
    if (!dark) {
        t.menuShadowBlur = 10;
        t.menuBackground = QColor(0xF5, 0xF5, 0xF5);  // grey 100
        t.previewShadowOpacity = 0.3;
        t.previewBackground = QColor(255, 255, 255, 128);
        t.separator = QColor(0xE0, 0xE0, 0xE0);  // grey 300
        t.text = QColor(Qt::black);
        t.destructiveText = QColor(0xF4, 0x43, 0x36);  // red
        t.pressed = QColor(0xE0, 0xE0, 0xE0);
        t.headerBorder = QColor(0xE0, 0xE0, 0xE0);
        t.veilColour = QColor(0x61, 0x61, 0x61);  // grey 700
        t.veilPerDepth = 0.3;
        t.veilMax = 0.45;
    } else {
        t.menuShadowBlur = 15;
        t.menuBackground = QColor(0xFF30323E);
        t.menuBorder = QColor(255, 255, 255, 26);
        t.previewShadowOpacity = 0.5;
        // A QColor made from a single QRgb number is opaque whatever its top byte says, so
        // translucency has to be added through withAlpha.
        t.previewBackground = withAlpha(QColor(0xFF5B5E75), 0.8);
        t.separator = QColor(0xFF4C4F63);
        t.text = QColor(0xFFC6C5D1);
        t.destructiveText = QColor(0xFFFB7474);
        t.pressed = QColor(0xFF4C4F63);
        t.headerBorder = QColor(0xFF4C4F63);
        t.veilColour = QColor(0xFF23242D);
        t.veilPerDepth = 0.6;
        t.veilMax = 0.8;
    }
    t.overlayBackground = withAlpha(QColor(0xFF333333), 0.5);
    return t;
}

// One menu above gives 0.965 and four give 0.86; from five on the scale stays at 0.85.
double coveredScale(int depth) { return 1.0 - std::clamp(0.035 * depth, 0.0, 0.15); }

// The indent stops growing at the third level: in a height of 600, child 2 may take 580 and
// children from 3 on 570.
double stackChildMaxHeight(int index, QSizeF constraints) {
    const double indent = std::min(index, 3) * 10.0;
    return std::max(0.0, constraints.height() - indent);
}

QRectF stackChildRect(int index, const StackChild& child, QSizeF constraints) {
    const double indent = std::min(index, 3) * 10.0;
    const double ox = child.offset.x(), oy = child.offset.y();
    const QRectF& r = child.origin;
    const double w = child.size.width(), h = child.size.height();
    const double left = ox + std::min(0.0, constraints.width() - (w + ox));
    // A child that would cross the bottom is moved up by just the excess. With height 600, origin
    // top 400, offset -4 and child height 300, the bottom would be 696, so the top goes from 396
    // to 300.
    const double top0 = oy + r.top() + std::min(0.0, constraints.height() - (oy + r.top() + h));
    // The indent wins over the shift above. The child still fits as long as its height was capped
    // by stackChildMaxHeight, which recordSize does.
    const double top = std::max(top0, indent);
    QRectF finalRect(left, top, w, h);
    if (child.value >= 1) return finalRect;
    // The width is full from the start; only position and height are interpolated. With a 38 high
    // header over a row at 400 to 438 and a final box at 300 that is 300 high, a value of 0.5
    // gives top 350 and height 169.
    QRectF collapsed(0, 0, w, child.collapsedHeight);
    collapsed.moveCenter(r.center());
    const double v = std::max(0.0, child.value);
    return QRectF(collapsed.left() + (finalRect.left() - collapsed.left()) * v, collapsed.top() + (finalRect.top() - collapsed.top()) * v,
                  w, collapsed.height() + (finalRect.height() - collapsed.height()) * v);
}

// The root starts fully open with value equal to target, so no timer runs until a submenu opens.
// The font has to be set before measure(), which takes the row height from it. From here on open_
// holds at least the root, since popMenu refuses to remove it.
MenuStack::MenuStack(std::shared_ptr<const Menu> root, bool dark, bool anchorRight, Delegate delegate)
    : root_(std::move(root)), theme_(themeFor(dark)), dark_(dark), anchorRight_(anchorRight), delegate_(std::move(delegate)) {
    font_.setPixelSize(15);
    auto record = std::make_unique<Record>();
    record->menu = root_.get();
    record->value = record->from = record->target = 1;
    measure(*record);
    open_.push_back(std::move(record));
}

MenuStack::~MenuStack() {
    // The timer's callback holds a bare `this`, so it must be stopped before the stack goes away.
    if (ticker_) ticker_->cancel();
}

void MenuStack::setDark(bool dark) {
    dark_ = dark;
    // Row sizes do not depend on the theme, so nothing is measured again; dark_ is part of each
    // picture's key, which makes the next paint redraw the menus.
    theme_ = themeFor(dark);
    changed();
}

void MenuStack::setImagePainter(ImagePainter painter) {
    imagePainter_ = std::move(painter);
    changed();
}

// Takes effect at the next size, paint or touch, as rectangles are not stored. It does not call
// changed(), so the caller asks for the repaint.
void MenuStack::setConstraints(QSizeF maximum) { constraints_ = maximum; }

std::int64_t MenuStack::nowMs() const { return kit::currentClock().nowMicros() / 1000; }

void MenuStack::changed() const {
    if (delegate_.changed) delegate_.changed();
}

// Counts only images that paintRow can draw: with an image painter any kind, without one only
// icons. Otherwise rows would be indented for a picture that does not show.
bool MenuStack::hasIcons(const Menu& menu) const {
    return std::any_of(menu.children().begin(), menu.children().end(), [this](const MenuElementPtr& e) {
        return e->image() && (imagePainter_ || e->image()->kind == MenuImage::Kind::icon);
    });
}

// A submenu has a header even without a title, because the header is what the finger taps to go
// back. The root gets one only for a title that is not empty.
bool MenuStack::hasHeader(const Record& record) const {
    return record.parent || (record.menu->title() && !record.menu->title()->isEmpty());
}

// Lays the rows out from the menu's top, ignoring scroll, and marks the header by a null element.
// With a font no taller than 24 a row is 38 high: header 0 to 38, action 38 to 76, separator 76 to
// 85, and so on. Rows keep raw pointers into the menu, which must outlive the record.
void MenuStack::measure(Record& record) const {
    const QFontMetricsF metrics(font_);
    const double rowHeight = std::max(metrics.height(), kIconBox) + 2 * kRowPaddingY;
    record.rows.clear();
    double top = 0;
    if (hasHeader(record)) {
        record.rows.push_back(Row{nullptr, top, rowHeight});
        top += rowHeight;
    }
    record.headerHeight = top;
    for (const MenuElementPtr& element : record.menu->children()) {
        const double height = element->kind() == MenuElement::Kind::separator ? kSeparatorHeight : rowHeight;
        record.rows.push_back(Row{element.get(), top, height});
        top += height;
    }
    record.contentHeight = top;
}

// The position in this list is the `index` or `level` used throughout: later entries lie on top
// and are indented further. It changes whenever a menu opens or is taken out, so don't keep it
// across such calls.
std::vector<const MenuStack::Record*> MenuStack::ordered() const {
    std::vector<const Record*> all;
    for (const auto& r : open_) all.push_back(r.get());
    for (const auto& r : closing_) all.push_back(r.get());
    return all;
}

// Counts the open menus above this one: of three open, the root has 2 and the top one 0. Closing
// menus don't count, so a menu begins to grow back as soon as the one above it is popped.
int MenuStack::depthOf(const Record& record) const {
    if (record.closing) return 0;
    for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i].get() == &record) return int(open_.size() - 1 - i);
    return 0;
}

QSizeF MenuStack::recordSize(const Record& record, int index) const {
    // A menu taller than its allowance is cut here; the rest of its rows is reached by scrolling.
    return QSizeF(std::min(kMenuWidth, constraints_.width()), std::min(record.contentHeight, stackChildMaxHeight(index, constraints_)));
}

QRectF MenuStack::recordRect(const Record& record, int index) const {
    // The header's height is the collapsed height, so a submenu starts as its bare header centred
    // on the row that opened it.
    StackChild child{record.origin, record.offset, record.value, recordSize(record, index), record.headerHeight};
    QRectF rect = stackChildRect(index, child, constraints_);
    // Whole pixels, so the rows' text and lines stay sharp.
    rect.moveTopLeft(QPointF(std::round(rect.left()), std::round(rect.top())));
    return rect;
}

// Uses the rectangles as animated at this moment and without the covered scale, so the size
// changes during a transition.
QSizeF MenuStack::size() const {
    double right = 0, bottom = 0;
    const auto all = ordered();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const QRectF rect = recordRect(*all[i], int(i));
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    return QSizeF(std::min(right, constraints_.width()), std::min(bottom, constraints_.height()));
}

QSizeF MenuStack::rootSize() const { return recordSize(*open_.front(), 0); }

void MenuStack::animateTo(Record& record, double target) {
    // Starting from the present value lets a reversal midway go on without a jump; it then takes
    // the full transition time again.
    record.from = record.value;
    record.target = target;
    record.startMs = nowMs();
    ensureTicking();
}

// Must run after open_ has changed, since the targets come from depthOf.
void MenuStack::updateScales() {
    for (const auto& r : open_) {
        const double target = coveredScale(depthOf(*r));
        // Restarting an unchanged target would reset its clock and stretch a shrink already under
        // way.
        if (target == r->scaleTarget) continue;
        r->scaleFrom = r->scale;
        r->scaleTarget = target;
        r->scaleStartMs = nowMs();
    }
    ensureTicking();
}

bool MenuStack::animating() const {
    const auto all = ordered();
    // Comparing doubles exactly works because tick() assigns the target itself at the end of a
    // transition.
    return std::any_of(all.begin(), all.end(), [](const Record* r) { return r->value != r->target || r->scale != r->scaleTarget; });
}

// Looks through both lists for unfinished work, so a record has to be in one of them before its
// animation is started.
void MenuStack::ensureTicking() {
    if (ticker_ || !animating()) return;
    ticker_ = kit::currentTimers().startPeriodic(kFrame, [this] { tick(); });
}

void MenuStack::tick() {
    // One reading of the clock serves all records, so menus that started together stay in step.
    const std::int64_t now = nowMs();
    const auto step = [&](Record& r) {
        if (r.value != r.target) {
            const double t = progress(now, r.startMs, kTransitionMs);
            const kit::Curve curve = r.target >= 1 ? easeOutCubic() : kit::curves::easeInOutCubic();
            r.value = t >= 1 ? r.target : r.from + (r.target - r.from) * curve.transform(t);
        }
        if (r.scale != r.scaleTarget) {
            const double t = progress(now, r.scaleStartMs, kTransitionMs);
            r.scale = t >= 1 ? r.scaleTarget : r.scaleFrom + (r.scaleTarget - r.scaleFrom) * easeOutCubic().transform(t);
        }
    };
    for (auto& r : open_) step(*r);
    for (auto& r : closing_) step(*r);
    // A closed record's animation that ended at 0 takes it out.
    closing_.erase(std::remove_if(closing_.begin(), closing_.end(),
                                  [&](const std::unique_ptr<Record>& r) {
                                      const bool gone = r->value <= 0 && r->target <= 0;
                                      // The record is about to be destroyed, and move() and
                                      // release() would otherwise follow a dangling pointer.
                                      if (gone && pressedRecord_ == r.get()) pressedRecord_ = nullptr;
                                      return gone;
                                  }),
                   closing_.end());
    // The next animateTo or updateScales starts a new timer. The changed() below still runs on
    // this last tick, so the final state gets painted.
    if (!animating() && ticker_) {
        ticker_->cancel();
        ticker_.reset();
    }
    changed();
}

// `level` is a position in ordered() and `index` a row of that menu, where a header counts as row
// 0. Indices out of range and rows that are not submenus are ignored.
void MenuStack::pushMenu(int level, int index) {
    const auto all = ordered();
    if (level < 0 || level >= int(all.size())) return;
    const Record& from = *all[level];
    const MenuElement* element = index >= 0 && index < int(from.rows.size()) ? from.rows[index].element : nullptr;
    if (!element || element->kind() != MenuElement::Kind::menu) return;
    const QRectF rect = recordRect(from, level);
    const Row& row = from.rows[index];
    // The origin is the row's box as seen now, scroll taken off: a row at 76 in a menu at top 0,
    // scrolled by 20, gives 56. It is stored once and does not follow later scrolling.
    openSubmenu(static_cast<const Menu*>(element), from.menu, QRectF(rect.left(), rect.top() + row.top - from.scroll, rect.width(), row.height));
}

void MenuStack::openSubmenu(const Menu* submenu, const Menu* parent, QRectF origin) {
    // A submenu still closing opens again from where it is.
    auto closing = std::find_if(closing_.begin(), closing_.end(), [&](const std::unique_ptr<Record>& r) { return r->menu == submenu; });
    Record* opened = nullptr;
    if (closing != closing_.end()) {
        // The record is taken out before erase() so the erase doesn't destroy it. It keeps its
        // value, scroll and origin, and since it lives on the heap, `opened` stays valid through
        // the moves.
        std::unique_ptr<Record> back = std::move(*closing);
        closing_.erase(closing);
        back->closing = false;
        opened = back.get();
        open_.push_back(std::move(back));
    } else {
        auto record = std::make_unique<Record>();
        record->menu = submenu;
        record->parent = parent;
        record->origin = origin;
        record->offset = QPointF(0, kSubmenuOffset);
        record->value = record->from = 0;
        measure(*record);
        opened = record.get();
        open_.push_back(std::move(record));
    }
    // Both calls need the record in open_ already: the first to find something to animate, the
    // second to count it as covering the others.
    animateTo(*opened, 1);
    updateScales();
    if (delegate_.didPushSubmenu) delegate_.didPushSubmenu();
    changed();
}

// Closes the top menu only and does nothing when just the root is left. The record lives on in
// closing_ until tick() sees it reach 0.
void MenuStack::popMenu() {
    if (open_.size() <= 1) return;
    std::unique_ptr<Record> last = std::move(open_.back());
    open_.pop_back();
    last->closing = true;
    Record& r = *last;
    // Goes to the front because menus popped earlier lay above it. Popping C and then B from A, B,
    // C leaves A open and B, C closing, so each keeps its index and indent and does not jump.
    closing_.insert(closing_.begin(), std::move(last));
    animateTo(r, 0);
    updateScales();
    changed();
}

// Undoes the scaling of paintRecord and must use the same anchor corner. With the anchor at x 0
// and scale 0.965, a touch at 193 lands on 200 in the unscaled layout.
QPointF MenuStack::unscaled(const Record& record, int index, QPointF position) const {
    const QRectF rect = recordRect(record, index);
    const QPointF anchor = anchorRight_ ? rect.topRight() : rect.topLeft();
    if (record.scale == 1) return position;
    return anchor + (position - anchor) / record.scale;
}

MenuStack::Hit MenuStack::hitAt(QPointF position) {
    std::vector<Record*> all;
    for (auto& r : open_) all.push_back(r.get());
    for (auto& r : closing_) all.push_back(r.get());
    // Walks from the topmost menu down and stops at the first that holds the point, so a covered
    // menu gets only touches outside those above it.
    for (int i = int(all.size()) - 1; i >= 0; --i) {
        Record& r = *all[i];
        // A menu still mostly closed, or mostly gone, takes no touches.
        if (r.value <= 0.5) continue;
        const QRectF rect = recordRect(r, i);
        const QPointF p = unscaled(r, i, position);
        if (!rect.contains(p)) continue;
        Hit hit{&r, i, -1};
        // With a 38 high header and a scroll of 20, a touch 50 below the menu's top becomes 70 and
        // finds the row at 38 to 76; a touch at 30 stays on the header.
        const double inMenu = p.y() - rect.top();
        // The header stays; the rows below it scroll.
        const double y = inMenu < r.headerHeight ? inMenu : inMenu + r.scroll;
        for (std::size_t k = 0; k < r.rows.size(); ++k) {
            if (y >= r.rows[k].top && y < r.rows[k].top + r.rows[k].height) {
                hit.row = int(k);
                break;
            }
        }
        return hit;
    }
    return {};
}

// The cast is needed only because Hit carries a mutable record; hitAt itself changes nothing.
bool MenuStack::contains(QPointF position) const { return const_cast<MenuStack*>(this)->hitAt(position).record != nullptr; }

// Records the press even when it misses, which clears the one before. pressedRow_ is then a row,
// -1 for a point off the rows, or -2 once the press can no longer become a tap.
bool MenuStack::press(QPointF position) {
    const Hit hit = hitAt(position);
    pressAt_ = position;
    pressedRecord_ = hit.record;
    pressedRow_ = hit.row;
    // move() scrolls relative to this value and not step by step, so a finger that returns to its
    // start brings the list back too.
    scrollAtPress_ = hit.record ? std::optional<double>(hit.record->scroll) : std::nullopt;
    changed();
    return hit.record != nullptr;
}

void MenuStack::move(QPointF position) {
    if (!pressedRecord_) return;
    const QPointF moved = position - pressAt_;
    // The list scrolls under the finger where it may and is taller than its menu.
    auto* record = const_cast<Record*>(pressedRecord_);
    const auto all = ordered();
    const int index = int(std::find(all.begin(), all.end(), pressedRecord_) - all.begin());
    const double visible = recordRect(*record, index).height() - record->headerHeight;
    // With 500 of content, a 38 high header and a menu 300 high, 262 is visible of a 462 list, so
    // it scrolls by up to 200.
    const double maxScroll = std::max(0.0, record->contentHeight - record->headerHeight - visible);
    if (scrollable_ && maxScroll > 0 && scrollAtPress_) {
        record->scroll = std::clamp(*scrollAtPress_ - moved.y(), 0.0, maxScroll);
        changed();
    }
    // Once past the slop in whatever direction the tap is lost until the next press, even if the
    // finger comes back. pressedRecord_ stays set, so the list goes on scrolling.
    if (std::hypot(moved.x(), moved.y()) > kSlop && pressedRow_ != -2) {
        pressedRow_ = -2;
        changed();
    }
}

void MenuStack::cancelPress() {
    pressedRecord_ = nullptr;
    pressedRow_ = -2;
    changed();
}

void MenuStack::release(QPointF position) {
    if (!pressedRecord_ || pressedRow_ == -2) return cancelPress();
    const Hit hit = hitAt(position);
    // Sliding onto another row within the slop counts as no tap.
    const bool same = hit.record == pressedRecord_ && hit.row == pressedRow_;
    // The press is cleared and a repaint asked for before tap(), so the row no longer shows as
    // pressed while an action runs.
    pressedRecord_ = nullptr;
    pressedRow_ = -2;
    changed();
    if (same) tap(hit);
}

void MenuStack::tap(const Hit& hit) {
    Record& r = *hit.record;
    // A covered menu's veil goes back to it.
    if (depthOf(r) > 0) return popMenu();
    if (hit.row < 0) return;
    const Row& row = r.rows[hit.row];
    if (!row.element) {
        if (!r.parent) return;
        // A collapsed (closing) menu's header opens it again; an open one's goes back.
        if (r.closing) return openSubmenu(r.menu, r.parent, r.origin);
        // This menu is open with nothing above it, so it is the one that popMenu removes.
        return popMenu();
    }
    switch (row.element->kind()) {
    case MenuElement::Kind::menu:
        return pushMenu(hit.index, hit.row);
    case MenuElement::Kind::action: {
        const auto* action = static_cast<const MenuAction*>(row.element);
        // The action runs before the overlay is told to hide, and after hideMenu nothing of the
        // stack is touched, neither here nor in release().
        action->run();
        if (delegate_.hideMenu) delegate_.hideMenu();
        return;
    }
    case MenuElement::Kind::separator:
        return;
    }
}

void MenuStack::paint(QPainter& painter) const {
    const auto all = ordered();
    for (std::size_t i = 0; i < all.size(); ++i) paintRecord(painter, *all[i], int(i));
}

void MenuStack::paintRecord(QPainter& painter, const Record& record, int index) const {
    const QRectF rect = recordRect(record, index);
    if (rect.isEmpty()) return;
    const int depth = depthOf(record);
    // Goes by the target and not the value, so the shadow disappears as soon as a menu starts
    // closing.
    const bool collapsed = record.target <= 0;
    painter.save();
    const QPointF anchor = anchorRight_ ? rect.topRight() : rect.topLeft();
    // These three steps scale about the anchor corner, which stays put: anchored at x 250 with
    // scale 0.965, the left edge moves from 0 to 8.75.
    painter.translate(anchor);
    painter.scale(record.scale, record.scale);
    painter.translate(-anchor);
    // A menu is drawn once into a picture and that picture is shown from then on, until what it
    // shows changes (its size, rows, pressed row, scroll, veil, look or transition): the frames of
    // a lift or a pull only move it.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // -3 means the press is not on this menu, apart from the rows, -1 and -2.
    const int pressed = pressedRecord_ == &record ? pressedRow_ : -3;
    // Position and scale are left out, as they only affect how the picture is placed. Anything
    // else that paintRecordContent reads and that can change has to be in this key, or the old
    // picture goes on being shown.
    const std::vector<double> key{rect.width(), rect.height(), double(pressed), record.scroll, record.value, double(depth),
                                  collapsed ? 1.0 : 0.0, dark_ ? 1.0 : 0.0, ratio};
    // The shadow spreads by the blur and is shifted down by a quarter of it, hence 1.25. A blur of
    // 10 gives 15, one of 15 gives 21.
    const double margin = std::ceil(theme_.menuShadowBlur * 1.25) + 2;
    if (record.pictureKey != key || record.picture.isNull()) {
        QImage picture(QSize(int(std::ceil((rect.width() + 2 * margin) * ratio)), int(std::ceil((rect.height() + 2 * margin) * ratio))),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the picture is moved; an image must not be
            // moved away under an active QPainter.
            QPainter p(&picture);
            // Shifts the stack's coordinates so `rect` lands just inside the margin; the content
            // can then be drawn as if straight onto the stack.
            p.translate(margin - rect.left(), margin - rect.top());
            paintRecordContent(p, record, rect, depth, collapsed);
        }
        record.picture = std::move(picture);
        record.pictureKey = key;
    }
    painter.drawImage(QPointF(rect.left() - margin, rect.top() - margin), record.picture);
    painter.restore();
}

void MenuStack::paintRecordContent(QPainter& painter, const Record& record, const QRectF& rect, int depth, bool collapsed) const {
    painter.save();
    // Drawn before the clip is set, which would cut the shadow off at the menu's edge.
    paintShadow(painter, rect, theme_.menuRadius, theme_.menuShadowBlur, collapsed ? 0 : theme_.menuShadowOpacity);
    QPainterPath clip;
    clip.addRoundedRect(rect, theme_.menuRadius, theme_.menuRadius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(clip, theme_.menuBackground);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setFont(font_);
    for (std::size_t k = 0; k < record.rows.size(); ++k) {
        const Row& row = record.rows[k];
        const bool header = !row.element;
        const double top = rect.top() + row.top - (header ? 0 : record.scroll);
        // Rows scrolled wholly behind the header are skipped. Rows are sorted by top, so the first
        // one below the menu ends the loop.
        if (!header && top + row.height < rect.top() + record.headerHeight) continue;
        if (top > rect.bottom()) break;
        painter.save();
        // Keeps rows that are partly scrolled away from showing over the header; the surrounding
        // save and restore limit the clip to this row.
        if (!header) painter.setClipRect(QRectF(rect.left(), rect.top() + record.headerHeight, rect.width(), rect.height() - record.headerHeight),
                                         Qt::IntersectClip);
        const bool pressed = pressedRecord_ == &record && pressedRow_ == int(k);
        paintRow(painter, record, row, QRectF(rect.left(), top, rect.width(), row.height), pressed);
        painter.restore();
    }
    // The list's scroll bar, while it holds more than it shows.
    const double visible = rect.height() - record.headerHeight;
    const double list = record.contentHeight - record.headerHeight;
    // The half pixel of slack keeps rounding from showing a bar on a list that fits.
    if (list > visible + 0.5 && visible > 0) {
        // The bar's length is the visible share of the visible height, at least 24. For 262
        // visible of 462 it is about 149, leaving 113 to travel, and a scroll of 100 out of 200
        // puts it halfway.
        const double length = std::max(24.0, visible * visible / list);
        const double travel = visible - length;
        const double at = list > visible ? record.scroll / (list - visible) : 0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme_.text, 0.35));
        painter.drawRoundedRect(QRectF(rect.right() - 5, rect.top() + record.headerHeight + 2 + travel * at, 3, length - 4), 1.5, 1.5);
    }
    // Comes after the rows and the scroll bar so it dims both, and before the clip is lifted so it
    // keeps the rounded corners.
    if (depth > 0) painter.fillRect(rect, theme_.veil(depth));
    painter.setClipping(false);
    if (theme_.menuBorder) {
        painter.setPen(QPen(*theme_.menuBorder, 1));
        painter.setBrush(Qt::NoBrush);
        // Half a pixel inwards puts the 1 wide line wholly inside the menu's edge.
        painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), theme_.menuRadius, theme_.menuRadius);
    }
    painter.restore();
}

void MenuStack::paintRow(QPainter& painter, const Record& record, const Row& row, const QRectF& box, bool pressed) const {
    const MenuElement* element = row.element;
    const bool header = !element;
    if (element && element->kind() == MenuElement::Kind::separator) {
        painter.fillRect(QRectF(box.left(), box.top() + 4, box.width(), 1), theme_.separator);
        return;
    }
    const bool destructive = element && element->kind() == MenuElement::Kind::action &&
                             static_cast<const MenuAction*>(element)->attributes().destructive;
    // A row that cannot be tapped never looks pressed; the root's header cannot be.
    const bool enabled = header ? record.parent != nullptr : true;
    if (pressed && enabled) painter.fillRect(box, theme_.pressed);
    if (header && !record.menu->children().empty())
        painter.fillRect(QRectF(box.left(), box.bottom() - 1, box.width(), 1), theme_.headerBorder);
    const QColor colour = destructive ? theme_.destructiveText : theme_.text;
    // The header follows its menu opening and closing: its chevron turns, its title grows bold
    // and its leading blank takes this menu's width instead of the parent's, all over the
    // transition.
    const double openness = std::clamp(record.value, 0.0, 1.0);
    const QRectF inner = box.adjusted(kRowPaddingX, kRowPaddingY, -kRowPaddingX, -kRowPaddingY);
    double left = inner.left();
    const std::optional<MenuImage>& image = header ? record.menu->image() : element->image();
    // An image painter takes precedence over the built-in icon drawing, even for icon images.
    if (image && imagePainter_) {
        // 16 square in the middle of the glyphs' box, as the drawn menu hands it.
        imagePainter_(painter, QRectF(left + 2 + (kIconBox - 16) / 2.0, inner.center().y() - 8, 16, 16), *image, colour);
        left += kLeading;
    } else if (image && image->kind == MenuImage::Kind::icon) {
        IconTheme icons;
        icons.size = kIconBox;
        icons.color = colour;
        const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const QImage glyph = image->asImage(icons, ratio);
        painter.drawImage(QRectF(left + 2, inner.center().y() - kIconBox / 2, kIconBox, kIconBox), glyph);
        left += kLeading;
    } else if (header) {
        // With icons in the parent only, the blank runs from 28 to 0; at an openness of 0.25 it is
        // 21.
        const double parentLeading = record.parent && hasIcons(*record.parent) ? kLeading : 0;
        const double ownLeading = hasIcons(*record.menu) ? kLeading : 0;
        left += parentLeading + (ownLeading - parentLeading) * openness;
    } else if (hasIcons(*record.menu)) {
        // A row without an image is still indented when others in the menu have one, so the titles
        // line up.
        left += kLeading;
    }
    double right = inner.right();
    const bool chevron = header || element->kind() == MenuElement::Kind::menu;
    if (chevron) {
        // A header's chevron turns from right to down as its menu opens, while a submenu row's
        // stays pointing right. The box is then taken off the title's room.
        paintChevron(painter, QRectF(right - kIconBox, inner.center().y() - kIconBox / 2, kIconBox, kIconBox), colour, header ? openness : 0);
        right -= kIconBox;
    }
    QFont font = font_;
    // Runs from 400 (normal) to 700 (bold); half open gives 550.
    if (header) font.setWeight(QFont::Weight(int(std::round(400 + 300 * openness))));
    painter.setFont(font);
    painter.setPen(colour);
    const QString title = header ? record.menu->title().value_or(QString()) : element->title().value_or(QString());
    // On a very narrow menu the room could come out negative; the text then gets a width of 0.
    const QRectF textBox(left + kTitlePadding, inner.top(), std::max(0.0, right - left - 2 * kTitlePadding), inner.height());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(font).elidedText(title, Qt::ElideRight, textBox.width()));
}

// Builds a copy of the current state, in the order of ordered(), so it does not follow later
// changes. Its rectangles leave out the covered scale, which is given separately.
std::vector<MenuStack::LevelInfo> MenuStack::levels() const {
    std::vector<LevelInfo> out;
    const auto all = ordered();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Record& r = *all[i];
        LevelInfo level;
        level.title = r.menu->title().value_or(QString());
        level.closing = r.closing;
        level.depth = depthOf(r);
        level.value = r.value;
        level.scale = r.scale;
        level.rect = recordRect(r, int(i));
        level.scroll = r.scroll;
        for (std::size_t k = 0; k < r.rows.size(); ++k) {
            const Row& row = r.rows[k];
            RowInfo info;
            if (!row.element) {
                info.kind = RowInfo::Kind::header;
                info.title = level.title;
            } else {
                info.title = row.element->title().value_or(QString());
                switch (row.element->kind()) {
                case MenuElement::Kind::menu: info.kind = RowInfo::Kind::menu; break;
                case MenuElement::Kind::action:
                    info.kind = RowInfo::Kind::action;
                    info.destructive = static_cast<const MenuAction*>(row.element)->attributes().destructive;
                    break;
                case MenuElement::Kind::separator: info.kind = RowInfo::Kind::separator; break;
                }
            }
            info.pressed = pressedRecord_ == &r && pressedRow_ == int(k);
            // Mirrors the placement in paintRecordContent: the header ignores the scroll. Rows
            // scrolled out of view are listed too, with rectangles outside the menu's own.
            info.rect = QRectF(level.rect.left(), level.rect.top() + row.top - (row.element ? r.scroll : 0), level.rect.width(), row.height);
            level.rows.push_back(info);
        }
        out.push_back(std::move(level));
    }
    return out;
}

}  // namespace zyn::mobile_menu
