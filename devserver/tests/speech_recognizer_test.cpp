// The stand-in's recogniser in this process: digital silence loads no model and ends with no
// words; words after a long silence are heard, with their times counted from the first sample.
#include "devserver/speech_recognizer.h"
#include "devserver/tests/spoken_words.h"

#include <QByteArray>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace devserver::tests {
namespace {

constexpr int kSecond = 32000;  // bytes of 16-bit samples at 16000 Hz

TEST(SpeechRecognizerTest, DigitalSilenceLoadsNoModelAndEndsWithNoWords) {
    const int loadsBefore = SpeechRecognizer::modelLoads();
    SpeechRecognizer recognizer;
    QSignalSpy finished(&recognizer, &SpeechRecognizer::finished);
    QSignalSpy heard(&recognizer, &SpeechRecognizer::heard);
    for (int i = 0; i < 10; ++i) recognizer.feed(QByteArray(kSecond / 2, '\0'));
    recognizer.finish();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.front().front().toString(), QString());
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_EQ(SpeechRecognizer::modelLoads(), loadsBefore);
}

TEST(SpeechRecognizerTest, WordsAfterALongSilenceAreHeardAndTimedFromTheFirstSample) {
    if (!SpeechRecognizer::available()) GTEST_SKIP() << "this build recognises no speech";
    const auto speech = spokenWords(QStringLiteral("buy milk tomorrow"));
    ASSERT_TRUE(speech) << "flite could not speak";
    const int loadsBefore = SpeechRecognizer::modelLoads();
    SpeechRecognizer recognizer;
    QSignalSpy finished(&recognizer, &SpeechRecognizer::finished);
    QSignalSpy utterances(&recognizer, &SpeechRecognizer::utterance);
    // Five seconds of silence, fed in pieces as a socket brings them (one of odd length), then
    // the words with their own half second of silence before them.
    for (int i = 0; i < 10; ++i) recognizer.feed(QByteArray(kSecond / 2 + (i == 3 ? 1 : i == 4 ? -1 : 0), '\0'));
    for (qsizetype at = 0; at < speech->size(); at += 4096) recognizer.feed(speech->mid(at, 4096));
    recognizer.finish();
    ASSERT_TRUE(finished.wait(60000));
    const QString words = finished.front().front().toString();
    EXPECT_TRUE(words.contains(QStringLiteral("milk"))) << words.toStdString();
    EXPECT_EQ(SpeechRecognizer::modelLoads(), loadsBefore + 1);
    ASSERT_FALSE(utterances.isEmpty());
    // The words begin after the 5.5 s of silence, and end before the stream does.
    const qint64 start = utterances.front().at(1).toLongLong();
    const qint64 end = utterances.back().at(2).toLongLong();
    EXPECT_GE(start, 5000);
    EXPECT_LE(start, 6000);
    EXPECT_GT(end, start);
    EXPECT_LE(end, 5000 + qint64(speech->size()) * 1000 / kSecond);
}

}  // namespace
}  // namespace devserver::tests
