#pragma once

#include "kit/async/fake_clock.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace zyn::testing {

// A registry made current, its console output captured line by line, and a fake clock at a
// chosen local time.
class LoggerFixture {
public:
    LoggerFixture() {
        registry.setConsoleOutput([this](const QByteArray& line) { lines.append(line); });
    }
    void setLocalTime(const QDateTime& local) {
        clock.setNowMicros(local.toMSecsSinceEpoch() * 1000);
    }

    kit::FakeClock clock;
    LoggerRegistry registry;
    QList<QByteArray> lines;

private:
    kit::ClockScope clockScope_{clock, clock};
    LoggerRegistryScope registryScope_{registry};
};

}  // namespace zyn::testing
