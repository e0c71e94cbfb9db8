#include "ui/quillane/business_logic/home_widgets/home_widget_service.h"

namespace quillane {

// Nothing ever arrives, and many may wait for it: the streams end only when cancelled.
kit::Stream<QString> NoopHomeWidgetService::widgetLinks() { return kit::Stream<QString>::never(); }
kit::Stream<HomeWidgetBackgroundAction> NoopHomeWidgetService::backgroundActions() {
    return kit::Stream<HomeWidgetBackgroundAction>::never();
}

}  // namespace quillane
