/*
 * Copies an extraction into a parse result and attaches the resolved value.
 */
#include "ui/nlp/src/date_time/parser_interfaces.h"

namespace nlp {

DateTimeParseResult makeParseResult(const ExtractResult& er, std::shared_ptr<DateTimeResolutionResult> value) {
    DateTimeParseResult pr;
    pr.start = er.start;
    pr.length = er.length;
    pr.text = er.text;
    pr.type = er.type;
    pr.data = er.data;
    // Read the timex before the move below empties the pointer; a null value gives an empty timex.
    pr.timexStr = value ? value->timex : QString();
    pr.value = std::move(value);
    return pr;
}

}  // namespace nlp
