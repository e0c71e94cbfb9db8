// Prints the recognizer's results for a text as JSON, for tests and for debugging recognition:
//   nlp_recognize [--reference 2024-05-15T10:00:00] [--options 16777216] [--inclusive-end] <text>
#include "ui/nlp/date_time_recognizer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <iostream>
#include <memory>
#include <stdexcept>

namespace {

nlohmann::ordered_json toJson(const nlp::ModelResult& result) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    if (result.resolution) {
        for (const nlp::StringMap& value : result.resolution->values) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            for (const auto& [key, text] : value.entries()) {
                entry[key.toStdString()] = text.toStdString();
            }
            values.push_back(entry);
        }
    }
    nlohmann::ordered_json json;
    json["Text"] = result.text.toLower().toStdString();
    json["Start"] = result.start;
    json["End"] = result.end;
    json["TypeName"] = result.typeName.toStdString();
    json["Resolution"] = result.resolution ? nlohmann::ordered_json{{"values", values}} : nlohmann::ordered_json::object();
    return json;
}

int usage() {
    std::cerr << "usage: nlp_recognize [--reference <ISO local date-time>] [--options <bits>] [--inclusive-end] <text>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QDateTime reference = QDateTime::currentDateTime();
    nlp::DateTimeOptions options;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--reference" && i + 1 < args.size()) {
            reference = QDateTime::fromString(args[++i], Qt::ISODate);
            if (!reference.isValid()) {
                std::cerr << "invalid reference time\n";
                return 2;
            }
        } else if (args[i] == u"--options" && i + 1 < args.size()) {
            bool ok = false;
            options.value = args[++i].toInt(&ok, 0);
            if (!ok) {
                std::cerr << "invalid options\n";
                return 2;
            }
        } else if (args[i] == u"--inclusive-end") {
            options.inclusiveEndPeriod = true;
        } else {
            words << args[i];
        }
    }
    if (words.isEmpty()) {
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
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& result : recognizer->recognizeDateTime(words.join(u' '), reference)) {
            out.push_back(toJson(result));
        }
        std::cout << out.dump(2) << '\n';
    } catch (const std::exception& e) {
        std::cerr << "recognition failed: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
