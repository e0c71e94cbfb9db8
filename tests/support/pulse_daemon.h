#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillane::testing {

// A sound server of the test's own: pulseaudio in a private 0700 folder (its runtime folder
// and home inside), with the native protocol on a socket there and two null sinks, "speakers"
// (the default sink) and "room" (whose monitor is the default source). Nothing of a desktop
// session is used; every wait is bounded and the daemon ends by its pid.
class TonePlayer;
class PulseDaemon {
public:
    // How the null sinks render. An idle null sink renders two seconds ahead and sleeps, and a
    // recording started on its monitor hears nothing until that sleep ends: up to two seconds
    // later. `steady` keeps a silent playback of 20 ms latency in each sink, so that the sinks
    // render in short periods from the start, as a sound card does, and a recording hears the
    // sink at once.
    enum class Sinks { idle, steady };

    explicit PulseDaemon(Sinks sinks = Sinks::idle);
    // Stops the daemon and removes the folder.
    ~PulseDaemon();
    PulseDaemon(const PulseDaemon&) = delete;
    PulseDaemon& operator=(const PulseDaemon&) = delete;

    // Points this process's libpulse at the folder's socket, whether or not a daemon runs there.
    void useInThisProcess() const;
    // Starts the daemon and waits (at most 10 s) until its socket takes connections (and, with
    // steady sinks, until both sinks render in short periods). False, with the daemon's log in
    // `log`, when it does not come up.
    bool start(std::string* log = nullptr);
    // Ends the daemon by its pid: SIGTERM, then SIGKILL after 5 s.
    void stop();

    const std::string& folder() const { return folder_; }
    std::string socketPath() const { return folder_ + "/pulse/native"; }
    std::string serverAddress() const { return "unix:" + socketPath(); }
    // Makes idle sinks of a running daemon render steadily from now on, as `Sinks::steady` does
    // from the start (a silent playback costs a few hundredths of a core while it lasts, so a test
    // that never hears a sink leaves them idle). True at once when they do already; false, with
    // what failed in `log`, when the daemon does not run or a playback does not open.
    bool renderSteadily(std::string* log = nullptr);
    bool rendersSteadily() const { return !pacers_.empty(); }
    // pactl's output for the arguments, run against this daemon.
    std::string pactl(const std::string& arguments) const;
    // Speaks `text` into a sink, as a person speaking in the room would for "room": Debian's
    // flite says it (its "slt" voice) and paplay plays it with 20 ms of latency. Returns once it
    // is played (at most 30 s each); false, with what failed in `error`, when it could not.
    bool speak(const std::string& sink, const std::string& text, std::string* error = nullptr) const;

private:
    Sinks sinks_;
    std::string folder_;
    pid_t pid_ = -1;
    std::vector<std::unique_ptr<TonePlayer>> pacers_;
};

// Plays a sine tone into a sink from a thread of its own through a libpulse playback stream
// (48 kHz stereo, so the server resamples and downmixes for the 16 kHz mono recordings) until
// it is destroyed. `buffer` is the stream's latency (zero: the server's default, two seconds);
// a tone of 0 Hz is silence.
class TonePlayer {
public:
    TonePlayer(std::string server, std::string sink, double hertz, std::chrono::milliseconds buffer = {});
    ~TonePlayer();
    TonePlayer(const TonePlayer&) = delete;
    TonePlayer& operator=(const TonePlayer&) = delete;

    // Whether the playback stream opened; its error text otherwise.
    bool playing() const { return opened_.load(); }
    std::string error() const;

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::atomic<bool> settled_{false};
    std::string error_;
    std::thread thread_;
};

// The frequency of a pure tone in 16-bit samples taken at `rate` per second, from the times of
// its upward zero crossings (interpolated between samples). 0 without two crossings.
double measureFrequency(const std::vector<std::int16_t>& samples, double rate);

}  // namespace quillane::testing
