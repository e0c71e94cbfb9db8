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

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace quillane {

namespace {

constexpr int kBadge = 20;
constexpr int kTextIndent = kBadge + 8;
constexpr int kHeaderGap = 4;
constexpr int kItemGap = 16;

QColor faded(QColor colour, double opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// The badge, "Speaker <n>", a faded "•" and the time, on one baseline.
class TimelineHeader final : public QWidget {
public:
    explicit TimelineHeader(QWidget* parent) : QWidget(parent) {}
    void set(QString name, QString time) {
        name_ = std::move(name);
        time_ = std::move(time);
        update();
    }
    QSize sizeHint() const override { return QSize(kBadge, kBadge); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& colours = theme.colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF badge(0, 0, kBadge, kBadge);
        p.setPen(Qt::NoPen);
        p.setBrush(colours.fill);
        p.drawEllipse(badge);
        zyn::paintQuillaneIcon(p, QRectF(badge.center() - QPointF(6, 6), QSizeF(12, 12)), {zyn::QuillaneIcons::person, 12, colours.textSecondary},
                               zyn::iconDefaultsAt(this));
        const QFont nameFont = theme.textTheme().controlsSingle.toFont();
        const QFont metaFont = theme.textTheme().metadataSingle.toFont();
        const QFontMetrics nameMetrics(nameFont), metaMetrics(metaFont);
        const int baseline = (kBadge - nameMetrics.height()) / 2 + nameMetrics.ascent();
        int x = kBadge + 8;
        p.setFont(nameFont);
        p.setPen(colours.textPrimary);
        p.drawText(x, baseline, name_);
        x += nameMetrics.horizontalAdvance(name_) + 6;
        p.setFont(metaFont);
        p.setPen(faded(colours.textSecondary, 0.3));
        const QString dot = QStringLiteral("\u2022");
        p.drawText(x, baseline, dot);
        x += metaMetrics.horizontalAdvance(dot) + 6;
        p.setPen(colours.textSecondary);
        p.drawText(x, baseline, time_);
    }

private:
    QString name_, time_;
};

}  // namespace

QString meetingTranscriptTime(const QDateTime& value, HourCycle hourCycle) {
    const QDateTime local = value.toLocalTime();
    return hourCycle == HourCycle::twentyFour ? QuillaneDateFormat::formatHoursMinutes(local) : QuillaneDateFormat::format12HourHoursMinutes(local);
}

QStringList meetingTranscriptMetadataParts(const MeetingStub& meeting, HourCycle hourCycle) {
    const AppLocalizations& t = AppLocalizations::current();
    const QDateTime local = meeting.startedAt.toLocalTime();
    const QString date = QuillaneDateFormat::englishLocale().toString(local, QStringLiteral("ddd, MMM d"));
    const QString length = meeting.duration ? t.meetingTranscriptDuration(static_cast<int>(meeting.duration->count() / 60))
                                            : t.meetingTranscriptInProgress();
    return {date, meetingTranscriptTime(meeting.startedAt, hourCycle), length};
}

// ---- MeetingTranscriptTimelineItem ---------------------------------------------------------

MeetingTranscriptTimelineItem::MeetingTranscriptTimelineItem(UtteranceStub utterance, HourCycle hourCycle, QWidget* parent)
    : QWidget(parent), utterance_(std::move(utterance)), hourCycle_(hourCycle) {
    setObjectName(QStringLiteral("meetingTranscriptTimelineItem"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, kItemGap);
    column->setSpacing(kHeaderGap);
    header_ = new TimelineHeader(this);
    column->addWidget(header_);
    transcript_ = new QLabel(this);
    transcript_->setObjectName(QStringLiteral("meetingTranscriptText"));
    transcript_->setWordWrap(true);
    transcript_->setTextFormat(Qt::PlainText);
    transcript_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    transcript_->setContentsMargins(kTextIndent, 2, 0, 2);
    column->addWidget(transcript_);
    zyn::QuillaneTheme::depend(this, [this] {
        const auto theme = zyn::QuillaneTheme::of(this);
        transcript_->setFont(theme.textTheme().textMulti.toFont());
        QPalette palette = transcript_->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().textPrimary);
        palette.setColor(QPalette::Highlight, theme.colorScheme().selection);
        transcript_->setPalette(palette);
        update();
    });
    show(false);
}

void MeetingTranscriptTimelineItem::setUtterance(const UtteranceStub& utterance) {
    if (utterance == utterance_) return;
    utterance_ = utterance;
    show(true);
}

void MeetingTranscriptTimelineItem::show(bool counted) {
    if (counted) ++rebuilds_;
    static_cast<TimelineHeader*>(header_)->set(speakerName(), time());
    transcript_->setText(utterance_.transcript);
    updateGeometry();
}

QString MeetingTranscriptTimelineItem::speakerName() const {
    return AppLocalizations::current().meetingTranscriptSpeakerIdentifier(utterance_.speaker.index + 1);
}

QString MeetingTranscriptTimelineItem::time() const { return meetingTranscriptTime(utterance_.timestamp, hourCycle_); }

int MeetingTranscriptTimelineItem::heightForWidth(int width) const { return layout()->totalHeightForWidth(width); }

void MeetingTranscriptTimelineItem::paintEvent(QPaintEvent*) {
    // The rule beside the text, under the badge's centre.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(zyn::QuillaneTheme::of(this).colorScheme().fill);
    const QRect text = transcript_->geometry();
    p.drawRoundedRect(QRectF(kBadge / 2.0 - 1, text.top(), 2, text.height()), 1, 1);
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
        auto initializing = vm->initialize(std::move(id));
        co_await std::move(initializing);
        if (!alive.expired() && self) self->build();
    };
    kit::startDetached(initialize(vm_, meetingId_, alive, self));
}

MeetingTranscriptPage::~MeetingTranscriptPage() {
    alive_.reset();
    if (listener_) vm_->removeListener(listener_);
    vm_->dispose();
}

QString MeetingTranscriptPage::openTranscriptDetailsPath(const QString& meetingId) { return Paths::transcript(meetingId); }

bool MeetingTranscriptPage::isShownInsideAnotherRoute(const QString& routePath, const QString& meetingId) {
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
    metadata_->setTextFormat(Qt::RichText);
    headerColumn->addWidget(metadata_);

    zyn::MutableSliverPageCardToolbar::Options bar;
    bar.initialAuxiliaryHeight = header_->sizeHint().height();
    if (isShownInsideAnotherRoute(routePath_, meetingId_)) {
        zyn::ToolbarButton::Props close;
        close.icon = zyn::QuillaneIcons::dismiss;
        const auto pop = services_.pop;
        close.onPressed = [pop] {
            if (pop) pop();
        };
        dismiss_ = new zyn::ToolbarButton(std::move(close), this);
        dismiss_->setObjectName(QStringLiteral("meetingTranscriptDismiss"));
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
    sync();
}

QString MeetingTranscriptPage::metadataText() const {
    const std::optional<MeetingStub>& meeting = vm_->meeting();
    return view_ && meeting ? meetingTranscriptMetadataParts(*meeting, services_.hourCycle).join(QStringLiteral(" \u2022 ")) : QString();
}

void MeetingTranscriptPage::sync() {
    if (!view_) return;
    // The metadata: its three texts with a faded dot between them.
    if (const std::optional<MeetingStub>& meeting = vm_->meeting()) {
        const QColor dot = faded(zyn::QuillaneTheme::of(this).colorScheme().textSecondary, 0.3);
        QStringList parts;
        for (const QString& part : meetingTranscriptMetadataParts(*meeting, services_.hourCycle)) parts << part.toHtmlEscaped();
        metadata_->setText(parts.join(QStringLiteral(" <span style=\"color:%1\">\u2022</span> ").arg(dot.name(QColor::HexArgb))));
    }
    const int count = vm_->utterancesCount();
    list_->setCount(count);
    for (int i = 0; i < count; ++i)
        if (auto* item = static_cast<MeetingTranscriptTimelineItem*>(list_->rowFor(i))) item->setUtterance(vm_->utteranceAt(i));
}

MeetingTranscriptTimelineItem* MeetingTranscriptPage::itemAt(int index) const {
    return list_ ? static_cast<MeetingTranscriptTimelineItem*>(list_->rowFor(index)) : nullptr;
}

int MeetingTranscriptPage::itemCount() const { return list_ ? list_->childCount() : 0; }

}  // namespace quillane
