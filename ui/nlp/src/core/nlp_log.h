#pragma once

// Logging of the recognizer through the engine's named loggers. A message is built only when its
// level is enabled. Lines that carry the user's text are logged at FINE or below.

#include "ui/zyn_logger/logger_registry.h"

#include <QString>

namespace nlp {

template <typename MakeMessage>
void logAt(const char* logger, zyn::Level level, MakeMessage&& makeMessage) {
    zyn::LoggerRegistry& registry = zyn::LoggerRegistry::current();
    // Without hierarchical levels every logger has the root's level: skip the lookup.
    if (!registry.hierarchicalLoggingEnabled() && !registry.root().isLoggable(level)) {
        return;
    }
    zyn::Logger& l = registry.logger(QString::fromLatin1(logger));
    if (l.isLoggable(level)) {
        l.log(level, makeMessage());
    }
}

template <typename MakeMessage>
void logFine(const char* logger, MakeMessage&& makeMessage) {
    logAt(logger, zyn::Level::FINE, std::forward<MakeMessage>(makeMessage));
}

template <typename MakeMessage>
void logFiner(const char* logger, MakeMessage&& makeMessage) {
    logAt(logger, zyn::Level::FINER, std::forward<MakeMessage>(makeMessage));
}

}  // namespace nlp
