#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace kit {

// Tells when a widget's place or visibility in its window may have changed: the widget or an
// ancestor up to its window moved (a scroll view moving its content included), was resized,
// shown, hidden or given another parent. `changed` hears each such event as it comes (the owner
// measures after the frame); `reparented` hears the parent changes first, once the chain is
// watched again. A child object of `owner`, which it calls back.
class LayoutChainWatcher final : public QObject {
    Q_OBJECT
public:
    LayoutChainWatcher(QWidget* widget, QObject* owner, std::function<void()> changed, std::function<void()> reparented = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchChain();

    QPointer<QWidget> widget_;
    std::function<void()> changed_;
    std::function<void()> reparented_;
    std::vector<QPointer<QWidget>> chain_;
};

}  // namespace kit
