#pragma once

// The card below a list's title that leads to the transcript of the meeting recorded into the
// list: a pill with the conversation badge, "Meeting transcript" over the meeting's date and
// length, and a round button ("Open meeting transcript"). The card and its button open the
// transcript; so do Space and Enter on the focused card.

#include "kit/widgets/animated_value.h"
#include "ui/quillane/ui/document/page/meeting_stub.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace zyn {
class ZynButton;
}

namespace quillane {

// The meeting's date and length ("Mar 4, 2031 · 42 min"; the date alone while it runs).
QString meetingTranscriptMetadata(const MeetingStub& meeting);

class DocumentPageMeetingCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    DocumentPageMeetingCard(MeetingStub meeting, std::function<void(const QString& meetingId)> openTranscript, QWidget* parent = nullptr);

    const MeetingStub& meeting() const { return meeting_; }
    zyn::ZynButton* openButton() const { return button_; }
    // Hovered or pressed: the card's background shows and the button points on.
    bool isEmphasised() const { return hovered_ || pressed_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open();
    void refresh();

    MeetingStub meeting_;
    std::function<void(const QString&)> openTranscript_;
    bool hovered_ = false, pressed_ = false;
    kit::AnimatedValue<double> background_;
    zyn::ZynButton* button_ = nullptr;
};

}  // namespace quillane
