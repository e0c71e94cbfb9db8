#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

namespace kit {

enum class TraversalDirection { up, down, left, right };

// The directional pick among candidate rectangles (all in one coordinate system): only
// candidates whose centre lies that way from the current rectangle's centre count; among them
// those overlapping the current rectangle's band (its rows for left and right, its columns for
// up and down) come first, nearest along the axis; without any in the band, the one whose
// centre is nearest. Answers the candidate's index, or -1.
int pickDirectional(const QRectF& current, const QList<QRectF>& candidates, TraversalDirection direction);

// Qt's focus stays the truth for keys and input methods; a FocusNode is a handle on the widget
// that takes it, with a listener for focus changes and the "can request focus" switch.
class FocusNode final : public QObject {
    Q_OBJECT
public:
    explicit FocusNode(QWidget* widget, QString debugLabel = {});

    QWidget* widget() const { return widget_; }
    const QString& debugLabel() const { return label_; }
    bool hasFocus() const;
    void requestFocus();
    void unfocus();
    // Off: the widget takes no focus (its focus policy becomes NoFocus) and drops focus it has.
    void setCanRequestFocus(bool can);
    bool canRequestFocus() const { return canRequest_; }
    // Off: Tab skips the widget, which may still take focus by request.
    void setSkipTraversal(bool skip);

signals:
    void focusChanged(bool hasFocus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> widget_;
    QString label_;
    Qt::FocusPolicy policy_;
    bool canRequest_ = true;
    bool skipTraversal_ = false;
};

// A focus scope on a container: autofocus gives its first focusable widget focus when it is
// shown; a fence keeps Tab and directional moves inside it.
class FocusScope final : public QObject {
    Q_OBJECT
public:
    explicit FocusScope(QWidget* container, bool autofocus = false, bool fence = false);

    QWidget* container() const { return container_; }
    bool isFence() const { return fence_; }
    // The widgets inside that take Tab focus, in focus-chain order.
    QList<QWidget*> traversable() const;
    // The nearest fence at or above the widget, or null.
    static FocusScope* fenceOf(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> container_;
    bool autofocus_;
    bool fence_;
};

// Moves focus from the focus widget of `from`'s window to the directional pick among the
// traversable widgets of its fence (else of its window; widgets under a
// vertical-direction-blocking container are left out of up and down moves). True when focus
// moved.
bool moveFocus(QWidget* from, TraversalDirection direction);

// Keeps vertical directional moves from entering a container.
void blockVerticalDirectionalFocus(QWidget* container, bool block = true);

}  // namespace kit
