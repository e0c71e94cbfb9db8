// Encode and decode of a representative task event and of a 500-event batch, in our proto3 JSON
// codec and in libprotobuf's JSON utility, in one run. After the table it prints, for each pair,
// both times and the ratio libprotobuf / ours (above 1: ours is faster).

#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

namespace util = google::protobuf::util;
using zyn::JsonReadMode;
using zyn::Proto3Json;

// Builds an event with strings, a repeated field, nested messages, a negative number and an enum,
// so that the codecs go through several kinds of field. `i` varies the identifiers: 42 gives a
// uuid ending in 1042 and a ulid ending in 2. Starting at 1000 keeps the uuid's last group at 12
// digits for `i` up to 8999.
quillane::tasks::TaskEvent taskEvent(int i) {
  quillane::tasks::TaskEvent event;
  event.set_uuid("0b7f6e7c-3a1e-4d5b-9a41-5c2f6f1d" + std::to_string(1000 + i));
  event.set_ulid("01JFA6Z9M4Q2R8T0V5X7Y3B1C" + std::to_string(i % 10));
  event.set_sequence_id(static_cast<unsigned>(i));
  event.set_actor_uuid("5e0c2a9b-7d14-4f3e-8b6a-1c9d2e4f6a8b");
  auto* created = event.mutable_task_created();
  created->set_title("Prepare the quarterly review with the design team");
  created->set_assignee_uuid("9a8b7c6d-5e4f-4a3b-2c1d-0e9f8a7b6c5d");
  created->add_labels("work");
  created->add_labels("review");
  created->set_box_id("inbox");
  created->mutable_source()->set_uuid("mail");
  created->mutable_source()->set_url("https://mail.example.com/m/123");
  created->mutable_repetition()->mutable_weekly()->set_every(2);
  created->mutable_repetition()->mutable_weekly()->set_day_of_week(3);
  created->mutable_due()->set_date_with_time("2026-12-18T09:30:00.000Z");
  created->set_reminder_offset_in_minutes(-15);
  created->set_seen(quillane::tasks::TaskCreated::UNSEEN);
  return event;
}

// The events differ in their identifiers and sequence number; the rest of the content repeats 500
// times.
quillane::synchronizer::Batch batch() {
  quillane::synchronizer::Batch b;
  b.set_ref_id("ref-1");
  for (int i = 0; i < 500; ++i) {
    auto* e = b.add_events();
    e->set_ref_id("ref-1");
    *e->mutable_task_event() = taskEvent(i);
  }
  return b;
}

// Declared without a body: a benchmark on a type that has no specialisation below fails at link
// time.
template <class T>
const T& sample();

template <>
const quillane::tasks::TaskEvent& sample() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and later calls cost no construction.
  static const auto event = taskEvent(7);
  return event;
}

template <>
const quillane::synchronizer::Batch& sample() {
  static const auto b = batch();
  return b;
}

template <class T>
void oursEncode(benchmark::State& state) {
  // Fetched before the loop, so that building the sample is not timed.
  const T& message = sample<T>();
  for (auto _ : state) benchmark::DoNotOptimize(Proto3Json::writeText(message));
}

template <class T>
void libprotobufEncode(benchmark::State& state) {
  const T& message = sample<T>();
  for (auto _ : state) {
    // A new string for each iteration, so that growing the output is timed here too, as it is for
    // the text that writeText returns in oursEncode.
    std::string out;
    benchmark::DoNotOptimize(util::MessageToJsonString(message, &out));
    benchmark::DoNotOptimize(out);
  }
}

template <class T>
void oursDecode(benchmark::State& state) {
  // Both decoders read text written by our encoder, so each pair parses identical input.
  const std::string text = Proto3Json::writeText(sample<T>());
  T message;
  for (auto _ : state) {
    // One message is reused for the whole run. It has to be emptied so that an iteration does not
    // start from the fields of the one before; protobuf's Clear() keeps memory for reuse, in both
    // decoders alike.
    message.Clear();
    Proto3Json::mergeText(text, message, JsonReadMode::Lenient);
    benchmark::DoNotOptimize(message);
  }
}

template <class T>
void libprotobufDecode(benchmark::State& state) {
  const std::string text = Proto3Json::writeText(sample<T>());
  util::JsonParseOptions options;
  options.ignore_unknown_fields = true;
  T message;
  for (auto _ : state) {
    message.Clear();
    benchmark::DoNotOptimize(util::JsonStringToMessage(text, &message, options));
    benchmark::DoNotOptimize(message);
  }
}

using quillane::synchronizer::Batch;
using quillane::tasks::TaskEvent;

// The names matter to RatioReporter: the part before the first slash must be "ours" or
// "libprotobuf", and the rest must be spelled the same within a pair, or the pair is left out of
// the closing table.
BENCHMARK(oursEncode<TaskEvent>)->Name("ours/encode/TaskEvent");
BENCHMARK(libprotobufEncode<TaskEvent>)->Name("libprotobuf/encode/TaskEvent");
BENCHMARK(oursDecode<TaskEvent>)->Name("ours/decode/TaskEvent");
BENCHMARK(libprotobufDecode<TaskEvent>)->Name("libprotobuf/decode/TaskEvent");
BENCHMARK(oursEncode<Batch>)->Name("ours/encode/Batch500");
BENCHMARK(libprotobufEncode<Batch>)->Name("libprotobuf/encode/Batch500");
BENCHMARK(oursDecode<Batch>)->Name("ours/decode/Batch500");
BENCHMARK(libprotobufDecode<Batch>)->Name("libprotobuf/decode/Batch500");

// Console output as usual, then one line per pair with both figures and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Skips aggregates such as mean and median, and runs that measured nothing. With
      // repetitions, a later run of the same name overwrites the earlier one, so the last one
      // counts.
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      const std::string name = run.benchmark_name();
      // This value is in the run's time unit. None of the benchmarks sets one, so the default,
      // nanoseconds, applies; a Unit() call on a benchmark would make the "ns" in the table wrong.
      const double nsPerIteration = run.GetAdjustedRealTime();
      // Splits at the first slash: "ours/encode/Batch500" becomes codec "ours" and case
      // "encode/Batch500".
      const auto slash = name.find('/');
      times_[name.substr(slash + 1)][name.substr(0, slash)] = nsPerIteration;
    }
  }

  // Runs once after the last benchmark, when both halves of a pair have been collected whatever
  // order they ran in.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %14s %14s %8s\n", "case", "ours", "libprotobuf", "ratio");
    for (const auto& [what, byCodec] : times_) {
      const auto ours = byCodec.find("ours");
      const auto theirs = byCodec.find("libprotobuf");
      // A command-line filter can leave a case with one codec; it has no ratio, so it gets no
      // line.
      if (ours == byCodec.end() || theirs == byCodec.end()) continue;
      // With 1200 ns for ours and 3000 ns for libprotobuf the ratio is 3000 / 1200, printed as
      // 2.50x.
      std::printf("%-22s %11.0f ns %11.0f ns %7.2fx\n", what.c_str(), ours->second,
                  theirs->second, theirs->second / ours->second);
    }
  }

 private:
  // Case, then codec, then time. The map is sorted, so the decode lines come before the encode
  // lines.
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The reporter passed here takes the place of the default one, which is why its overrides call
  // ConsoleReporter first to keep the usual output.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
