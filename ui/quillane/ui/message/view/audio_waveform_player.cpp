/*
 * Puts a play button, a waveform and a time label in one row, all reading the same view model.
 * Clicks, keys and drags go straight to the view model; its notifications come back to refresh(),
 * which rewrites the time and repaints the two children, and these read state and progress while
 * painting. The children hold plain references, so the player's shared pointer has to keep the
 * view model alive while they can paint or take input.
 */
#include "ui/quillane/ui/message/view/audio_waveform_player.h"

#include "ui/quillane/business_logic/messages/chat_message.h"
#include "ui/quillane/design_system/components/audio_waveform/audio_waveform_painter.h"
#include "ui/quillane/ui/message/audio_waveform_player_view_model.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillane {

namespace {

constexpr int kHeight = 32;
constexpr int kButton = 32;

QColor nearWhite() { return QColor::fromRgba(0xFFF7F7FF); }

// The round play/pause button: near-white on a translucent lilac in the own bubble at rest, the
// theme's fill otherwise and while hovered or pressed.
class PlayButton final : public QWidget {
public:
    PlayButton(AudioWaveformPlayerViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
        setObjectName(QStringLiteral("audioMessagePlay"));
        setFixedSize(kButton, kButton);
        // Hover repaints the button when the pointer enters or leaves; paintEvent() asks
        // underMouse() and would otherwise keep the old colours.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // Reached by Tab only: a click leaves the focus where it was, so the button returns to its
        // resting look once the pointer is gone.
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool atRest = !underMouse() && !pressed_ && !hasFocus();
        QColor background = colours.fill, foreground = colours.textPrimary;
        if (vm_.own() && atRest) {
            background = QColor::fromRgba(0xFFDEDDF9);
            // Replaces the opaque alpha of the line above: 61 of 255 lets about three quarters of
            // the bubble show through.
            background.setAlpha(61);
            foreground = nearWhite();
        } else if (!atRest) {
            background = colours.fillStrong;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const zyn::QuillaneIconData& icon = vm_.state() == AudioPlayerState::playing ? zyn::QuillaneIcons::pause : zyn::QuillaneIcons::play;
        // 16 pixels of icon with 8 on each side make up the 32 of kButton; change them together.
        zyn::paintQuillaneIcon(painter, QRectF(8, 8, 16, 16), {icon, 16, foreground}, zyn::iconDefaultsAt(this));
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Pressing another button during a left press sets this to false and so cancels the click.
        pressed_ = event->button() == Qt::LeftButton;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Qt sends the release here even when the pointer has left, so the place is checked:
        // letting go outside cancels the click.
        const bool click = pressed_ && rect().contains(event->position().toPoint());
        pressed_ = false;
        update();
        if (click) vm_.press();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            vm_.press();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    AudioWaveformPlayerViewModel& vm_;
    bool pressed_ = false;
};

// The waveform's bars for its width, lit up to the played part; a horizontal drag seeks at its
// start and at every move (a click without a move does not).
class WaveformSeeker final : public QWidget {
public:
    WaveformSeeker(AudioWaveformPlayerViewModel& vm, QWidget* parent) : QWidget(parent), vm_(vm) {
        setObjectName(QStringLiteral("audioMessageWaveform"));
        setMinimumHeight(kHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const zyn::ColorScheme colours = zyn::QuillaneTheme::of(this).colorScheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = vm_.own() ? nearWhite() : colours.textSecondary;
        AudioWaveformPainter(vm_.backgroundAudioWaveformData(width()), vm_.progress(), colour).paint(painter, QSizeF(size()));
    }
    void mousePressEvent(QMouseEvent* event) override {
        pressX_ = event->position().x();
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        const double x = event->position().x();
        // Pressed at 50, a move to 51 is ignored; a move to 52 starts the drag, seeking to 50 and
        // then to 52. Once dragging, a move of one pixel seeks too.
        if (!dragging_ && std::abs(x - pressX_) < 2) return;
        if (!dragging_) {
            dragging_ = true;
            vm_.seekAudioMessage(width(), pressX_);
        }
        vm_.seekAudioMessage(width(), x);
    }

private:
    AudioWaveformPlayerViewModel& vm_;
    double pressX_ = 0;
    bool dragging_ = false;
};

}  // namespace

AudioWaveformPlayer::AudioWaveformPlayer(const ChatMessage& message, std::shared_ptr<AudioWaveformPlayerViewModel> viewModel, bool owned,
                                         QWidget* parent)
    : QWidget(parent), vm_(std::move(viewModel)), owned_(owned) {
    setObjectName(QStringLiteral("audioMessagePlayer"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    play_ = new PlayButton(*vm_, this);
    waveform_ = new WaveformSeeker(*vm_, this);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("audioMessageTime"));
    time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(play_);
    row->addSpacing(14);
    // Only the waveform stretches: in a row 300 wide with a time 40 wide it gets 300 - 32 - 14 - 6
    // - 40 = 208.
    row->addWidget(waveform_, 1);
    row->addSpacing(6);
    row->addWidget(time_);
    // Comes after the three children exist, since refresh() uses them all, and before
    // initialize(), so that a notification sent from there is heard.
    listener_ = vm_->addListener([this] { refresh(); });
    // A view model kept by the host is already initialised when the row is made again; it is left
    // alone, so its playback isn't restarted.
    if (message.mediaUrl && message.metadata && !vm_->initialized()) vm_->initialize(*message.mediaUrl, message.id, *message.metadata);
    zyn::QuillaneTheme::depend(this, [this] { refresh(); });
    refresh();
}

AudioWaveformPlayer::~AudioWaveformPlayer() {
    // The listener holds a bare pointer to this widget, which a shared view model can outlive.
    // Removing it before dispose() also means that nothing sent while disposing reaches a widget
    // being destroyed.
    vm_->removeListener(listener_);
    if (owned_) vm_->dispose();
}

QString AudioWaveformPlayer::timeText() const { return time_->text(); }

void AudioWaveformPlayer::refresh() {
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    time_->setFont(theme.textTheme().metadataSingle.toFont());
    QPalette palette = time_->palette();
    palette.setColor(QPalette::WindowText, vm_->own() ? nearWhite() : theme.colorScheme().textSecondary);
    time_->setPalette(palette);
    // As wide as its widest reading, so the waveform keeps its width while it counts down.
    time_->setMinimumWidth(QFontMetrics(time_->font()).horizontalAdvance(QStringLiteral("00:00")) + 2);
    time_->setText(vm_->formattedAudioTimeLeft());
    play_->update();
    waveform_->update();
}

}  // namespace quillane

#include "moc_audio_waveform_player.cpp"
