#pragma once

#include <QString>

#include <chrono>

namespace quillane {

class DurationFormatter {
public:
    // "MM:SS": whole minutes modulo 60 (hours are dropped) and whole seconds modulo 60, each
    // padded to two digits. 65 s gives 01:05; 1 h 2 min 3 s gives 02:03.
    static QString minutesSeconds(std::chrono::microseconds duration);
};

}  // namespace quillane
