#pragma once

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/due_date/due_date_match_finder.h"
#include "ui/quillane/utils/error_reporter.h"
#include "ui/zyn_utils/local_date_time.h"
#include "ui/zyn_utils/tests/zyn_utils_test_support.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace quillane::testing {

// Berlin's local time on a fake clock set to a wall-clock time there.
struct BerlinClock {
    zyn::testing::TimeZoneScope zone{"Europe/Berlin"};
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};

    BerlinClock(int year, int month, int day, int hour = 12, int minute = 0) {
        clock.setNowMicros(zyn::LocalDateTime(year, month, day, hour, minute).microsecondsSinceEpoch());
    }
};

// The test program's recognizers, built once as an engine builds its own.
inline std::shared_ptr<DateTimeRecognizers> sharedRecognizers() {
    static const auto shared = std::make_shared<DateTimeRecognizers>();
    return shared;
}

class RecordingReporter : public ErrorReporter {
public:
    struct Report {
        QString message;
        QStringList fingerprint;
    };
    std::vector<Report> reports;
    void logException(std::exception_ptr error, const QString&, const QStringList& fingerprint) override {
        reports.push_back({kit::describeException(error), fingerprint});
    }
};

}  // namespace quillane::testing
