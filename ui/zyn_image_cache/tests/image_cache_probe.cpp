// A second process on a cache folder, for the tests: `zyn-image-cache-probe <folder> fetch|evict
// <url>`. fetch prints the number of bytes it got; evict removes the URL. Exit 0 on success.
#include "kit/http/testing/await_network.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    zyn::ImageCacheConfig config;
    config.folder = args[1];
    zyn::ImageCacheService service(config);
    try {
        if (args[2] == "fetch") {
            const QByteArray bytes = kit::testing::awaitNetwork(service.bytesForUrl(args[3]));
            QTextStream(stdout) << bytes.size() << "\n";
        } else if (args[2] == "evict") {
            kit::testing::awaitNetwork(service.evictFromCache(args[3]));
        } else {
            return 2;
        }
    } catch (const std::exception& e) {
        QTextStream(stderr) << e.what() << "\n";
        return 1;
    }
    return 0;
}
