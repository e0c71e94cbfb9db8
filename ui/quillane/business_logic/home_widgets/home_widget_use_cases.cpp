/*
 * Picks out the widget links that ask for a new task and narrows the service's link stream to
 * them. Both predicates read a link through the same parser and refuse it if it is malformed, too
 * short or lacks the flag; the streams pass matching links on unchanged.
 */
#include "ui/quillane/business_logic/home_widgets/home_widget_use_cases.h"

#include "kit/async/stream_operators.h"

#include <QUrl>
#include <QUrlQuery>

namespace quillane {

namespace {

struct WidgetLink {
    QStringList segments;
    bool createNewTask = false;
};

std::optional<WidgetLink> parse(const QString& link) {
    // Strict mode rejects a malformed link instead of repairing it.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    WidgetLink parsed;
    parsed.segments = url.path().split(u'/', Qt::SkipEmptyParts);
    parsed.createNewTask = QUrlQuery(url).queryItemValue(QStringLiteral("createNewTask"), QUrl::FullyDecoded) == QStringLiteral("true");
    return parsed;
}

}  // namespace

bool isCreateOnInboxLink(const QString& link, WatchHomeWidgetMode mode) {
    const auto parsed = parse(link);
    if (!parsed || parsed->segments.isEmpty() || !parsed->createNewTask) return false;
    return parsed->segments.last() == (mode == WatchHomeWidgetMode::today ? QStringLiteral("today") : QStringLiteral("inbox"));
}

bool isCreateNewTaskInListLink(const QString& link, const QString& documentId) {
    const auto parsed = parse(link);
    // Two segments are needed before the last but one can be read.
    if (!parsed || parsed->segments.size() < 2 || !parsed->createNewTask) return false;
    const auto& s = parsed->segments;
    return s[s.size() - 2] == QStringLiteral("lists") && s.last() == documentId;
}

kit::Stream<QString> WatchCreateOnInboxFromHomeWidgetUseCase::call(WatchHomeWidgetMode mode) {
    return kit::where(service_->widgetLinks(), [mode](const QString& link) { return isCreateOnInboxLink(link, mode); });
}

kit::Stream<QString> WatchCreateNewTaskFromHomeWidgetUseCase::call(QString documentId) {
    // The id is captured by value because the stream outlives this call.
    return kit::where(service_->widgetLinks(), [documentId](const QString& link) { return isCreateNewTaskInListLink(link, documentId); });
}

}  // namespace quillane
