#pragma once

#include <QCoreApplication>

namespace quillane {

// Delivers what is posted and what it posts in turn, `rounds` times over.
inline void pumpPostedEvents(int rounds = 20) {
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

}  // namespace quillane
