// The patterns' prefilters (what every match of a pattern must contain) answer many of the
// recognizer's searches without running them. Over every phrase of the golden file, under each
// of its option sets, each search so answered is run all the same: none may find a match.
#include "ui/nlp/date_time_recognizer.h"
#include "kit/json/json_parse.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/english_numeric.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"
#include "ui/zyn_native_regex/native_regex.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The golden file's phrases by option set (options value, inclusive end).
std::map<std::pair<int, bool>, std::vector<QString>> goldenPhrasesByOptions() {
    std::map<std::pair<int, bool>, std::vector<QString>> phrases;
    std::ifstream file(NLP_GOLDEN_PATH);
    EXPECT_TRUE(file) << "cannot read " << NLP_GOLDEN_PATH;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty()) {
            const auto entry = nlohmann::json(kit::parseJson(line));
            phrases[{entry.at("options").get<int>(), entry.at("inclusiveEnd").get<bool>()}].push_back(
                QString::fromStdString(entry.at("phrase").get<std::string>()));
        }
    }
    return phrases;
}

TEST(PrefilterAuditTest, NoPrefilterRulesOutASearchOfTheGoldenPhrasesThatMatches) {
    const auto phrases = goldenPhrasesByOptions();
    ASSERT_EQ(phrases.size(), 3u) << "the golden file's option sets";
    const QDateTime reference(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime);
    zyn::PrefilterAuditScope audit;
    size_t recognized = 0;
    for (const auto& [options, texts] : phrases) {
        nlp::DateTimeOptions set;
        set.value = options.first;
        set.inclusiveEndPeriod = options.second;
        const nlp::DateTimeRecognizer recognizer(set);
        for (const QString& text : texts) {
            recognized += recognizer.recognizeDateTime(text, reference).size();
        }
    }
    for (size_t i = 0; i < std::min<size_t>(audit.misses().size(), 20); ++i) {
        const auto& miss = audit.misses()[i];
        ADD_FAILURE() << "ruled out, but matches: \"" << miss.text.toStdString() << "\" by "
                      << miss.pattern.left(300).toStdString();
    }
    EXPECT_TRUE(audit.misses().empty()) << audit.misses().size() << " searches ruled out wrongly";
    EXPECT_GT(recognized, 1000u);
    EXPECT_GT(audit.ruledOut(), 10000u) << "the prefilters answer hardly any search";
}

// Every pattern of the tables, on both engines, against every golden phrase as given and in
// lower case (the form the recognizer searches): not only the searches a recognition happens to
// make.
TEST(PrefilterAuditTest, NoPatternOfTheTablesIsRuledOutOnAGoldenPhraseItMatches) {
    QSet<QString> texts;
    for (const auto& [options, phrases] : goldenPhrasesByOptions()) {
        for (const QString& phrase : phrases) {
            texts.insert(phrase);
            texts.insert(phrase.toLower());
        }
    }
    ASSERT_GT(texts.size(), 1000);
    std::vector<nlp::Regex> patterns;
    for (const QString& name : nlp::EnglishDateTime::definitionNames()) {
        patterns.push_back(nlp::EnglishDateTime::regex(name));
    }
    for (const QString& name : nlp::EnglishNumeric::definitionNames()) {
        patterns.push_back(nlp::EnglishNumeric::regex(name));
    }
    zyn::PrefilterAuditScope audit;
    for (const nlp::Regex& pattern : patterns) {
        // The one pattern with a nested look-behind runs on the core engine only.
        const bool native = [&] {
            try {
                pattern->prepared();
                return true;
            } catch (const std::out_of_range&) {
                return false;
            }
        }();
        for (const QString& text : texts) {
            pattern->firstMatch(text);
            if (native) {
                nlp::RegExpComposer::getMatchesSimple(*pattern, text);
            }
        }
    }
    for (size_t i = 0; i < std::min<size_t>(audit.misses().size(), 20); ++i) {
        const auto& miss = audit.misses()[i];
        ADD_FAILURE() << "ruled out, but matches: \"" << miss.text.toStdString() << "\" by "
                      << miss.pattern.left(300).toStdString();
    }
    EXPECT_TRUE(audit.misses().empty()) << audit.misses().size() << " searches ruled out wrongly";
    EXPECT_GT(audit.ruledOut(), 100000u);
}

}  // namespace
