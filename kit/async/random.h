#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>

namespace kit {

// A source of chance (back-off jitter, reconnect delays, tokens). Everything draws from the
// random source of the current context (see currentRandom()), so tests can make it repeatable.
class Random {
public:
    virtual ~Random() = default;

    // 64 uniformly distributed bits; the other draws are built from these.
    virtual std::uint64_t nextUint64() = 0;

    // Uniform in [0, 1), with 53 bits of precision.
    double nextDouble();
    // Uniform in [0, bound); bound must be positive (else ArgumentError). No modulo bias.
    std::int64_t nextInt(std::int64_t bound);
    // n uniformly distributed bytes.
    QByteArray bytes(qsizetype n);
};

// The operating system's cryptographically secure generator.
class SystemRandom final : public Random {
public:
    std::uint64_t nextUint64() override;
};

// A deterministic generator for tests: the same seed gives the same sequence on every machine.
// (A 64-bit Mersenne twister, kept in random.cpp: <random> costs every unit that would include
// it through this header about 0.4 s to parse.)
class SeededRandom final : public Random {
public:
    explicit SeededRandom(std::uint64_t seed);
    ~SeededRandom() override;
    std::uint64_t nextUint64() override;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The random source of the current context: the innermost RandomScope on this thread, else the
// system's secure generator.
Random& currentRandom();

// Replaces the current random source for the lifetime of the scope (scopes nest).
class RandomScope {
public:
    explicit RandomScope(Random& random);
    ~RandomScope();
    RandomScope(const RandomScope&) = delete;
    RandomScope& operator=(const RandomScope&) = delete;

private:
    Random* previous_;
};

}  // namespace kit
