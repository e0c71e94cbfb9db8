// Recognitions per second over 200 typical task titles (half of them with a date, time, range or
// repetition expression), with one reference time. The figure is the benchmark's items_per_second.
//   nlp_recognition_bench [--titles=<file, one title a line>] [Google Benchmark flags]
// BM_BuildRecognizer is the cost of a window's recognizer once the process has built one.
// ui/nlp/bench/compare_recognition.sh runs two builds of this program in turn on the same titles.
#include "ui/nlp/date_time_recognizer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <cstring>
#include <iostream>

namespace {

QStringList taskTitles() {
    const QStringList tasks = {
        u"buy milk"_qs, u"call mom"_qs, u"send the invoice to Acme"_qs, u"review pull request 42"_qs,
        u"book flights for the conference"_qs, u"renew passport"_qs, u"water the plants"_qs,
        u"prepare slides for the team meeting"_qs, u"pay rent"_qs, u"pick up the dry cleaning"_qs,
        u"write blog post about onboarding"_qs, u"fix the login bug"_qs, u"schedule dentist appointment"_qs,
        u"order new headphones"_qs, u"clean the garage"_qs, u"update the roadmap"_qs, u"reply to Sarah"_qs,
        u"cancel gym membership"_qs, u"plan the birthday party"_qs, u"back up the laptop"_qs,
    };
    const QStringList dates = {
        u"tomorrow"_qs,        u"next friday"_qs,         u"at 5pm"_qs,       u"in 3 days"_qs,
        u"on the 20th of next month"_qs, u"tomorrow at 9am"_qs, u"monday at noon"_qs, u"by friday"_qs,
        u"in 2 hours"_qs,      u"march 15"_qs,
        // Ranges and repetitions.
        u"next week"_qs,       u"from monday to friday"_qs, u"every tuesday"_qs, u"this weekend"_qs,
        u"in the morning"_qs,  u"rest of the month"_qs,   u"between 2 and 4pm"_qs, u"tomorrow evening"_qs,
        u"every day at 5pm"_qs, u"q3 2024"_qs,
    };
    QStringList titles;
    for (const QString& task : tasks) {
        for (int i = 0; i < 5; ++i) {
            titles << task;  // without a date expression
        }
        for (int i = 0; i < 5; ++i) {
            titles << task + u' ' + dates[(titles.size() + i) % dates.size()];
        }
    }
    return titles;  // 200 titles
}

QStringList benchmarkTitles(const QString& titlesFile) {
    if (titlesFile.isEmpty()) {
        return taskTitles();
    }
    QFile file(titlesFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::cerr << "cannot read " << titlesFile.toStdString() << '\n';
        std::exit(2);
    }
    QStringList titles;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            titles << QString::fromUtf8(line);
        }
    }
    return titles;
}

void BM_RecognizeTaskTitles(benchmark::State& state, const QStringList& titles) {
    const nlp::DateTimeRecognizer recognizer;
    const QDateTime reference(QDate(2024, 5, 15), QTime(10, 0), Qt::LocalTime);
    qsizetype found = 0;
    for (auto _ : state) {
        for (const QString& title : titles) {
            found += static_cast<qsizetype>(recognizer.recognizeDateTime(title, reference).size());
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * titles.size());
}

void BM_BuildRecognizer(benchmark::State& state) {
    const nlp::DateTimeRecognizer first;  // the process's first recognizer builds the shared tables
    for (auto _ : state) {
        nlp::DateTimeRecognizer recognizer;
        benchmark::DoNotOptimize(&recognizer);
    }
}
BENCHMARK(BM_BuildRecognizer)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QString titlesFile;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--titles=", 9) == 0) {
            titlesFile = QString::fromLocal8Bit(argv[i] + 9);
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
        return 1;
    }
    const QStringList titles = benchmarkTitles(titlesFile);
    benchmark::RegisterBenchmark("BM_RecognizeTaskTitles", BM_RecognizeTaskTitles, titles)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
