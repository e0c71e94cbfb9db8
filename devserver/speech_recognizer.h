#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <string>

class QThread;

namespace devserver {

// Speech to text for the stand-in voice backends: 16-bit little-endian mono samples at 16000 Hz
// in, words out, decoded offline by PocketSphinx (its US English model) on a thread of the
// recogniser's own, so that the server's sockets keep their pace while it decodes. The language
// model is the model's general one, interpolated with a small one of phrases as people dictate
// them into a task list, as a dictation service leans towards what its users say.
//
// Without PocketSphinx at build time, or without its model on the machine, `available()` is
// false and the stand-ins answer as they do without speech.
class SpeechRecognizer : public QObject {
    Q_OBJECT
public:
    static bool available();
    // How many recognisers of this process have loaded (or tried to load) the model so far. A
    // recogniser loads it at the first sample that is not zero: digital silence holds no words.
    static int modelLoads();

    explicit SpeechRecognizer(QObject* parent = nullptr);
    // Stops the decoding where it is; nothing is reported after.
    ~SpeechRecognizer() override;
    SpeechRecognizer(const SpeechRecognizer&) = delete;
    SpeechRecognizer& operator=(const SpeechRecognizer&) = delete;

    // The next samples, in order (a byte left over from an odd length waits for the next feed).
    void feed(const QByteArray& samples);
    // No more samples: `finished` follows once everything fed is decoded. Feeds after it are
    // dropped.
    void finish();

    // An ARPA model of the dictation phrases (bigrams backing off to unigrams).
    static std::string phraseModel();

signals:
    // Everything heard so far, each time it changes while the speech goes on.
    void heard(const QString& words);
    // A stretch of speech that a pause ended (or the finish), with its words and its times in
    // milliseconds from the first sample.
    void utterance(const QString& words, qint64 startMs, qint64 endMs);
    // Everything heard, once the samples fed before `finish` are decoded; empty when no words
    // were recognised (or the model could not be loaded).
    void finished(const QString& words);

private:
    class Decoder;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;  // lives on the thread; work is posted to it
    Decoder* decoder_ = nullptr;
    bool finishing_ = false;
};

}  // namespace devserver
