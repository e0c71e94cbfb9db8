#pragma once

// What the quick-command window reads of a source app: its shown name and icon, the source app
// of the application in front, and the icon's bytes.
#include "ui/quillane/database/source_app.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace zyn {
class ImageCacheService;
}

namespace quillane {

class SourceAppsRepository;

class SourceAppExtensions {
public:
    explicit SourceAppExtensions(const SourceApp& app) : app_(app) {}
    // The name of the first entry whose locale is exactly "default".
    std::optional<QString> localizedName() const;
    // The URL of the first icon whose size is exactly "64x64".
    std::optional<QString> mediumIconUrl() const;

private:
    const SourceApp& app_;
};

class GetSourceAppForApplicationIdUseCase {
public:
    explicit GetSourceAppForApplicationIdUseCase(std::shared_ptr<SourceAppsRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<std::optional<SourceApp>> call(QString applicationId);

private:
    std::shared_ptr<SourceAppsRepository> repository_;
};

// The icon's bytes from the engine's image cache: the cached file, else downloaded into it.
class GetSourceAppIconFromUrlUseCase {
public:
    explicit GetSourceAppIconFromUrlUseCase(std::shared_ptr<zyn::ImageCacheService> images) : images_(std::move(images)) {}
    QCoro::Task<QByteArray> call(QString url);

private:
    std::shared_ptr<zyn::ImageCacheService> images_;
};

}  // namespace quillane
