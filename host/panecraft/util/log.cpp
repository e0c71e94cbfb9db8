/*
 * Routes each log line to a Qt logging category named after its target, creating the category on
 * first use and reusing it afterwards. The cache is shared by all threads under one mutex; the
 * message itself is written after that lock is released.
 */
#include "host/panecraft/util/log.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace panecraft {
namespace {

// Categories live for the whole process: Qt keeps a pointer to their name.
QLoggingCategory& categoryFor(std::string_view target) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<std::pair<QByteArray, QLoggingCategory*>>, std::less<>>
        categories;
    std::lock_guard lock(mutex);
    auto found = categories.find(target);
    if (found == categories.end()) {
        // The name bytes get their place on the heap first, so the pointer the category keeps
        // stays valid however the map changes.
        auto entry = std::make_unique<std::pair<QByteArray, QLoggingCategory*>>(
            QByteArray(target.data(), qsizetype(target.size())), nullptr);
        entry->second = new QLoggingCategory(entry->first.constData(), QtDebugMsg);
        found = categories.emplace(std::string(target), std::move(entry)).first;
    }
    return *found->second->second;
}

}  // namespace

void log(LogLevel level, std::string_view target, std::string_view message) {
    QLoggingCategory& category = categoryFor(target);
    const QString text = QString::fromUtf8(message.data(), qsizetype(message.size()));
    const QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (level) {
    // noquote() keeps Qt from wrapping the text in quotes and escaping it.
    case LogLevel::Debug: logger.debug(category).noquote() << text; break;
    case LogLevel::Info: logger.info(category).noquote() << text; break;
    case LogLevel::Warning: logger.warning(category).noquote() << text; break;
    case LogLevel::Error: logger.critical(category).noquote() << text; break;
    }
}

}  // namespace panecraft
