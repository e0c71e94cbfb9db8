// Prints the recognizer's results for a text as JSON, for tests and for debugging recognition:
//   nlp_recognize [--reference 2024-05-15T10:00:00] [--options 16777216] [--inclusive-end] <text>
// With --lines it reads one text a line from standard input and prints one JSON line for each:
// {"phrase": <text>, "results": [...]}.
#include "ui/nlp/date_time_recognizer.h"
#include "ui/nlp/tools/model_result_json.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: nlp_recognize [--reference <ISO local date-time>] [--options <bits>] [--inclusive-end] "
                 "(<text> | --lines)\n";
    // Exit code 2 means bad arguments or options, 1 a failure during recognition, 0 success.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Without --reference the results depend on the current time, so repeatable output needs a
    // fixed one.
    QDateTime reference = QDateTime::currentDateTime();
    nlp::DateTimeOptions options;
    QStringList words;
    bool lines = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--reference" && i + 1 < args.size()) {
            reference = QDateTime::fromString(args[++i], Qt::ISODate);
            if (!reference.isValid()) {
                std::cerr << "invalid reference time\n";
                return 2;
            }
        } else if (args[i] == u"--options" && i + 1 < args.size()) {
            bool ok = false;
            // Base 0 takes the base from the prefix: 16 and 0x10 mean the same.
            options.value = args[++i].toInt(&ok, 0);
            if (!ok) {
                std::cerr << "invalid options\n";
                return 2;
            }
        } else if (args[i] == u"--inclusive-end") {
            // Kept apart from the bits in value, so the order of this flag and --options does not
            // matter.
            options.inclusiveEndPeriod = true;
        } else if (args[i] == u"--lines") {
            lines = true;
        } else {
            words << args[i];
        }
    }
    // Exactly one of text and --lines must be given. With both, the test reads false == false,
    // with neither true == true, and either way the usage is printed.
    if (words.isEmpty() == !lines) {
        return usage();
    }
    std::unique_ptr<nlp::DateTimeRecognizer> recognizer;
    try {
        recognizer = std::make_unique<nlp::DateTimeRecognizer>(options);
    } catch (const std::invalid_argument& e) {
        std::cerr << "unsupported options: " << e.what() << '\n';
        return 2;
    }
    try {
        if (lines) {
            std::string line;
            while (std::getline(std::cin, line)) {
                const QString text = QString::fromStdString(line);
                nlohmann::ordered_json entry;
                // Holds the line's own bytes. If they are not UTF-8, dump() throws, and the
                // handler below ends the run with code 1; lines already printed stay.
                entry["phrase"] = line;
                entry["results"] = nlp::modelResultsJson(recognizer->recognizeDateTime(text, reference));
                std::cout << entry.dump() << '\n';
            }
            return 0;
        }
        // Joining with blanks lets the text be passed without quotes.
        std::cout << nlp::modelResultsJson(recognizer->recognizeDateTime(words.join(u' '), reference)).dump(2) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "recognition failed: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
