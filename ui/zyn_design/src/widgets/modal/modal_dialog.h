#pragma once

#include "kit/widgets/overlay_host.h"

#include <QMargins>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <variant>

namespace kit {
class BoxScrollView;
}

namespace zyn {

class FormInputCheckbox;

// The scrim of a modal: black at 54 %.
inline constexpr QRgb kModalBarrierColor = 0x8A000000;

// How a modal stands over the window.
struct ZynModalOptions {
    QRgb barrierColor = kModalBarrierColor;
    // Around the content (8 on every side when none).
    std::optional<QMarginsF> padding;
    // The content's top at this share of the padded area's height (none: centred).
    std::optional<double> top;
    // The route's identity for route listeners (compared by address).
    const void* settings = nullptr;
    // What the content paints outside its box (a shadow around it): the box is what is placed,
    // centred or at `top`, and a press outside the box closes the modal.
    QMargins outset;
};

// Shows `builder`'s content centred in the window inside `padding` (8 on every side) over a
// dismissible barrier named "Dismiss": a click on it, or Escape, closes the modal with no
// value; the content closes it with a value through closeModal().
QCoro::Task<std::any> showZynModalAny(QWidget* context, std::function<QWidget*()> builder,
                                      std::optional<QMarginsF> padding = std::nullopt);
QCoro::Task<std::any> showZynModalAny(QWidget* context, std::function<QWidget*()> builder, ZynModalOptions options);
template <class T>
QCoro::Task<std::optional<T>> showZynModal(QWidget* context, std::function<QWidget*()> builder,
                                           std::optional<QMarginsF> padding = std::nullopt) {
    std::any result = co_await showZynModalAny(context, std::move(builder), padding);
    if (!result.has_value()) co_return std::nullopt;
    co_return std::any_cast<T>(std::move(result));
}
bool closeModal(QWidget* inside, std::any result = {});

struct ModalDialogAction {
    QString key;  // the button's identity (its object name)
    QString label;
    std::function<void()> onTap;
    bool isDestructive = false;  // counts for the primary action only
};

struct ModalDialogVariantGeneric {
    std::function<void(bool)> onDoNotShowAgainChanged;
    std::optional<QString> doNotShowAgainLabel;
};
struct ModalDialogVariantCheckbox {
    QString label;
    bool value = false;
    std::function<void(bool)> onChanged;
};
using ModalDialogVariant = std::variant<ModalDialogVariantGeneric, ModalDialogVariantCheckbox>;

// The standard confirmation card: 480 wide (on a phone held upright: the whole width given), title, description, the variant's part, then the
// secondary (outline) and primary (bright, or the red pill when destructive) buttons at the end.
class ModalDialog final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        QString title;
        std::optional<QString> description;
        ModalDialogVariant variant = ModalDialogVariantGeneric{};
        ModalDialogAction primaryAction;
        ModalDialogAction secondaryAction;
    };
    explicit ModalDialog(Props props, QWidget* parent = nullptr);
    // The don't-show-again checkbox, when the variant has one.
    FormInputCheckbox* doNotShowAgain() const { return doNotShowAgain_; }
    QWidget* primaryButton() const { return primary_; }
    QWidget* secondaryButton() const { return secondary_; }

    // The scrolling view holding the column; the card is never higher than it is given.
    kit::BoxScrollView* scrollView() const { return scroll_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Props props_;
    int padding_ = 32;
    bool mobile_ = false;
    kit::BoxScrollView* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    FormInputCheckbox* doNotShowAgain_ = nullptr;
    QWidget* primary_ = nullptr;
    QWidget* secondary_ = nullptr;
    bool doNotShowAgainValue_ = false;
};

}  // namespace zyn
