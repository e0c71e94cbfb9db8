#pragma once

// Small shared pieces of the extractors and parsers.

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/numbers/base_number_parser.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <optional>
#include <vector>

namespace nlp {

namespace DateUtil {

// False for a date match that is a fragment of a neighbouring date or mixes separators.
bool validateMatch(const NlpMatch& match, const QString& text, const std::vector<Regex>& patterns,
                   const NlpRegex& rangeConnector);
bool StartsWithBasicDate(const QString& text, const std::vector<Regex>& patterns);
QString TrimStartRangeConnectorSymbols(const QString& text, const NlpRegex& pattern);

}  // namespace DateUtil

namespace MatchingUtil {

// The offset just after the pattern's match at the start of the text (blanks before allowed).
std::optional<qsizetype> GetAgoLaterIndex(const QString& text, const NlpRegex& pattern);
// The distance from the end of the text back to the pattern's match in its last word.
std::optional<qsizetype> GetTermIndex(const QString& text, const NlpRegex& pattern);
bool ContainsTermIndex(const QString& text, const NlpRegex& pattern);

}  // namespace MatchingUtil

namespace AgoLaterUtil {

// Appends at most one token: the duration widened over an ago/later word after it, or over an
// "in"/"within" word before it.
void ExtractorDurationWithBeforeAndAfter(const QString& text, const ExtractResult& duration, std::vector<Token>& tokens);

}  // namespace AgoLaterUtil

namespace QueryProcessor {

QString trimEnd(const QString& text, const QString& characters);

}  // namespace QueryProcessor

}  // namespace nlp
