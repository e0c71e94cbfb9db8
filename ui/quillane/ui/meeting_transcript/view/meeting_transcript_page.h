#pragma once

// The transcript of one meeting: a scroll view holding the toolbar (titled "Meeting
// transcript", with its heading and the start date, time and length below it) and the
// timeline of utterances, each with its speaker, time and text. It follows the meeting live.

#include "ui/quillane/ui/meeting_transcript/meeting_transcript_view_model.h"
#include "ui/quillane/utils/hour_cycle.h"
#include "ui/zyn_design/src/theme/schemes.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QStaticText>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace kit::sliver {
class SliverScrollView;
class WidgetSliverList;
}  // namespace kit::sliver
namespace zyn {
class ToolbarButton;
}

namespace quillane {

// "Tue, Dec 15 • 14:05 • In progress" ("<minutes> minutes" once finished), in local time.
QStringList meetingTranscriptMetadataParts(const MeetingStub& meeting, HourCycle hourCycle);
// "14:06" on a 24-hour clock, "2:06 PM" on a 12-hour one.
QString meetingTranscriptTime(const QDateTime& value, HourCycle hourCycle);

// One utterance, painted: the speaker's badge, name and time over the text, which a rule in the
// badge's colour links to it. The text is laid out once per width and selects by dragging,
// copies with Ctrl+C, selects all with Ctrl+A and offers Copy and Select All on a right click.
class MeetingTranscriptTimelineItem final : public QWidget {
    Q_OBJECT
public:
    MeetingTranscriptTimelineItem(UtteranceStub utterance, HourCycle hourCycle, QWidget* parent = nullptr);
    // Changes what it shows only when the utterance differs.
    void setUtterance(const UtteranceStub& utterance);
    const UtteranceStub& utterance() const { return utterance_; }
    // How often it has shown another utterance.
    int rebuilds() const { return rebuilds_; }
    QString speakerName() const;
    QString time() const;
    QString selectedText() const;
    // Where the characters [from, to) of the text stand on its first line, in the item's
    // coordinates (empty when the text has no line).
    QRect textSpanRect(int from, int to) const;
    void selectAll();
    void copy() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void show(bool counted);
    // The theme's fonts, colours and icon defaults, read once per theme rather than at each paint.
    void applyTheme();
    // Where the name, the dot and the time stand (once per text and theme).
    void placeHeader();
    // Lays the text out at the item's width (once per width and text).
    void ensureLayout(int width) const;
    int offsetAt(QPointF point) const;
    QPointF textOrigin() const;

    UtteranceStub utterance_;
    HourCycle hourCycle_;
    QFont textFont_, nameFont_, metaFont_;
    QStaticText name_, dot_, time_;
    QPointF nameAt_, dotAt_, timeAt_;
    QColor fill_, textPrimary_, textSecondary_, selection_;
    zyn::IconThemeData iconDefaults_;
    QImage badge_;
    mutable QTextLayout text_;
    mutable int laidOutWidth_ = -1;
    mutable int textHeight_ = 0;
    int anchor_ = -1;
    int extent_ = -1;
    int rebuilds_ = 0;
};

class MeetingTranscriptPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::function<std::shared_ptr<MeetingTranscriptViewModel>()> makeViewModel;
        // Pops the current route (the toolbar's dismiss button).
        std::function<void()> pop;
        HourCycle hourCycle = HourCycle::twentyFour;
    };

    // `routePath`: the route this page is shown on ("/lists/<list>/transcripts/<meeting>").
    MeetingTranscriptPage(Services services, QString meetingId, QString routePath, QWidget* parent = nullptr);
    ~MeetingTranscriptPage() override;

    // The relative path that opens a meeting's transcript from the current route
    // ("transcripts/<meeting id>").
    static QString openTranscriptDetailsPath(const QString& meetingId);
    // True when the page is shown inside another route (it then has the dismiss button).
    static bool isShownInsideAnotherRoute(const QString& routePath, const QString& meetingId);

    MeetingTranscriptViewModel& viewModel() const { return *vm_; }
    // Once the view model has initialised.
    bool isReady() const { return view_ != nullptr; }
    zyn::ToolbarButton* dismissButton() const { return dismiss_; }
    // The metadata line's texts, joined by " • " (empty until the meeting has been read).
    QString metadataText() const;
    kit::sliver::SliverScrollView* scrollView() const { return view_; }
    // The built item of an utterance (none when it is not built).
    MeetingTranscriptTimelineItem* itemAt(int index) const;
    int itemCount() const;

private:
    void build();
    void sync();
    void style();

    Services services_;
    QString meetingId_;
    QString routePath_;
    std::shared_ptr<MeetingTranscriptViewModel> vm_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    kit::sliver::SliverScrollView* view_ = nullptr;
    kit::sliver::WidgetSliverList* list_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* metadata_ = nullptr;
    zyn::ToolbarButton* dismiss_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
