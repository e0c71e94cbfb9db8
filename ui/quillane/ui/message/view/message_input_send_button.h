#pragma once

// The message box's round send button: a near-white arrow up on the accent colour (the bright
// button's own colours while pressed or focused). The pointer over it grows it to 110 % over
// 60 ms; leaving shrinks it back over 10 ms. A press sends.

#include <QWidget>

#include <functional>
#include <memory>

namespace kit {
template <class T>
class AnimatedValue;
}

namespace quillane {

class MessageInputSendButton final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 32;

    explicit MessageInputSendButton(std::function<void()> onSend, QWidget* parent = nullptr);
    ~MessageInputSendButton() override;

    // The growth as drawn: 1.0 at rest, up to 1.1 under the pointer.
    double shownScale() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onSend_;
    std::unique_ptr<kit::AnimatedValue<double>> growth_;
    bool pressed_ = false;
};

}  // namespace quillane
