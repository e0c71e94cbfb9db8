#pragma once

#include "ui/quillane/ui/document/make/zynpowers_make_writer.h"

#include <QStringList>

namespace quillane::make_testing {

// A writer that writes nothing and notes "start" and "dispose" in the given log.
class LoggingWriter final : public MakeWriter {
public:
    explicit LoggingWriter(QStringList& log) : log_(log) {}
    QCoro::Task<> start() override {
        log_ << QStringLiteral("start");
        co_return;
    }
    void dispose() override { log_ << QStringLiteral("dispose"); }

private:
    QStringList& log_;
};

}  // namespace quillane::make_testing
