#pragma once

// The screen before a dictation or meeting: the tutorial ("Get the most out of Talk") until
// dismissed, then one step per missing permission with its button, over three soft blurred
// shapes that drift back and forth.

#include "ui/quillane/ui/talk/talk_setup_view_model.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace kit {
class AnimationDriver;
}
namespace zyn {
class ZynButton;
}

namespace quillane::talk {

// Three shapes around the centre, skewed, blurred together; one value runs 0 → 1 → 0 over 5 s
// each way while shown.
class TalkSetupBackground final : public QWidget {
    Q_OBJECT
public:
    explicit TalkSetupBackground(QWidget* parent = nullptr);
    ~TalkSetupBackground() override;
    double progress() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<kit::AnimationDriver> driver_;
};

// A centred, wrapped text that slides when it changes: the new text fades in from 4 px to the
// right, the old fades out moving 3 px to the left, over 175 ms.
class SlidingText final : public QWidget {
    Q_OBJECT
public:
    SlidingText(QFont font, int maxWidth, QWidget* parent = nullptr);
    ~SlidingText() override;
    void setText(const QString& text);
    const QString& text() const { return text_; }
    void setColor(const QColor& color);
    void setTextFont(const QFont& font);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textHeight(const QString& text, int width) const;
    QFont font_;
    int maxWidth_;
    QColor color_;
    QString text_, old_;
    std::unique_ptr<kit::AnimationDriver> slide_;
};

class TalkSetup final : public QWidget {
    Q_OBJECT
public:
    explicit TalkSetup(std::shared_ptr<TalkSetupViewModel> viewModel, QWidget* parent = nullptr);
    ~TalkSetup() override;

    QWidget* tutorial() const { return tutorial_; }
    QWidget* permissions() const { return permissions_; }
    zyn::ZynButton* tutorialButton() const { return letsGo_; }
    zyn::ZynButton* permissionButton() const { return permissionButton_; }
    zyn::ZynButton* continueButton() const { return continue_; }
    // "" while no counter shows.
    QString stepCounter() const;
    QString title() const;
    QString description() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildTutorial();
    void buildPermissions();
    void restyle();
    void sync();
    void pressPermission();

    std::shared_ptr<TalkSetupViewModel> vm_;
    zyn::ChangeNotifier::ListenerId listener_ = 0;
    TalkSetupBackground* background_ = nullptr;
    QWidget* tutorial_ = nullptr;
    QWidget* permissions_ = nullptr;
    zyn::ZynButton* letsGo_ = nullptr;
    SlidingText* tutorialTitle_ = nullptr;
    std::vector<QLabel*> bullets_;
    std::vector<QWidget*> bulletIcons_;
    QLabel* counter_ = nullptr;
    SlidingText* title_ = nullptr;
    SlidingText* description_ = nullptr;
    zyn::ZynButton* permissionButton_ = nullptr;
    zyn::ZynButton* continue_ = nullptr;
    // 1 shows the tutorial, 0 the permissions; cross-fades in 175 ms.
    std::unique_ptr<kit::AnimationDriver> fade_;
    bool showingTutorial_ = true;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane::talk
