#pragma once

// The survey's terms row: a checkbox and the label "I agree to the Quillane Terms of Use and
// Privacy Policy" whose two links open their pages. A click on the row outside the links toggles
// the box; while a link is hovered or pressed the row ignores clicks.
#include <QWidget>

#include <functional>

namespace zyn {
class ZynCheckboxButtonBase;
}

namespace quillane {

class TermsLabel;

inline const QString kTermsOfUseLink = QStringLiteral("Quillane Terms of Use");
inline const QString kPrivacyPolicyLink = QStringLiteral("Privacy Policy");

class TermsOfServiceCheckbox final : public QWidget {
    Q_OBJECT
public:
    struct Props {
        bool value = false;
        std::function<void()> onToggle;
        std::function<void()> onTermsTapped;
        std::function<void()> onPrivacyTapped;
    };
    explicit TermsOfServiceCheckbox(Props props, QWidget* parent = nullptr);
    void setValue(bool value);
    bool value() const { return props_.value; }
    TermsLabel& label() const { return *label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();

    Props props_;
    zyn::ZynCheckboxButtonBase* box_;
    TermsLabel* label_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// The label with its two links, laid out by QTextLayout; it reports link clicks and whether a
// link is hovered or pressed.
class TermsLabel final : public QWidget {
    Q_OBJECT
public:
    explicit TermsLabel(QWidget* parent = nullptr);
    bool linkActive() const { return hoveredLink_ >= 0 || pressedLink_ >= 0; }
    // The link's rectangle (0 terms, 1 privacy) on its first line, in the label's coordinates.
    QRectF linkRect(int link) const;
    std::function<void(int link)> onLinkTapped;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Laid;
    Laid layoutFor(double width) const;
    int linkAt(QPointF point) const;

    int hoveredLink_ = -1;
    int pressedLink_ = -1;
};

}  // namespace quillane
