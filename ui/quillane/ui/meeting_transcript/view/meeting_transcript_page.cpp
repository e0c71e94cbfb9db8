/*
 * Shows a meeting's transcript as a list of hand-painted rows under a toolbar that carries a
 * heading and a metadata line. The page asks for its view model, waits for it to initialise and
 * only then builds its widgets; after that, a change reported by the model runs sync(), which
 * refreshes the metadata, the row count and the rows already built. Each row holds its own
 * utterance and one text layout, which measuring, painting and mouse selection share. Weak
 * references let callbacks that arrive after the page is gone do nothing.
 */
#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"

#include "kit/async/detached.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/navigation/paths.h"
#include "ui/quillane/utils/quillane_date_format.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace quillane {

namespace {

constexpr int kBadge = 20;
// The text starts at 20 + 8 = 28, the same x at which placeHeader() puts the name. That method
// spells out the 8 again, so change both together.
constexpr int kTextIndent = kBadge + 8;
constexpr int kHeaderGap = 4;
constexpr int kItemGap = 16;

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 faded by 0.3 gives
// 0.15.
QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// The speaker's badge, the person on the badge's colour: drawn once per colours and pixel ratio
// (a theme's), not at every paint of every row.
QImage speakerBadge(const QColor& fill, const QColor& person, const zyn::IconThemeData& defaults, qreal dpr) {
    // The first five fields are the cache key and must cover everything the picture depends on, or
    // a row would get a badge drawn for another theme or screen.
    struct Drawn {
        QRgb fill, person;
        double opacity, size;
        qreal dpr;
        QImage image;
    };
    // One list for all rows. QImage shares its pixels between copies, so handing out an entry
    // copies no picture.
    static std::vector<Drawn> drawn;
    for (const Drawn& d : drawn)
        if (d.fill == fill.rgba() && d.person == person.rgba() && d.opacity == defaults.opacity && d.size == defaults.size && d.dpr == dpr)
            return d.image;
    // At a pixel ratio of 1.5 this is 30 by 30 pixels, while the ratio set on it lets the drawing
    // below keep to 20 by 20 units.
    QImage image(QSize(kBadge, kBadge) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage has undefined contents, and the circle leaves the corners untouched.
    image.fill(Qt::transparent);
    {
        // The painter ends with this block, before the image is copied into the list and returned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(0, 0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(badge);
        // The 12-unit icon is centred in the 20-unit badge, so it covers 4 to 16 on both axes.
        zyn::paintQuillaneIcon(p, QRectF(badge.center() - QPointF(6, 6), QSizeF(12, 12)), {zyn::QuillaneIcons::person, 12, person}, defaults);
    }
    // A theme or two, at a pixel ratio or two: a handful at most.
    if (drawn.size() >= 8) drawn.erase(drawn.begin());
    // The erase above drops the entry added longest ago, however often it is used, which keeps the
    // list at eight or fewer.
    drawn.push_back({fill.rgba(), person.rgba(), defaults.opacity, defaults.size, dpr, image});
    return image;
}

}  // namespace

QString meetingTranscriptTime(const QDateTime& value, HourCycle hourCycle) {
    const QDateTime local = value.toLocalTime();
    return hourCycle == HourCycle::twentyFour ? QuillaneDateFormat::formatHoursMinutes(local) : QuillaneDateFormat::format12HourHoursMinutes(local);
}

QStringList meetingTranscriptMetadataParts(const MeetingStub& meeting, HourCycle hourCycle) {
    const AppLocalizations& t = AppLocalizations::current();
    const QDateTime local = meeting.startedAt.toLocalTime();
    // The date is always written with the English locale, whatever the system's, while the length
    // below comes from the current localisation.
    const QString date = QuillaneDateFormat::englishLocale().toString(local, QStringLiteral("ddd, MMM d"));
    // Dividing by 60 drops the remainder: a count of 179 reads as 2 minutes. A meeting without a
    // duration is shown as in progress.
    const QString length = meeting.duration ? t.meetingTranscriptDuration(static_cast<int>(meeting.duration->count() / 60))
                                            : t.meetingTranscriptInProgress();
    return {date, meetingTranscriptTime(meeting.startedAt, hourCycle), length};
}

// ---- MeetingTranscriptTimelineItem ---------------------------------------------------------

MeetingTranscriptTimelineItem::MeetingTranscriptTimelineItem(UtteranceStub utterance, HourCycle hourCycle, QWidget* parent)
    : QWidget(parent), utterance_(std::move(utterance)), hourCycle_(hourCycle) {
    setObjectName(QStringLiteral("meetingTranscriptTimelineItem"));
    // Copy and Select All arrive as key events, so a click has to give the row the focus first.
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Without this QStaticText guesses the format, and text that looks like markup would be
    // rendered as such.
    for (QStaticText* text : {&name_, &dot_, &time_}) text->setTextFormat(Qt::PlainText);
    dot_.setText(QStringLiteral("\u2022"));
    // On a theme change the order matters: new fonts first, then the static texts prepared with
    // them, then the header placed from their new widths. The row's height may change too, hence
    // updateGeometry().
    zyn::QuillaneTheme::depend(this, [this] {
        applyTheme();
        for (QStaticText* text : {&name_, &dot_, &time_}) text->prepare(QTransform(), text == &name_ ? nameFont_ : metaFont_);
        placeHeader();
        laidOutWidth_ = -1;
        updateGeometry();
        update();
    });
    // The fonts must be set before show(), which measures the header with them. Passing false
    // keeps this first showing out of rebuilds().
    applyTheme();
    show(false);
}

void MeetingTranscriptTimelineItem::applyTheme() {
    const auto theme = zyn::QuillaneTheme::of(this);
    textFont_ = theme.textTheme().textMulti.toFont();
    nameFont_ = theme.textTheme().controlsSingle.toFont();
    metaFont_ = theme.textTheme().metadataSingle.toFont();
    const auto& colours = theme.colorScheme();
    fill_ = colours.fill;
    textPrimary_ = colours.textPrimary;
    textSecondary_ = colours.textSecondary;
    selection_ = colours.selection;
    iconDefaults_ = zyn::iconDefaultsAt(this);
    // An empty badge makes the next paint fetch one in the new colours.
    badge_ = QImage();
}

void MeetingTranscriptTimelineItem::placeHeader() {
    // The name, a faded dot and the time on one baseline, centred on the badge.
    const QFontMetrics nameMetrics(nameFont_), metaMetrics(metaFont_);
    // drawStaticText() takes the top left corner, so each text's own ascent is subtracted from the
    // shared baseline. With a name 16 high and an ascent of 12 the baseline is 2 + 12 = 14 and the
    // name's top is 2; metadata with an ascent of 10 starts at 4.
    const qreal baseline = (kBadge - nameMetrics.height()) / 2.0 + nameMetrics.ascent();
    nameAt_ = QPointF(kBadge + 8, baseline - nameMetrics.ascent());
    // Each x builds on the measured width of the text before it, so the name and dot must have
    // been set, and prepared with the current fonts, by now.
    dotAt_ = QPointF(nameAt_.x() + name_.size().width() + 6, baseline - metaMetrics.ascent());
    timeAt_ = QPointF(dotAt_.x() + dot_.size().width() + 6, dotAt_.y());
}

void MeetingTranscriptTimelineItem::setUtterance(const UtteranceStub& utterance) {
    // sync() calls this for each built row at every change of the model. Returning early keeps the
    // selection and the layout of rows whose utterance stayed the same.
    if (utterance == utterance_) return;
    utterance_ = utterance;
    show(true);
}

void MeetingTranscriptTimelineItem::show(bool counted) {
    if (counted) ++rebuilds_;
    name_.setText(speakerName());
    time_.setText(time());
    name_.prepare(QTransform(), nameFont_);
    time_.prepare(QTransform(), metaFont_);
    placeHeader();
    // The selection's offsets belong to the previous text and could lie beyond the end of the new
    // one.
    anchor_ = extent_ = -1;
    // No real width equals -1, so the next ensureLayout() runs even if the width is unchanged.
    laidOutWidth_ = -1;
    updateGeometry();
    update();
}

QString MeetingTranscriptTimelineItem::speakerName() const {
    // Speaker indices start at 0 and the shown numbers at 1.
    return AppLocalizations::current().meetingTranscriptSpeakerIdentifier(utterance_.speaker.index + 1);
}

QString MeetingTranscriptTimelineItem::time() const { return meetingTranscriptTime(utterance_.timestamp, hourCycle_); }

void MeetingTranscriptTimelineItem::ensureLayout(int width) const {
    // Only the width is compared. Code that changes the transcript or the font must set
    // laidOutWidth_ to -1, or the old lines stay.
    if (width == laidOutWidth_) return;
    laidOutWidth_ = width;
    text_.setText(utterance_.transcript);
    text_.setFont(textFont_);
    QTextOption option;
    // Lines break between words where possible, but a single word wider than the row is split
    // rather than running out of it.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_.setTextOption(option);
    text_.setCacheEnabled(true);
    // A width of 400 leaves 372 for the text; widths up to 28 still get 1, so the line width stays
    // positive.
    const qreal room = std::max(1, width - kTextIndent);
    qreal y = 0;
    text_.beginLayout();
    for (QTextLine line = text_.createLine(); line.isValid(); line = text_.createLine()) {
        line.setLineWidth(room);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    text_.endLayout();
    // Rounded up so that the last line is not cut: 33.2 becomes 34.
    textHeight_ = static_cast<int>(std::ceil(y));
}

int MeetingTranscriptTimelineItem::heightForWidth(int width) const {
    ensureLayout(width);
    // Everything but the text adds up to 44, so a text 34 high makes a row of 78. The two 2s are
    // the rule's overhang above and below the text, and the gap to the next row is part of this
    // one.
    return kBadge + kHeaderGap + 2 + textHeight_ + 2 + kItemGap;
}

QSize MeetingTranscriptTimelineItem::sizeHint() const {
    // A row that has no width yet is measured as if it were 400 wide.
    const int width = this->width() > 0 ? this->width() : 400;
    return QSize(width, heightForWidth(width));
}

// Painting, hit testing and textSpanRect() all start from this point, (28, 26), so that they agree
// on where a character stands.
QPointF MeetingTranscriptTimelineItem::textOrigin() const { return QPointF(kTextIndent, kBadge + kHeaderGap + 2); }

void MeetingTranscriptTimelineItem::paintEvent(QPaintEvent*) {
    // A height query for another width may have rebroken the lines since the last paint.
    ensureLayout(width());
    QPainter p(this);
    // The badge with its person, then the name, a faded dot and the time on one baseline.
    const qreal dpr = devicePixelRatioF();
    // The pixel ratio can change without a theme change, for instance when the window moves to
    // another screen.
    if (badge_.isNull() || badge_.devicePixelRatio() != dpr) badge_ = speakerBadge(fill_, textSecondary_, iconDefaults_, dpr);
    p.drawImage(QPointF(0, 0), badge_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(textPrimary_);
    p.setFont(nameFont_);
    p.drawStaticText(nameAt_, name_);
    p.setFont(metaFont_);
    p.setPen(faded(textSecondary_, 0.3));
    p.drawStaticText(dotAt_, dot_);
    p.setPen(textSecondary_);
    p.drawStaticText(timeAt_, time_);
    // The rule beside the text, under the badge's centre.
    const QPointF origin = textOrigin();
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    // The rule is 2 wide and centred on x = 10, the middle of the badge. It runs from 2 above the
    // text to 2 below it: for a text 34 high, from y = 24 to 62.
    p.drawRoundedRect(QRectF(kBadge / 2.0 - 1, origin.y() - 2, 2, textHeight_ + 4), 1, 1);
    // The text, with the selection.
    QVector<QTextLayout::FormatRange> selections;
    if (anchor_ >= 0 && extent_ >= 0 && anchor_ != extent_) {
        QTextLayout::FormatRange range;
        // Dragging backwards leaves the extent before the anchor: anchor 9 and extent 4 give start
        // 4 and length 5.
        range.start = std::min(anchor_, extent_);
        range.length = std::abs(extent_ - anchor_);
        range.format.setBackground(selection_);
        selections.push_back(range);
    }
    p.setPen(textPrimary_);
    text_.draw(&p, origin, selections);
}

int MeetingTranscriptTimelineItem::offsetAt(QPointF point) const {
    ensureLayout(width());
    const QPointF at = point - textOrigin();
    if (text_.lineCount() == 0) return 0;
    // Points above the text mean its start. Without this check they would match the first line
    // below and pick a character by their x.
    if (at.y() < 0) return 0;
    for (int i = 0; i < text_.lineCount(); ++i) {
        const QTextLine line = text_.lineAt(i);
        // Only the bottom edge is compared, because the lines are visited from top to bottom. A
        // point below the last one falls through to the end of the text.
        if (at.y() < line.y() + line.height()) return line.xToCursor(at.x());
    }
    return static_cast<int>(utterance_.transcript.size());
}

void MeetingTranscriptTimelineItem::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave the selection alone, so a right click can still copy it.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Anchor and extent start out equal, which counts as nothing selected, so a plain click clears
    // an earlier selection.
    anchor_ = extent_ = offsetAt(event->position());
    update();
}

void MeetingTranscriptTimelineItem::mouseMoveEvent(QMouseEvent* event) {
    // The anchor is negative when no press has set it or when a new utterance arrived during the
    // drag; the drag then selects nothing until the next press.
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0) return QWidget::mouseMoveEvent(event);
    extent_ = offsetAt(event->position());
    update();
}

QRect MeetingTranscriptTimelineItem::textSpanRect(int from, int to) const {
    ensureLayout(width());
    if (text_.lineCount() == 0) return QRect();
    const QTextLine line = text_.lineAt(0);
    const QPointF origin = textOrigin() + line.position();
    const qreal left = line.cursorToX(from), right = line.cursorToX(to);
    // The rectangle is rounded outwards to whole pixels, so it covers the characters completely.
    return QRectF(origin.x() + left, origin.y(), right - left, line.height()).toAlignedRect();
}

QString MeetingTranscriptTimelineItem::selectedText() const {
    if (anchor_ < 0 || extent_ < 0) return QString();
    return utterance_.transcript.mid(std::min(anchor_, extent_), std::abs(extent_ - anchor_));
}

void MeetingTranscriptTimelineItem::selectAll() {
    anchor_ = 0;
    extent_ = static_cast<int>(utterance_.transcript.size());
    update();
}

void MeetingTranscriptTimelineItem::copy() const {
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void MeetingTranscriptTimelineItem::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MeetingTranscriptTimelineItem::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copying = menu.addAction(QStringLiteral("Copy"), this, [this] { copy(); });
    copying->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, [this] { selectAll(); });
    menu.exec(event->globalPos());
}

// ---- MeetingTranscriptPage -----------------------------------------------------------------

MeetingTranscriptPage::MeetingTranscriptPage(Services services, QString meetingId, QString routePath, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), meetingId_(std::move(meetingId)), routePath_(std::move(routePath)) {
    setObjectName(QStringLiteral("meetingTranscriptPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    vm_ = services_.makeViewModel();
    const std::weak_ptr<bool> alive = alive_;
    QPointer<MeetingTranscriptPage> self(this);
    // An empty area fills the card until the meeting has been read.
    const auto initialize = [](std::shared_ptr<MeetingTranscriptViewModel> vm, QString id, std::weak_ptr<bool> alive,
                               QPointer<MeetingTranscriptPage> self) -> QCoro::Task<> {
        // The coroutine takes what it needs as parameters, which are copied into its frame.
        // Captures would live in the lambda object, which is gone once the constructor returns,
        // while the task may still be waiting. Its shared pointer also keeps the model alive
        // through the wait.
        auto initializing = vm->initialize(std::move(id));
        co_await std::move(initializing);
        // The page may have been destroyed while the meeting was being read.
        if (!alive.expired() && self) self->build();
    };
    kit::startDetached(initialize(vm_, meetingId_, alive, self));
}

MeetingTranscriptPage::~MeetingTranscriptPage() {
    // Reset first, so that a callback running from here on finds the page gone.
    alive_.reset();
    // The id is still 0 if the page goes away before build() has registered the listener.
    if (listener_) vm_->removeListener(listener_);
    vm_->dispose();
}

QString MeetingTranscriptPage::openTranscriptDetailsPath(const QString& meetingId) { return Paths::transcript(meetingId); }

bool MeetingTranscriptPage::isShownInsideAnotherRoute(const QString& routePath, const QString& meetingId) {
    // For meeting m1, "/transcripts/m1" is the page's own route and gives false, while
    // "/lists/7/transcripts/m1" gives true.
    return !routePath.startsWith(QLatin1Char('/') + Paths::transcript(meetingId));
}

void MeetingTranscriptPage::build() {
    const AppLocalizations& t = AppLocalizations::current();
    view_ = new kit::sliver::SliverScrollView(this);
    view_->setObjectName(QStringLiteral("meetingTranscriptScroll"));
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout()->addWidget(view_);

    header_ = new QWidget;
    header_->setObjectName(QStringLiteral("meetingTranscriptHeader"));
    auto* headerColumn = new QVBoxLayout(header_);
    headerColumn->setContentsMargins(28, 8, 28, 20);
    headerColumn->setSpacing(6);
    heading_ = new QLabel(t.meetingTranscriptCardTitle(), header_);
    heading_->setObjectName(QStringLiteral("meetingTranscriptHeading"));
    heading_->setWordWrap(true);
    headerColumn->addWidget(heading_);
    metadata_ = new QLabel(header_);
    metadata_->setObjectName(QStringLiteral("meetingTranscriptMetadata"));
    metadata_->setWordWrap(true);
    // Rich text is needed for the coloured dots that sync() writes between the parts.
    metadata_->setTextFormat(Qt::RichText);
    headerColumn->addWidget(metadata_);

    zyn::MutableSliverPageCardToolbar::Options bar;
    bar.initialAuxiliaryHeight = header_->sizeHint().height();
    if (isShownInsideAnotherRoute(routePath_, meetingId_)) {
        zyn::ToolbarButton::Props close;
        close.icon = zyn::QuillaneIcons::dismiss;
        // The handler holds its own copy of the function and needs nothing from the page; if none
        // was supplied, a press does nothing.
        const auto pop = services_.pop;
        close.onPressed = [pop] {
            if (pop) pop();
        };
        dismiss_ = new zyn::ToolbarButton(std::move(close), this);
        dismiss_->setObjectName(QStringLiteral("meetingTranscriptDismiss"));
        // The builder may be called after the button has been deleted, and then returns no
        // widgets.
        QPointer<QWidget> dismiss(dismiss_);
        bar.leadingActionsBuilder = [dismiss](bool) { return dismiss ? std::vector<QWidget*>{dismiss.data()} : std::vector<QWidget*>{}; };
    }
    auto* toolbar = new zyn::MutableSliverPageCardToolbar(*view_, t.meetingTranscriptCardTitle(), header_, std::move(bar));
    toolbar->setObjectName(QStringLiteral("meetingTranscriptToolbar"));

    // Room between the metadata and the first utterance.
    auto* gap = new QWidget;
    gap->setFixedHeight(12);
    view_->addBoxRow(gap);
    // Items are keyed by their index: a built row shows the utterance at its index.
    std::weak_ptr<MeetingTranscriptViewModel> model = vm_;
    const HourCycle hourCycle = services_.hourCycle;
    list_ = &view_->addList(
        [model, hourCycle](int index) -> QWidget* {
            const auto vm = model.lock();
            return new MeetingTranscriptTimelineItem(vm ? vm->utteranceAt(index) : UtteranceStub{}, hourCycle);
        },
        0);
    list_->setRebind([model](QWidget* row, int index) {
        if (const auto vm = model.lock()) static_cast<MeetingTranscriptTimelineItem*>(row)->setUtterance(vm->utteranceAt(index));
    });
    view_->setHorizontalMargins(28, 28);

    const std::weak_ptr<bool> alive = alive_;
    // Registered only now that the list and labels exist, since sync() writes to them.
    listener_ = vm_->addListener([this, alive] {
        if (!alive.expired()) sync();
    });
    zyn::QuillaneTheme::depend(this, [this] { style(); });
    style();
    sync();
}

void MeetingTranscriptPage::style() {
    const auto theme = zyn::QuillaneTheme::of(this);
    const auto& colours = theme.colorScheme();
    heading_->setFont(theme.textTheme().h2.toFont());
    for (QLabel* label : {heading_, metadata_}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, label == heading_ ? colours.textPrimary : colours.textSecondary);
        label->setPalette(palette);
    }
    metadata_->setFont(theme.textTheme().metadataSingle.toFont());
    // The dots' colour is part of the metadata's markup, so a new theme needs that text written
    // again.
    sync();
}

QString MeetingTranscriptPage::metadataText() const {
    const std::optional<MeetingStub>& meeting = vm_->meeting();
    // Built from the plain parts, so it carries none of the markup the label shows.
    return view_ && meeting ? meetingTranscriptMetadataParts(*meeting, services_.hourCycle).join(QStringLiteral(" \u2022 ")) : QString();
}

void MeetingTranscriptPage::sync() {
    // Before build() there is neither a label nor a list to fill.
    if (!view_) return;
    // The metadata: its three texts with a faded dot between them.
    if (const std::optional<MeetingStub>& meeting = vm_->meeting()) {
        const QColor dot = faded(zyn::QuillaneTheme::of(this).colorScheme().textSecondary, 0.3);
        QStringList parts;
        // The label reads its text as HTML, so characters such as < and & in the parts must be
        // escaped.
        for (const QString& part : meetingTranscriptMetadataParts(*meeting, services_.hourCycle)) parts << part.toHtmlEscaped();
        // The colour is filled into the separator before joining, so a percent sign within a part
        // is not taken for a placeholder.
        metadata_->setText(parts.join(QStringLiteral(" <span style=\"color:%1\">\u2022</span> ").arg(dot.name(QColor::HexArgb))));
    }
    const int count = vm_->utterancesCount();
    // The count is set before rows are looked up, so that the indices below exist in the list.
    list_->setCount(count);
    for (int i = 0; i < count; ++i)
        if (auto* item = static_cast<MeetingTranscriptTimelineItem*>(list_->rowFor(i))) item->setUtterance(vm_->utteranceAt(i));
}

MeetingTranscriptTimelineItem* MeetingTranscriptPage::itemAt(int index) const {
    // The cast relies on the list's builder making no other kind of row.
    return list_ ? static_cast<MeetingTranscriptTimelineItem*>(list_->rowFor(index)) : nullptr;
}

int MeetingTranscriptPage::itemCount() const { return list_ ? list_->childCount() : 0; }

}  // namespace quillane

#include "moc_meeting_transcript_page.cpp"
