/*
 * Starts the command line tool as a separate process and checks its exit code, its JSON output and
 * its error text. Both tests go through runTool(), so they cover argument handling as well as
 * recognition.
 */
#include "kit/testing/qstring_printer.h"

#include "kit/json/json_parse.h"

#include <QProcess>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QString::fromUtf8(NLP_RECOGNIZE_PATH), arguments);
    ToolRun run;
    // The wait has no time limit. It returns false when the tool could not be started, and
    // exitCode then keeps its -1, which matches neither expected code.
    if (!tool.waitForFinished(-1)) {
        return run;
    }
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput().toStdString();
    run.err = tool.readAllStandardError().toStdString();
    return run;
}

TEST(RecognizeToolTest, PrintsTheAssembledRecognizersResults) {
    const ToolRun run = runTool({u"--reference"_qs, u"2024-05-15T10:00:00"_qs, u"--inclusive-end"_qs, u"call"_qs, u"mom"_qs,
                             u"tomorrow"_qs, u"5-6pm"_qs, u"and"_qs, u"every"_qs, u"tuesday"_qs});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto json = nlohmann::json(kit::parseJson(run.out));
    ASSERT_EQ(json.size(), 2u) << run.out;
    EXPECT_EQ(json[0]["Text"], "tomorrow 5-6pm");
    // The arguments are joined by single spaces. "call mom " takes 9 characters, and the 14 of
    // "tomorrow 5-6pm" end at index 22, so End is the last character and not the one after it.
    EXPECT_EQ(json[0]["Start"], 9);
    EXPECT_EQ(json[0]["End"], 22);
    EXPECT_EQ(json[0]["TypeName"], "datetimeV2.datetimerange");
    EXPECT_EQ(json[0]["Resolution"]["values"][0]["timex"], "(2024-05-16T17,2024-05-16T18,PT1H)");
    EXPECT_EQ(json[0]["Resolution"]["values"][0]["end"], "2024-05-16 18:00:00");
    EXPECT_EQ(json[1]["Text"], "every tuesday");
    EXPECT_EQ(json[1]["TypeName"], "datetimeV2.set");
    EXPECT_EQ(json[1]["Resolution"]["values"][0]["timex"], "XXXX-WXX-2");
}

TEST(RecognizeToolTest, RefusesThePreviewOptionWithItsReason) {
    const ToolRun run = runTool({u"--options"_qs, u"8388608"_qs, u"tomorrow"_qs});
    EXPECT_EQ(run.exitCode, 2);
    // A refusal leaves standard output empty, so a caller that reads JSON there gets no partial
    // result.
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("TimeZoneMode is not supported"), std::string::npos) << run.err;
}

}  // namespace
