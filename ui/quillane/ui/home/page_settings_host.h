#pragma once

// The slot through which the open page hands its settings panel (a list's emoji and cover, a
// team's image) to the home page's side window pane.

#include "ui/quillane/utils/change_notifier.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace quillane {

class PageSettingsWidgetHost final : public DisposeAwareChangeNotifier {
public:
    // Schedules the notification after the current work (`post` runs a callback later; by
    // default a zero timer of the current context).
    explicit PageSettingsWidgetHost(std::function<void(std::function<void()>)> post = {});
    ~PageSettingsWidgetHost() override;

    QWidget* pageSettingsWidget() const { return widget_; }
    int generation() const { return generation_; }

    // Holds `view` and gives the remover that clears it, unless a newer view was set since.
    std::function<void()> setPageSettingsWidget(QWidget* view);
    void unsetPageSettingsWidget(int generation);
    void dispose() override;

private:
    void notifyLater();

    std::function<void(std::function<void()>)> post_;
    QPointer<QWidget> widget_;
    int generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
