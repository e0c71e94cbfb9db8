#pragma once

// Frames shared by several screens: the box tab bars are sized in (`ZynTabBarScaffold`), the
// frame of the extra developer windows (`ExternalWindowScaffold`) and the card shown the first
// time a team page opens (`IntroductoryModal`).

#include <QMarginsF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zyn {
class ZynButton;
}

namespace quillane {

// What a tab bar is laid out in, in declared order: its maximum width, its outer padding, the
// padding around its tabs and around its search field.
struct ZynTabBarConstraints {
    double maxWidth = 0;
    QMarginsF padding, tabsPadding, searchPadding;
    friend bool operator==(const ZynTabBarConstraints&, const ZynTabBarConstraints&) = default;
};

// The builder's tab bar, centred: at most 2 × 52 + 670 (774) wide, 52 of padding left and
// right, no padding around the tabs or the search on this platform.
class ZynTabBarScaffold final : public QWidget {
public:
    using Builder = std::function<QWidget*(const ZynTabBarConstraints&)>;
    explicit ZynTabBarScaffold(Builder builder, QWidget* parent = nullptr);
    // The constraints for the theme's spacing token of 52.
    static ZynTabBarConstraints constraintsFor(double spacing);
    const ZynTabBarConstraints& constraints() const { return constraints_; }
    QWidget* tabBar() const { return bar_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZynTabBarConstraints constraints_;
    QPointer<QWidget> bar_;
};

// The content of a developer window on a transparent surface: 8 of margin around a box with
// corners of 8, the theme's background, one soft shadow (1 down, blur 6); the child fills it.
class ExternalWindowScaffold final : public QWidget {
public:
    static constexpr int kMargin = 8;
    static constexpr double kRadius = 8;
    explicit ExternalWindowScaffold(QWidget* child, QWidget* parent = nullptr);
    QRect boxRect() const { return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin); }
    QSize sizeHint() const override;

protected:
    // A child whose size changes asks the frame's parent to lay it out again.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
};

// A card 450 wide (32 of padding around it, corners of 20): a cover area over which the avatar
// sits half, the title, the description and a wide button. The cover comes from
// `coverImageBuilder` only when at least 540 of height is available (limited to 320 high);
// otherwise, or when it gives none, an empty 86-high band stands in its place.
class IntroductoryModal final : public QWidget {
public:
    static constexpr int kWidth = 450, kPadding = 32, kRadius = 20, kPlaceholderHeight = 86, kCoverLimit = 320, kRoomForCover = 540;
    struct Props {
        // Given the empty placeholder (full width, 86 high); none keeps the placeholder.
        std::function<QWidget*(QWidget* placeholder)> coverImageBuilder;
        QWidget* avatar = nullptr;
        int avatarSize = 48;
        QString title, description, buttonLabel;
        std::function<void()> onPressed;
    };
    explicit IntroductoryModal(Props props, QWidget* parent = nullptr);

    // Lays the card out for the height available to it (its barrier's).
    void setAvailableHeight(int height);
    bool showsCover() const { return cover_ && cover_ != placeholder_; }
    QWidget* coverArea() const { return cover_ ? cover_.data() : placeholder_.data(); }
    zyn::ZynButton* button() const { return button_; }
    QRect cardRect() const;
    int cardHeight() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void dress();
    int coverHeight() const;

    Props props_;
    std::optional<int> available_;
    QPointer<QWidget> placeholder_, cover_;
    bool builderAsked_ = false;
    zyn::ZynButton* button_;
};

}  // namespace quillane
