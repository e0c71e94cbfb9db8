/*
 * Builds the whole graph of extractors and parsers for one set of options and runs texts through
 * it. The constructor refuses unsupported options and then creates the graph once; a recognition
 * call hands the text and the local reference time to the model at its end. The parts refer to one
 * another by address, so they live together in one heap object and depend on the order in which
 * they are declared. Preparing the patterns is a separate step that touches the two pattern tables
 * and not the graph.
 */
#include "ui/nlp/date_time_recognizer.h"

#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/base_date_period_extractor.h"
#include "ui/nlp/src/date_time/base_date_period_parser.h"
#include "ui/nlp/src/date_time/base_date_time_extractor.h"
#include "ui/nlp/src/date_time/base_date_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_date_time_period_parser.h"
#include "ui/nlp/src/date_time/base_date_time_parser.h"
#include "ui/nlp/src/date_time/base_merged_date_time_extractor.h"
#include "ui/nlp/src/date_time/base_set_extractor.h"
#include "ui/nlp/src/date_time/base_set_parser.h"
#include "ui/nlp/src/date_time/base_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_time_period_parser.h"
#include "ui/nlp/src/date_time/date_time_model.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/english_numeric.h"

#include <QStringList>

#include <exception>
#include <stdexcept>

namespace nlp {

// Which object sees the caller's options (`given`) and which none: the parsers' own extractors
// and the date and duration parsers are built without options.
struct DateTimeRecognizer::Assembly {
    // Members are constructed in the order of their declarations below, whatever order this list
    // has, so keep the two the same. Many parts receive pointers to their siblings, which means
    // that an Assembly must stay at one address: a copy or a move would leave the parts pointing
    // into the old object.
    explicit Assembly(DateTimeOptions given)
        : options(given),
          durationParser(numberParser),
          dateExtractor(numberParser, durationExtractor, holidayExtractor),
          dateTimeExtractor(given, dateExtractor, timeExtractor, durationExtractor, holidayExtractor),
          mergedDurationExtractor(given, true),
          mergedTimeExtractor(given),
          timePeriodExtractor(given),
          datePeriodExtractor(dateExtractor, durationExtractor),
          datePeriodParser(BaseDatePeriodParser::Parts{dateExtractor, dateParser, durationExtractor, durationParser,
                                                       numberParser},
                           given.inclusiveEndPeriod),
          dateParser(DateTimeOptions{}, numberParser, durationExtractor, durationParser, dateExtractor),
          timeParser(given),
          dateTimeParser(given, BaseDateTimeParser::Parts{dateExtractor, timeExtractor, holidayExtractor,
                                                          durationExtractor, dateParser, timeParser, durationParser,
                                                          numberParser}),
          dateTimePeriodExtractor(dateExtractor, timePeriodExtractor, durationExtractor, dateTimeExtractor, given,
                                  &holidayExtractor),
          dateTimePeriodParser(BaseDateTimePeriodParser::Parts{dateExtractor, dateParser, timePeriodExtractor,
                                                               timePeriodParser, timeExtractor, timeParser,
                                                               durationExtractor, durationParser, dateTimeExtractor,
                                                               dateTimeParser}),
          setExtractor(given, BaseSetExtractor::Parts{.dateExtractor = &dateExtractor,
                                                      .timeExtractor = &timeExtractor,
                                                      .dateTimeExtractor = &dateTimeExtractor,
                                                      .datePeriodExtractor = &datePeriodExtractor,
                                                      .timePeriodExtractor = &timePeriodExtractor,
                                                      .dateTimePeriodExtractor = &dateTimePeriodExtractor,
                                                      .durationExtractor = &durationExtractor}),
          setParser(given, BaseSetParser::Parts{.dateTimePeriod = {&dateTimePeriodExtractor, &dateTimePeriodParser},
                                                .datePeriod = {&datePeriodExtractor, &datePeriodParser},
                                                .timePeriod = {&timePeriodExtractor, &timePeriodParser},
                                                .dateTime = {&dateTimeExtractor, &dateTimeParser},
                                                .date = {&dateExtractor, &dateParser},
                                                .time = {&timeExtractor, &timeParser},
                                                .duration = {&durationExtractor, &durationParser}}),
          merged(given, BaseMergedDateTimeExtractor::SubExtractors{
                            .dateExtractor = &dateExtractor,
                            .timeExtractor = &mergedTimeExtractor,
                            .datePeriodExtractor = &datePeriodExtractor,
                            .durationExtractor = &mergedDurationExtractor,
                            .timePeriodExtractor = &timePeriodExtractor,
                            .dateTimePeriodExtractor = &dateTimePeriodExtractor,
                            .dateTimeExtractor = &dateTimeExtractor,
                            .setExtractor = &setExtractor,
                            .holidayExtractor = &holidayExtractor,
                        }),
          model(merged, MergedParserConfiguration{.givenOptions = given,
                                                  .dateParser = &dateParser,
                                                  .timeParser = &timeParser,
                                                  .dateTimeParser = &dateTimeParser,
                                                  .datePeriodParser = &datePeriodParser,
                                                  .timePeriodParser = &timePeriodParser,
                                                  .dateTimePeriodParser = &dateTimePeriodParser,
                                                  .durationParser = &durationParser,
                                                  .setParser = &setParser}) {}

    DateTimeOptions options;
    BaseNumberParser numberParser;
    // Shared by the date, period, date-time and set objects. It has no options, so the pattern
    // that DurationExtractor reserves for CalendarMode stays off here; the second argument
    // switches on the joining of neighbouring durations.
    DurationExtractor durationExtractor{DateTimeOptions{}, true};
    BaseHolidayExtractor holidayExtractor;
    BaseTimeExtractor timeExtractor{DateTimeOptions{}};
    BaseDurationParser durationParser;
    BaseDateExtractor dateExtractor;
    BaseDateTimeExtractor dateTimeExtractor;
    // Used by the merged extractor alone. It sees the caller's options, so with CalendarMode it
    // can find durations that the shared durationExtractor does not report to the other parts.
    DurationExtractor mergedDurationExtractor;
    // The counterpart of timeExtractor for the merged extractor; the other parts that look for
    // times get the one without options.
    BaseTimeExtractor mergedTimeExtractor;
    BaseTimePeriodExtractor timePeriodExtractor;
    BaseTimePeriodParser timePeriodParser;
    BaseDatePeriodExtractor datePeriodExtractor;
    // Constructed before dateParser, although it is given dateParser. Its constructor may
    // therefore bind that reference but must not call through it; swapping in a part that uses it
    // at once would read an object that does not exist yet.
    BaseDatePeriodParser datePeriodParser;
    BaseDateParser dateParser;
    BaseTimeParser timeParser;
    BaseDateTimeParser dateTimeParser;
    BaseDateTimePeriodExtractor dateTimePeriodExtractor;
    BaseDateTimePeriodParser dateTimePeriodParser;
    BaseSetExtractor setExtractor;
    BaseSetParser setParser;
    BaseMergedDateTimeExtractor merged;
    // Stays last: it is handed the merged extractor and the parsers above, and members are
    // destroyed in reverse order, so it goes before the objects it points to.
    DateTimeModel model;
};

namespace {

// The time-zone option would run a whole recognition and then end it with an error: refuse it
// up front instead.
DateTimeOptions supported(DateTimeOptions options) {
    if (!DateTimeRecognizer::supports(options)) {
        throw std::invalid_argument("DateTimeOptions::TimeZoneMode is not supported by DateTimeRecognizer");
    }
    return options;
}

}  // namespace

// Lets a caller test options beforehand instead of catching the exception from the constructor.
bool DateTimeRecognizer::supports(DateTimeOptions options) {
    return !options.match(DateTimeOptions::TimeZoneMode);
}

DateTimeRecognizer::DateTimeRecognizer(DateTimeOptions options)
    : assembly_(std::make_unique<Assembly>(supported(options))) {}

// Defined here because unique_ptr needs the complete Assembly type to delete it, and that type is
// complete in this source file.
DateTimeRecognizer::~DateTimeRecognizer() = default;

std::vector<ModelResult> DateTimeRecognizer::recognizeDateTime(const QString& text, const QDateTime& referenceTime) const {
    // Needs a name: an unnamed temporary would end at its semicolon, before the parse. As it
    // stands, the scope lasts until the result has been made.
    RecognitionScope scope;
    // The instant stays the same, but its calendar fields become local. A reference of 23:30 UTC
    // is 01:30 on the next day in a zone two hours ahead, and relative words then count from that
    // day.
    return assembly_->model.parse(text, referenceTime.toLocalTime());
}

void DateTimeRecognizer::preparePatterns() {
    // A pattern the native engine refuses (a look-behind nested in another) is only ever
    // searched by the core engine, compiled with the table.
    const auto prepare = [](const Regex& regex) {
        // The try encloses a single pattern, so a refused one is skipped and the loops carry on
        // with the next name. The lookup by name happens in the loops, outside the try, so an
        // exception from there still reaches the caller.
        try {
            regex->prepared();
        } catch (const std::exception&) {
        }
    };
    for (const QString& name : EnglishDateTime::definitionNames()) prepare(EnglishDateTime::regex(name));
    for (const QString& name : EnglishNumeric::definitionNames()) prepare(EnglishNumeric::regex(name));
}

}  // namespace nlp
