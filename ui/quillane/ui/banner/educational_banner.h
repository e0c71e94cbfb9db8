#pragma once

// The banner view: the design system's banner with a book mark, the text, "Learn more" and the
// dismiss button, then a 16-pixel gap. It expands and fades in over 250 ms when its controller
// says not dismissed, and collapses when it says dismissed; at 0 it takes no room.

#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QWidget>

namespace quillane {

class EducationalBannerController;

class EducationalBanner final : public QWidget {
public:
    static constexpr std::int64_t kDurationMs = 250;
    struct Props {
        EducationalBannerController* controller = nullptr;  // outlives the view, or is replaced first
        QString text;
        QString link;
    };

    explicit EducationalBanner(Props props, QWidget* parent = nullptr);
    ~EducationalBanner() override;
    // A different controller: listened to instead, and its state shown at once.
    void setProps(Props props);

    // 0 hidden, 1 shown.
    double visibility() const { return visibility_.value(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void listen();
    void unlisten();
    void rebuild();
    void follow();
    void place();
    int fullHeight(int width) const;

    Props props_;
    std::uint64_t listener_ = 0;
    QPointer<QWidget> content_;
    kit::AnimatedValue<double> visibility_;
};

}  // namespace quillane
