// Every recognition of the golden file (phrases from the tests, the benchmark's titles and
// vocabulary combinations, under the option sets the application uses) gives exactly the results
// recorded there. tests/data/make_golden.py writes the file; regenerate it only for an intended
// change of results.
#include "ui/nlp/date_time_recognizer.h"
#include "kit/json/json_parse.h"
#include "ui/nlp/tools/model_result_json.h"

#include <QDateTime>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

TEST(GoldenRecognitionsTest, EveryRecordedRecognitionIsUnchanged) {
    std::ifstream file(NLP_GOLDEN_PATH);
    ASSERT_TRUE(file) << "cannot read " << NLP_GOLDEN_PATH;
    const QDateTime reference(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime);
    std::map<std::pair<int, bool>, std::unique_ptr<nlp::DateTimeRecognizer>> recognizers;
    std::string line;
    int checked = 0;
    int differing = 0;
    while (std::getline(file, line)) {
        if (line.empty()) {
            continue;
        }
        const auto entry = kit::parseJson(line);
        const std::pair<int, bool> key{entry.at("options").get<int>(), entry.at("inclusiveEnd").get<bool>()};
        auto& recognizer = recognizers[key];
        if (!recognizer) {
            nlp::DateTimeOptions options;
            options.value = key.first;
            options.inclusiveEndPeriod = key.second;
            recognizer = std::make_unique<nlp::DateTimeRecognizer>(options);
        }
        const std::string phrase = entry.at("phrase").get<std::string>();
        const auto actual = nlp::modelResultsJson(recognizer->recognizeDateTime(QString::fromStdString(phrase), reference));
        ++checked;
        if (actual != entry.at("results")) {
            ++differing;
            ADD_FAILURE() << "options " << key.first << (key.second ? " inclusive end" : "") << ", \"" << phrase
                          << "\"\n  expected " << entry.at("results").dump() << "\n  actual   " << actual.dump();
            if (differing >= 20) {
                FAIL() << "more than 20 recognitions differ; stopped after " << checked;
            }
        }
    }
    EXPECT_GT(checked, 3000) << "the golden file is incomplete";
}

}  // namespace
