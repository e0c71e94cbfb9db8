/*
 * Gives tests a private PulseAudio server with two virtual sinks, along with ways to play speech
 * or a tone into them and to measure a recorded pitch. start() writes nothing outside the object's
 * temporary folder, waits until the server's socket accepts a connection and, unless the sinks may
 * stay idle, keeps a silent TonePlayer on each of them. pid_ is the shared state: a positive value
 * means a child that has not been reaped, and stop() sets it back to -1. A TonePlayer plays from
 * its own thread, and its constructor waits until that thread has opened the stream or failed.
 */
#include "tests/support/pulse_daemon.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillane::testing {
namespace {

// Null sinks need no sound hardware. The default source is the monitor of "room", not of the
// default sink, so a program recording from the default source hears what is played into "room"
// and not its own output to "speakers".
constexpr const char* kScript =
    "load-module module-native-protocol-unix\n"
    "load-module module-null-sink sink_name=speakers\n"
    "load-module module-null-sink sink_name=room\n"
    "set-default-sink speakers\n"
    "set-default-source room.monitor\n";

// Connects rather than looking for the file, since a socket file can exist with nobody listening
// on it. The connection is closed at once.
bool socketAnswers(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return connected;
}

// Waiting for another process: short pauses, bounded by the caller's deadline.
void pauseBriefly() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

PulseDaemon::PulseDaemon(Sinks sinks) : sinks_(sinks) {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/quillane-pulse-XXXXXX";
    if (const char* made = ::mkdtemp(pattern)) folder_ = made;  // mkdtemp makes it 0700
    std::ofstream(folder_ + "/daemon.pa") << kScript;
}

PulseDaemon::~PulseDaemon() {
    // The daemon ends first, as its script, log and socket are in the folder removed below.
    stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void PulseDaemon::useInThisProcess() const {
    ::setenv("PULSE_SERVER", serverAddress().c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (folder_ + "/pulse").c_str(), 1);
}

bool PulseDaemon::start(std::string* log) {
    // A second call while the daemon runs changes nothing and leaves `log` untouched.
    if (pid_ > 0) return true;
    const std::string script = folder_ + "/daemon.pa";
    const std::string logPath = folder_ + "/daemon.log";
    // The environment is built from nothing, so the user's own PulseAudio settings and running
    // server play no part.
    std::vector<std::string> env{"XDG_RUNTIME_DIR=" + folder_, "PULSE_RUNTIME_PATH=" + folder_ + "/pulse", "HOME=" + folder_,
                                 "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    // These pointers lead into the strings of `env`, which must stay unchanged until the spawn;
    // the same holds for `args` and argv.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Through setpriv, so that the daemon ends with the test's process even when the test dies
    // before its clean-up (an assertion, a signal) rather than staying behind for good.
    std::vector<std::string> args{"setpriv", "--pdeathsig", "KILL", "pulseaudio", "--daemonize=no", "--exit-idle-time=-1",
                                  "-n",      "-F",           script, "--log-target=stderr"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int spawned = posix_spawn(&pid_, "/usr/bin/setpriv", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // This covers only setpriv itself. If setpriv cannot run pulseaudio, the spawn succeeds and
    // the child exits, which the waitpid in the loop below notices.
    if (spawned != 0) {
        pid_ = -1;
        if (log) *log = "pulseaudio could not be started (through /usr/bin/setpriv)";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (socketAnswers(socketPath())) return sinks_ == Sinks::idle || renderSteadily(log);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped and its number may be given to another process, so it is
            // forgotten before stop() could signal it.
            pid_ = -1;
            break;
        }
        pauseBriefly();
    }
    if (log) {
        std::ifstream in(logPath);
        *log = std::string(std::istreambuf_iterator<char>(in), {});
    }
    stop();
    return false;
}

// The silent playbacks ask each sink for 20 ms periods; a sink takes its period only at its next
// render, so each is suspended and resumed, which renders at once.
bool PulseDaemon::renderSteadily(std::string* log) {
    if (rendersSteadily()) return true;
    if (pid_ <= 0) {
        if (log) *log = "no sound server runs";
        return false;
    }
    for (const char* sink : {"speakers", "room"}) {
        // A frequency of 0 makes each sample 0, so this stream is silent yet keeps the sink at
        // work.
        auto pacer = std::make_unique<TonePlayer>(serverAddress(), sink, 0, std::chrono::milliseconds(20));
        if (!pacer->playing()) {
            if (log) *log = "the silent playback into " + std::string(sink) + " did not open: " + pacer->error();
            stop();
            return false;
        }
        pacers_.push_back(std::move(pacer));
        std::string answer = pactl("suspend-sink " + std::string(sink) + " 1");
        answer += pactl("suspend-sink " + std::string(sink) + " 0");
        // pactl prints nothing when suspend-sink succeeds, and its error output is part of the
        // answer, so any text at all means failure.
        if (!answer.empty()) {
            if (log) *log = answer;
            stop();
            return false;
        }
    }
    return true;
}

void PulseDaemon::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    // waitpid gives 0 only while the child still runs. After 5 seconds SIGKILL follows, and the
    // blocking wait then reaps the child so that no zombie stays.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        pauseBriefly();
    }
    pid_ = -1;
    // The silent playbacks end with their connection (one into a suspended sink would wait for
    // room in its buffer forever).
    pacers_.clear();
}

// The arguments become part of a shell command line, so the shell splits and expands them.
// Standard error is merged into the result and the exit status is not returned: callers judge by
// the text.
std::string PulseDaemon::pactl(const std::string& arguments) const {
    const std::string command = "PULSE_SERVER='" + serverAddress() + "' timeout 10 pactl " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 512> chunk;
        while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe)) output.append(chunk.data(), n);
        ::pclose(pipe);
    }
    return output;
}

namespace {

// Runs a program to its end (at most 30 s) with the environment given; false, with its output
// in `error`, when it fails.
bool runToEnd(std::vector<std::string> args, std::vector<std::string> env, const std::string& logPath, std::string* error) {
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_TRUNC empties the log for each run, so an error message quotes only the program that
    // failed, even though speak() uses one log for both of its programs.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    const auto fail = [&](const std::string& what) {
        std::ifstream in(logPath);
        if (error) *error = args[0] + ": " + what + " " + std::string(std::istreambuf_iterator<char>(in), {});
        return false;
    };
    if (spawned != 0) return fail("could not be started");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return fail("took over 30 s");
        }
        pauseBriefly();
    }
    // A program ended by a signal has no exit status, so WIFEXITED is asked first and such an end
    // counts as a failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("failed");
    return true;
}

}  // namespace

// Writes the speech to a WAV file, then plays it, and returns only when the playback has ended.
// Both steps use fixed file names in the folder, so calls on one daemon must not overlap.
bool PulseDaemon::speak(const std::string& sink, const std::string& text, std::string* error) const {
    const std::string words = folder_ + "/spoken.wav";
    const std::string log = folder_ + "/speak.log";
    const std::vector<std::string> env{"PULSE_SERVER=" + serverAddress(), "HOME=" + folder_, "PATH=/usr/bin:/bin"};
    return runToEnd({"flite", "-voice", "slt", "-t", text, "-o", words}, env, log, error) &&
           runToEnd({"paplay", "--device=" + sink, "--latency-msec=20", words}, env, log, error);
}

TonePlayer::TonePlayer(std::string server, std::string sink, double hertz, std::chrono::milliseconds buffer) {
    thread_ = std::thread([this, server = std::move(server), sink = std::move(sink), hertz, buffer] {
        constexpr unsigned kRate = 48000;
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 2};
        pa_buffer_attr attributes{};
        // The value -1 leaves a field to the server; only the target length is set here.
        attributes.maxlength = attributes.prebuf = attributes.minreq = attributes.fragsize = std::uint32_t(-1);
        // For 20 ms: 20000 µs at 48000 Hz are 960 frames of 4 bytes, so 3840 bytes. A buffer of 0
        // passes no attributes at all.
        attributes.tlength = std::uint32_t(pa_usec_to_bytes(pa_usec_t(buffer.count()) * 1000, &format));
        int error = 0;
        pa_simple* stream = pa_simple_new(server.c_str(), "Quillane tests", PA_STREAM_PLAYBACK, sink.c_str(), "tone", &format, nullptr,
                                          buffer.count() > 0 ? &attributes : nullptr, &error);
        if (!stream) {
            // The text is stored before settled_ is set, since error() reads it as soon as
            // settled_ is true.
            error_ = pa_strerror(error);
            settled_ = true;
            return;
        }
        opened_ = true;
        settled_ = true;
        std::vector<std::int16_t> chunk(2 * kRate / 100);  // 10 ms, interleaved
        std::uint64_t frame = 0;
        while (!stop_) {
            for (std::size_t i = 0; i < chunk.size() / 2; ++i, ++frame) {
                // The phase comes from the running frame count, not the index in the chunk, so the
                // wave goes on without a jump from one chunk to the next.
                const double phase = 2 * std::numbers::pi * hertz * double(frame) / kRate;
                const auto sample = std::int16_t(std::lround(12000 * std::sin(phase)));
                chunk[2 * i] = chunk[2 * i + 1] = sample;
            }
            // The write blocks while the server's buffer is full, which paces the loop. It fails
            // once the connection is lost, and that ends the thread.
            if (pa_simple_write(stream, chunk.data(), chunk.size() * sizeof(std::int16_t), &error) < 0) break;
        }
        pa_simple_free(stream);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!settled_ && std::chrono::steady_clock::now() < deadline) pauseBriefly();
}

TonePlayer::~TonePlayer() {
    // The thread looks at stop_ only between chunks, so join() lasts as long as the write in
    // progress.
    stop_ = true;
    thread_.join();
}

// Until settled_ is true the thread may still be writing error_, so a fixed text is returned
// instead.
std::string TonePlayer::error() const { return settled_ ? error_ : std::string("the playback stream did not open in time"); }

// Counts upward zero crossings and divides the whole periods between the first and the last by the
// time they span. Expects a single channel, as each value counts as one step at `rate`.
double measureFrequency(const std::vector<std::int16_t>& samples, double rate) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Places the crossing between two samples: from -100 at index 4 to 300 at index 5 the
            // fraction is 100 / 400, so the crossing is at 4.25.
            const double fraction = double(-samples[i - 1]) / double(samples[i] - samples[i - 1]);
            const double at = double(i - 1) + fraction;
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    // Silence, empty input or a single crossing holds no full period and gives 0.
    if (crossings < 2 || last <= first) return 0;
    // Five crossings enclose four periods: over 192 samples at 48000 Hz, which is 4 ms, that makes
    // 1000 Hz.
    return (crossings - 1) / ((last - first) / rate);
}

}  // namespace quillane::testing
