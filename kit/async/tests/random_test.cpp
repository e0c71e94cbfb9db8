/*
 * Checks that SeededRandom repeats its draws for equal seeds, that nextInt() keeps to its bound,
 * and that RandomScope replaces the current source and restores it.
 */
#include "kit/async/random.h"

#include "kit/async/exception.h"

#include <gtest/gtest.h>

namespace {

TEST(SeededRandom, SameSeedGivesTheSameDrawsOfEveryKind) {
    kit::SeededRandom a(42), b(42), c(43);
    // a and b must be asked for the same kinds of draw in the same order, because each draw moves
    // the generator on.
    for (int i = 0; i < 100; ++i) {
        const double d = a.nextDouble();
        EXPECT_EQ(d, b.nextDouble());
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        const auto n = a.nextInt(7);
        EXPECT_EQ(n, b.nextInt(7));
        EXPECT_GE(n, 0);
        EXPECT_LT(n, 7);
    }
    // 13 is no multiple of 4 or 8, so the length must be exact even where bytes are made in larger
    // units.
    const QByteArray bytes = a.bytes(13);
    EXPECT_EQ(bytes.size(), 13);
    EXPECT_EQ(bytes, b.bytes(13));
    EXPECT_NE(bytes, c.bytes(13));
}

TEST(Random, NextIntCoversTheRangeAndRejectsNonPositiveBounds) {
    kit::SeededRandom random(1);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 1000; ++i) ++seen[static_cast<std::size_t>(random.nextInt(5))];
    // An even spread gives about 200 per value; 100 leaves wide room, and the fixed seed makes the
    // outcome repeatable.
    for (int count : seen) EXPECT_GT(count, 100);
    // The bound is exclusive, so 1 leaves 0 as the only result.
    EXPECT_EQ(random.nextInt(1), 0);
    try {
        random.nextInt(0);
        FAIL() << "expected ArgumentError";
    } catch (const kit::ArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("bound"));
        EXPECT_EQ(e.invalidValue(), QStringLiteral("0"));
    }
}

TEST(Random, ScopesReplaceTheCurrentSourceAndNest) {
    // Kept as an address, since the checks below compare which object is current, not what it
    // draws.
    kit::Random* system = &kit::currentRandom();
    EXPECT_NE(dynamic_cast<kit::SystemRandom*>(system), nullptr);
    // Two equal draws of 16 random bytes are too unlikely to matter.
    EXPECT_NE(system->bytes(16), system->bytes(16));
    kit::SeededRandom outer(1), inner(2);
    {
        kit::RandomScope outerScope(outer);
        EXPECT_EQ(&kit::currentRandom(), &outer);
        {
            kit::RandomScope innerScope(inner);
            EXPECT_EQ(&kit::currentRandom(), &inner);
        }
        EXPECT_EQ(&kit::currentRandom(), &outer);
    }
    EXPECT_EQ(&kit::currentRandom(), system);
}

}  // namespace
