/*
 * Derives doubles, bounded integers and bytes from nextUint64(), the one draw a generator has to
 * implement. currentRandom() follows a thread-local pointer that RandomScope sets and restores.
 * Without a scope it falls back to one shared system generator.
 */
#include "kit/async/random.h"

#include "kit/async/exception.h"

#include <QRandomGenerator>

#include <random>

namespace kit {

struct SeededRandom::Engine {
    std::mt19937_64 generator;
};

SeededRandom::SeededRandom(std::uint64_t seed) : engine_(std::make_unique<Engine>(Engine{std::mt19937_64(seed)})) {}
SeededRandom::~SeededRandom() = default;
std::uint64_t SeededRandom::nextUint64() { return engine_->generator(); }

namespace {

// Not owned: a Random given to a scope must outlive that scope.
thread_local Random* tCurrentRandom = nullptr;

}  // namespace

// The shift keeps the top 53 bits, which a double holds exactly; the largest result is 1 - 2^-53,
// so 1 is never reached.
double Random::nextDouble() { return static_cast<double>(nextUint64() >> 11) * 0x1.0p-53; }

std::int64_t Random::nextInt(std::int64_t bound) {
    if (bound <= 0) {
        throw ArgumentError(QString::number(bound), QStringLiteral("bound"),
                            QStringLiteral("Must be positive"));
    }
    // For bound 10, 2^64 leaves remainder 6, so the six highest draws are rejected and drawn
    // again. For a power of two the outer remainder is 0 and no draw is rejected.
    const auto range = static_cast<std::uint64_t>(bound);
    // Reject the top partial block of the 64-bit range so every result is equally likely.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range + 1) % range;
    std::uint64_t draw;
    do {
        draw = nextUint64();
    } while (draw > limit);
    return static_cast<std::int64_t>(draw % range);
}

QByteArray Random::bytes(qsizetype n) {
    QByteArray out(n, Qt::Uninitialized);
    std::uint64_t draw = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // One draw serves eight bytes, lowest first; n = 10 takes two draws and leaves six bytes
        // of the second unused.
        if (i % 8 == 0) draw = nextUint64();
        out[i] = static_cast<char>(draw & 0xff);
        draw >>= 8;
    }
    return out;
}

std::uint64_t SystemRandom::nextUint64() { return QRandomGenerator::system()->generate64(); }

Random& currentRandom() {
    static SystemRandom systemRandom;
    return tCurrentRandom ? *tCurrentRandom : systemRandom;
}

RandomScope::RandomScope(Random& random) : previous_(tCurrentRandom) { tCurrentRandom = &random; }

RandomScope::~RandomScope() { tCurrentRandom = previous_; }

}  // namespace kit
