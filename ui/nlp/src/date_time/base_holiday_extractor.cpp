/*
 * Turns each match of the holiday pattern into a token with metadata and merges the tokens into
 * results of type date, some of which are then retyped as ranges.
 */
#include "ui/nlp/src/date_time/base_holiday_extractor.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/token.h"

namespace nlp {

ExtractResults BaseHolidayExtractor::extractDateTime(const QString& text, const QDateTime&) const {
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"HolidayRegex">(), text)) {
        Metadata metadata;
        // Only the weekend form stores a name, with a matched year appended: "thanksgiving" and
        // "2024" give "thanksgiving 2024".
        if (m.getGroup(u"holidayWeekend"_qs).success()) {
            metadata.isHolidayWeekend = true;
            metadata.isHolidayRange = true;
            metadata.holidayName = m.groupValue(u"holiday"_qs);
            if (m.getGroup(u"year"_qs).success()) {
                metadata.holidayName += u' ' + m.groupValue(u"year"_qs);
            }
        }
        metadata.isHoliday = true;
        tokens.push_back(Token{text, m.index, m.end(), metadata});
    }
    ExtractResults results = Token::mergeAllTokens(std::move(tokens), text, u"date"_qs);
    // The merge gives one type to everything, so ranges are told apart afterwards by their
    // metadata.
    for (ExtractResult& r : results) {
        if (r.metadata && r.metadata->isHolidayRange) {
            r.type = u"daterange"_qs;
        }
    }
    return results;
}

}  // namespace nlp
