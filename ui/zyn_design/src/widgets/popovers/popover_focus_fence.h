#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zyn {

// The window's fence around its main content while popovers are open. It counts: every open
// popover raises it once and every close lowers it, and only the last close releases it and
// gives focus back to the widget that held it before the first popover opened (else to the
// main content). One per window (a child of the window's context): windows never share it.
class PopoverFocusFence final : public QObject {
    Q_OBJECT
public:
    static PopoverFocusFence& of(const QWidget* widget);

    void raise();
    void lower();
    int count() const { return count_; }
    bool isRaised() const { return count_ > 0; }

    // The main content (the blocker's container): it cannot take focus while the fence is up.
    void setMainContent(QWidget* content) { content_ = content; }
    QWidget* mainContent() const { return content_; }

signals:
    void changed();

private:
    explicit PopoverFocusFence(QObject* parent) : QObject(parent) {}
    void onFocusChanged(QWidget* old, QWidget* now);

    int count_ = 0;
    QPointer<QWidget> content_;
    QPointer<QWidget> holder_;
    QPointer<QWidget> lastOutside_;
};

// True while a popover of `widget`'s window is showing.
bool isPopoverOpen(const QWidget* widget);

// Puts a window's main content inside the fence: while a popover is open, focus that lands in
// `content` goes back out to where it was.
void PopoverFocusBlocker(QWidget* content);

}  // namespace zyn
