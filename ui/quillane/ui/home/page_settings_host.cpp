/*
 * Holds one panel widget without owning it and tells the listeners of a change only after the
 * current work. Each registration takes the next number, and its remover works only while that
 * number is the latest.
 */
#include "ui/quillane/ui/home/page_settings_host.h"

#include "kit/async/clock.h"

namespace quillane {

PageSettingsWidgetHost::PageSettingsWidgetHost(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {
    if (!post_) post_ = [](std::function<void()> work) { kit::currentTimers().startTimer(kit::Micros(0), std::move(work)); };
}

PageSettingsWidgetHost::~PageSettingsWidgetHost() { *alive_ = false; }

void PageSettingsWidgetHost::notifyLater() {
    std::weak_ptr<bool> alive = alive_;
    // The host may be gone before the posted work runs.
    post_([this, alive] {
        if (!alive.expired()) notifyListeners();
    });
}

std::function<void()> PageSettingsWidgetHost::setPageSettingsWidget(QWidget* view) {
    widget_ = view;
    notifyLater();
    // If two pages register as 1 and 2, the first one's remover finds 2 here and does nothing.
    const int generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    return [this, alive, generation] {
        if (!alive.expired()) unsetPageSettingsWidget(generation);
    };
}

void PageSettingsWidgetHost::unsetPageSettingsWidget(int generation) {
    // A page disposed after a newer page registered its panel leaves the newer one in place.
    if (generation != generation_) return;
    widget_ = nullptr;
    notifyLater();
}

void PageSettingsWidgetHost::dispose() {
    widget_ = nullptr;
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
