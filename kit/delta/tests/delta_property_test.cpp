/*
 * Generates random documents and changes from a seed and checks algebraic laws of compose,
 * transform, invert, diff, normalized and the JSON round trip on them. One generator serves all
 * rounds of a seed, so every draw depends on the draws before it. Changes are built to fit the
 * document they apply to, which is why the generator takes that document and tracks how much of it
 * is left.
 */
#include "kit/delta/delta.h"
#include "kit/delta/tests/delta_test_support.h"

#include "kit/async/random.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace kit {
namespace {

// Random bodies (with surrogate pairs, embeds and formatting) and random changes of them (with
// null attributes), to check the laws every user of deltas relies on.
class DeltaGenerator {
public:
    explicit DeltaGenerator(std::uint64_t seed) : random_(seed) {}

    qsizetype below(qsizetype bound) { return static_cast<qsizetype>(random_.nextInt(bound)); }

    // Gives one to four pieces but up to eight UTF-16 units, since the emoji counts two. The bound
    // passed to below must match the six entries of the array.
    QString text() {
        static const QString pieces[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("\n"), QStringLiteral(" "),
                                         QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xC3\xA9")};
        QString out;
        for (qsizetype i = 0, n = 1 + below(4); i < n; ++i) out += pieces[below(6)];
        return out;
    }

    // Without nulls the roll runs from 0 to 3 and a key is set in half the cases. With nulls a
    // roll of 4 becomes possible and writes a null, which removes the attribute. The heading key
    // can get true or 2, so two changes can disagree on its value.
    DeltaAttributes attributes(bool nulls) {
        static const char* keys[] = {"bold", "italic", "heading"};
        DeltaAttributes out;
        for (const char* key : keys) {
            const auto roll = below(nulls ? 5 : 4);
            if (roll == 0) out.set(key, true);
            if (roll == 1) out.set(key, key[0] == 'h' ? Json(2) : Json(true));
            if (roll == 4) out.set(key, nullptr);
        }
        return out;
    }

    // Holds up to seven inserts, possibly none, and never a null attribute, as a document has
    // nothing to remove one from.
    Delta document() {
        Delta doc;
        for (qsizetype i = 0, n = below(8); i < n; ++i) {
            if (below(6) == 0) {
                doc.insertEmbed(Json{{"image", below(2) == 0 ? "x" : "y"}}, attributes(false));
            } else {
                doc.insert(text(), attributes(false));
            }
        }
        return doc;
    }

    // Retains and removes take at most the units left, so a change never reaches past the
    // document; inserts leave the count alone. Once nothing is left only inserts can follow, and
    // chance ends the loop. Lengths are drawn in units, so a cut may fall inside a surrogate pair.
    Delta change(const Delta& doc) {
        Delta out;
        qsizetype left = doc.length();
        while (left > 0 || below(3) == 0) {
            switch (below(left > 0 ? 4 : 1)) {
                case 0:
                    if (below(5) == 0) {
                        out.insertEmbed(Json{{"image", "z"}}, attributes(false));
                    } else {
                        out.insert(text(), attributes(false));
                    }
                    break;
                case 1: {
                    const qsizetype n = 1 + below(left);
                    out.remove(n);
                    left -= n;
                    break;
                }
                default: {
                    const qsizetype n = 1 + below(left);
                    out.retain(n, below(2) == 0 ? DeltaAttributes() : attributes(true));
                    left -= n;
                }
            }
            if (left == 0 && below(2) == 0) break;
        }
        return out;
    }

private:
    SeededRandom random_;
};

class DeltaLawsTest : public testing::TestWithParam<std::uint64_t> {};

// The static keeps one value for the whole process, so every call gives the same seed.
std::uint64_t freshSeed() {
    static const std::uint64_t seed = std::random_device{}();
    return seed;
}

TEST_P(DeltaLawsTest, HoldOnRandomBodies) {
    const std::uint64_t seed = GetParam();
    // The last seed differs from run to run. To repeat a failed run, add the printed number to the
    // fixed seeds.
    std::cout << "seed " << seed << std::endl;
    DeltaGenerator gen(seed);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
        const Delta doc = gen.document();
        const Delta a = gen.change(doc);
        const Delta b = gen.change(doc);

        // Transform converges, whichever side has priority.
        for (const bool priority : {true, false}) {
            // The second side passes the opposite priority, because both sides must agree on whose
            // insert comes first when two fall on one place.
            const Delta left = doc.compose(a).compose(a.transform(b, priority));
            const Delta right = doc.compose(b).compose(b.transform(a, !priority));
            ASSERT_EQ(left, right) << "doc " << doc.toString().toStdString() << "\na " << a.toString().toStdString() << "\nb "
                                   << b.toString().toStdString();
            // The composed changes agree too.
            ASSERT_EQ(a.compose(a.transform(b, priority)), b.compose(b.transform(a, !priority)));
        }

        // Compose associates.
        const Delta afterA = doc.compose(a);
        // Each later change is made for the body it will meet: c for the document after a, d for
        // the one after a and c. Drawn from doc, their lengths could miss that body.
        const Delta c = gen.change(afterA);
        const Delta d = gen.change(afterA.compose(c));
        ASSERT_EQ(a.compose(c).compose(d), a.compose(c.compose(d)));
        ASSERT_EQ(doc.compose(a).compose(c), doc.compose(a.compose(c)));

        // Invert undoes.
        ASSERT_EQ(doc.compose(a).compose(a.invert(doc)), doc);

        // The diff reaches its target.
        const Delta other = gen.document();
        // Diffs to an unrelated document and then to an edited one, which usually shares long
        // stretches with the source.
        ASSERT_EQ(doc.compose(doc.diff(other)), other);
        ASSERT_EQ(doc.compose(doc.diff(afterA)), afterA);

        // Normalising is idempotent and keeps the meaning; results are already normal.
        const Delta normal = a.normalized();
        // Compares operations, since equality of deltas already works on canonical forms and could
        // not fail here.
        ASSERT_EQ(normal.normalized().operations(), normal.operations());
        ASSERT_EQ(doc.compose(normal), doc.compose(a));
        const Delta composed = a.compose(c);
        ASSERT_EQ(composed.normalized().operations(), composed.operations());

        // JSON round-trips, lone surrogates included (changes cut pairs freely).
        for (const Delta* delta : {&doc, &a, &afterA}) {
            ASSERT_EQ(Delta::fromJson(parseJson(dumpJson(delta->toJson()))).operations(), delta->operations());
        }
    }
}

// The three fixed seeds keep known ground covered while the fresh one explores; together they make
// 1600 rounds.
INSTANTIATE_TEST_SUITE_P(Delta, DeltaLawsTest, testing::Values(1u, 42u, 20261217u, freshSeed()));

}  // namespace
}  // namespace kit
