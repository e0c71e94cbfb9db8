#include "ui/quillane/business_logic/app_services/link_generators.h"

#include <QUrl>

namespace quillane {

QString UrlGenerator::link(const QString& kind, const QString& id) const {
    // Encoded here, segment by segment: QUrl would leave a "/" of the id as a separator.
    return QStringLiteral("https://") + appHost_ + u'/' + kind + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString UrlGenerator::getListUrl(const QString& listId) const { return link(QStringLiteral("lists"), listId); }
QString UrlGenerator::getTaskUrl(const QString& taskId) const { return link(QStringLiteral("tasks"), taskId); }

bool IsValidSharedContentUseCase::call(const QString& text, SharedContentKind kind) const {
    if (kind == SharedContentKind::other) return true;
    // The bare host covers the one after "https://" as well.
    return appHost_.isEmpty() || !text.contains(appHost_);
}

}  // namespace quillane
