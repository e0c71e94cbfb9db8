#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace zyn {

// The settings of an engine's image cache. The folder is shared by every engine of both
// processes; the limits on downloads are per engine.
struct ImageCacheConfig {
    // The cache key: the name of the folder under the application data folder.
    static constexpr const char* cacheKey = "customCacheKey";

    QString folder;  // absolute path of the cache folder
    std::chrono::microseconds stalePeriod = std::chrono::hours(24 * 30);
    int maxObjects = 200;
    // Every this many stores the folder is counted again (other processes' downloads included);
    // between, the engine's index is the running count.
    int trimRescanInterval = 50;
    int maxConcurrentDownloads = 10;
    std::int64_t maxBodyBytes = 20 * 1024 * 1024;
    std::chrono::microseconds transferTimeout = std::chrono::seconds(60);
    int maxRedirects = 5;
    // Decoded images larger than this are refused (QImageReader's allocation limit).
    int decodeAllocationLimitMiB = 128;
    int decodeThreads = 2;
    // The decoded pictures (those asked for at a bound) an engine keeps, in bytes of pixels:
    // past it the least recently shown go, and are decoded again when next shown.
    std::int64_t decodedBudgetBytes = 96 * 1024 * 1024;
    // How often noted last-use times go back to the folder.
    std::chrono::microseconds lastUseFlushPeriod = std::chrono::seconds(30);

    // The default: "customCacheKey" under the application data folder.
    static ImageCacheConfig defaults();
};

}  // namespace zyn
