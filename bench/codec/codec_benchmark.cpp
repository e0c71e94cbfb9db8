// Encode and decode of one representative IPC method-call message: the standard codec against
// libprotobuf's binary form of the same content. Prints both and the codec/protobuf ratio.
#include "kit/codec/standard_codec.h"
#include "ipc_method_call.pb.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using panecraft::StandardMethodCodec;
using panecraft::Value;
using panecraft::ValueMap;

// Both builders size their attachment from this, so the two formats always carry the same bulk
// payload.
constexpr std::size_t kAttachmentSize = 4096;
const char* const kTags[] = {"inbox", "today", "focus"};

// Must stay equal to protobuf_message() field by field, since a value changed in only one of them
// makes the ratio compare different content.
Value codec_message() {
    Value::List arguments;
    for (int i = 0; i < 3; ++i) {
        Value::List tags;
        for (const char* tag : kTags) tags.emplace_back(tag);
        // The cast comes before the shift because the last number, 1 << 36 for i = 2, does not fit
        // in 32 bits; the three values are 2^20, 2^28 and 2^36.
        arguments.emplace_back(ValueMap{{Value("name"), Value("argument-" + std::to_string(i))},
                                        {Value("number"), Value(std::int64_t(1) << (20 + i * 8))},
                                        {Value("tags"), Value(std::move(tags))}});
    }
    return Value(ValueMap{
        {Value("clientId"), Value("0f8fad5b-d9cb-469f-a165-70867728950e")},
        {Value("type"), Value(0)},
        {Value("id"), Value(48213)},
        {Value("channel"), Value("TasksSyncEngine")},
        {Value("methodName"), Value("sendEvent")},
        {Value("arguments"), Value(std::move(arguments))},
        {Value("attachment"), Value(std::vector<std::uint8_t>(kAttachmentSize, 0x5A))},
    });
}

quillane::bench::IpcMethodCall protobuf_message() {
    quillane::bench::IpcMethodCall message;
    message.set_client_id("0f8fad5b-d9cb-469f-a165-70867728950e");
    message.set_type(0);
    message.set_id(48213);
    message.set_channel("TasksSyncEngine");
    message.set_method_name("sendEvent");
    for (int i = 0; i < 3; ++i) {
        auto* argument = message.add_arguments();
        argument->set_name("argument-" + std::to_string(i));
        argument->set_number(std::int64_t(1) << (20 + i * 8));
        for (const char* tag : kTags) argument->add_tags(tag);
    }
    // 'Z' is 0x5A in ASCII, so these are the same 4096 bytes as in the codec's attachment.
    message.set_attachment(std::string(kAttachmentSize, 'Z'));
    return message;
}

void BM_CodecEncode(benchmark::State& state) {
    // Built outside the loop so that only the encoding is timed.
    const Value message = codec_message();
    for (auto _ : state) {
        auto bytes = StandardMethodCodec::encode_message(message);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_ProtobufEncode(benchmark::State& state) {
    const auto message = protobuf_message();
    for (auto _ : state) {
        // A new string per iteration makes protobuf pay for its output buffer each time; one kept
        // across iterations would reuse its capacity.
        std::string bytes;
        message.SerializeToString(&bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

void BM_CodecDecode(benchmark::State& state) {
    // Encoded once, untimed; the "bytes" counter shows this form's size, to set beside protobuf's.
    const auto bytes = StandardMethodCodec::encode_message(codec_message());
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        auto value = StandardMethodCodec::decode_message(bytes);
        benchmark::DoNotOptimize(value);
    }
}

void BM_ProtobufDecode(benchmark::State& state) {
    std::string bytes;
    protobuf_message().SerializeToString(&bytes);
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state) {
        // Declared inside the loop so that no parse reuses storage from the one before; its
        // construction and destruction are therefore timed too.
        quillane::bench::IpcMethodCall message;
        message.ParseFromString(bytes);
        benchmark::DoNotOptimize(message);
    }
}

// Repeated, and compared by the fastest repetition: the machine is shared, and the minimum is the
// figure least disturbed by other work.
BENCHMARK(BM_CodecEncode)->Repetitions(5);
BENCHMARK(BM_ProtobufEncode)->Repetitions(5);
BENCHMARK(BM_CodecDecode)->Repetitions(5);
BENCHMARK(BM_ProtobufDecode)->Repetitions(5);

// Reports as usual and keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            // Repetitions also yield aggregate runs such as mean and stddev; a small stddev let
            // through here would be kept as the fastest time.
            if (run.run_type != Run::RT_Iteration) continue;
            // The bare function name lacks the repetitions suffix, so the five runs share one key
            // and main() can find it.
            const std::string name = run.run_name.function_name;
            const double cpu = run.GetAdjustedCPUTime();
            // Tests for the key first, because times[name] would insert 0 and no later time could
            // be lower. Times of 900, 850 and 870 leave 850.
            if (!times.contains(name) || cpu < times[name]) times[name] = cpu;
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* step : {"Encode", "Decode"}) {
        // The keys are assembled from the benchmark function names, so renaming one of those
        // functions silently drops its ratio line.
        const auto codec = reporter.times.find(std::string("BM_Codec") + step);
        const auto protobuf = reporter.times.find(std::string("BM_Protobuf") + step);
        // A --benchmark_filter may have left out one side of the pair, and then there is no ratio
        // to print.
        if (codec == reporter.times.end() || protobuf == reporter.times.end()) continue;
        // The "ns" label relies on the benchmarks keeping the library's default time unit, and "of
        // 5" on their Repetitions(5). The goal is only printed: a higher ratio does not change the
        // exit code.
        std::printf("%s (fastest of 5, CPU time): standard codec %.1f ns, protobuf binary %.1f ns, ratio %.2f (goal <= 1.50)\n", step,
                    codec->second, protobuf->second, codec->second / protobuf->second);
    }
    benchmark::Shutdown();
    return 0;
}
