#include "devserver/speech_recognizer.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#ifdef QUILLANE_HAVE_POCKETSPHINX
#include <sphinxbase/err.h>
#include <pocketsphinx.h>
#endif

namespace devserver {
namespace {

constexpr qint64 kSamplesPerMilli = 16;

// What people say to a task list, lower case, one phrase a line.
constexpr const char* kDictationPhrases[] = {
    "buy milk",
    "buy bread and eggs",
    "buy milk and coffee",
    "buy a present for my sister",
    "call mom tomorrow",
    "call the dentist on monday",
    "call the bank about the card",
    "send the report today",
    "send an email to the team",
    "email the team about the meeting",
    "pay the rent on friday",
    "pay the phone bill",
    "book a table for dinner",
    "book the flight to london",
    "pick up the kids at five",
    "pick up the dry cleaning",
    "water the plants",
    "walk the dog",
    "feed the cat",
    "clean the kitchen tomorrow",
    "take out the trash tonight",
    "do the laundry on sunday",
    "renew my passport next week",
    "meeting with the design team at ten",
    "review the budget this afternoon",
    "finish the slides for the presentation",
    "write the weekly update",
    "plan the trip for next month",
    "read the book before friday",
    "go to the gym tomorrow morning",
    "go shopping on saturday",
    "make an appointment with the doctor",
    "remind me to call john tomorrow",
    "order new printer paper",
    "fix the kitchen sink",
    "schedule a call with the client",
    "prepare the agenda for the meeting",
    "get milk on the way home",
    "tomorrow buy groceries",
    "tomorrow at nine",
    "next week",
    "this evening",
};

// The model's files: its folder (from the build), or the folder a setting names.
QString modelDir() {
    const QByteArray set = qgetenv("QUILLANE_SPEECH_MODEL_DIR");
    if (!set.isEmpty()) return QString::fromLocal8Bit(set);
#ifdef QUILLANE_POCKETSPHINX_MODEL_DIR
    return QStringLiteral(QUILLANE_POCKETSPHINX_MODEL_DIR "/en-us");
#else
    return {};
#endif
}

#ifdef QUILLANE_HAVE_POCKETSPHINX
// PocketSphinx keeps some of its state for all decoders (its log among them): one decoder at a
// time loads or decodes, each on its recogniser's thread. Decoding runs several times faster than
// speech, so the channels of a meeting still keep up.
std::mutex& decoding() {
    static std::mutex mutex;
    return mutex;
}
#endif

// How often a recogniser of this process began to load the model.
std::atomic<int>& loads() {
    static std::atomic<int> count{0};
    return count;
}

// Half a second of samples.
constexpr qsizetype kLeadBytes = 16000;

QString modelFile(const char* name) { return QDir(modelDir()).filePath(QString::fromLatin1(name)); }

QString joined(const QString& before, const QString& words) {
    if (before.isEmpty()) return words;
    if (words.isEmpty()) return before;
    return before + u' ' + words;
}

}  // namespace

std::string SpeechRecognizer::phraseModel() {
    // Absolute discounting: each seen bigram gives up kDiscount of its count to the unigrams.
    constexpr double kDiscount = 0.5;
    std::map<std::string, int> unigrams;
    std::map<std::pair<std::string, std::string>, int> bigrams;
    std::map<std::string, std::set<std::string>> followers;
    for (const char* phrase : kDictationPhrases) {
        std::vector<std::string> words{"<s>"};
        std::istringstream in(phrase);
        for (std::string word; in >> word;) words.push_back(word);
        words.emplace_back("</s>");
        for (std::size_t i = 0; i < words.size(); ++i) {
            ++unigrams[words[i]];
            if (i + 1 < words.size()) {
                ++bigrams[{words[i], words[i + 1]}];
                followers[words[i]].insert(words[i + 1]);
            }
        }
    }
    double total = 0;
    for (const auto& [word, count] : unigrams)
        if (word != "<s>") total += count;
    std::ostringstream out;
    out << "\\data\\\nngram 1=" << unigrams.size() << "\nngram 2=" << bigrams.size() << "\n\n\\1-grams:\n";
    out.setf(std::ios::fixed);
    out.precision(4);
    for (const auto& [word, count] : unigrams) {
        out << (word == "<s>" ? -99.0 : std::log10(count / total)) << ' ' << word;
        if (word != "</s>") {
            // The weight that makes the held-back mass and the unseen followers' unigrams sum to one.
            const double held = kDiscount * static_cast<double>(followers[word].size()) / count;
            double unseen = 1.0;
            for (const std::string& next : followers[word]) unseen -= unigrams[next] / total;
            out << ' ' << (unseen > 0 ? std::log10(held / unseen) : 0.0);
        }
        out << '\n';
    }
    out << "\n\\2-grams:\n";
    for (const auto& [pair, count] : bigrams)
        out << std::log10((count - kDiscount) / unigrams[pair.first]) << ' ' << pair.first << ' ' << pair.second << '\n';
    out << "\n\\end\\\n";
    return out.str();
}

#ifdef QUILLANE_HAVE_POCKETSPHINX

// The decoding, on the recogniser's thread. Reports go back to the recogniser through queued
// calls; the recogniser stops the thread before it goes.
class SpeechRecognizer::Decoder {
public:
    explicit Decoder(SpeechRecognizer* owner) : owner_(owner) {}
    ~Decoder() {
        const std::lock_guard lock(decoding());
        if (ps_) ps_free(ps_);
    }

    void feed(const QByteArray& bytes) {
        const std::lock_guard lock(decoding());
        if (failed_) return;
        QByteArray samples = carry_ + bytes;
        carry_.clear();
        if (samples.size() % 2 != 0) {
            carry_ = samples.right(1);
            samples.chop(1);
        }
        if (samples.isEmpty()) return;
        if (!ps_) {
            // Digital silence (every sample zero: a muted or idle source) holds no words, so the
            // model (some 30 MB read and set up) waits for the first sample that is not; the
            // last half second of the silence goes to the decoder ahead of it, as it would have
            // heard it, and the times still count from the first sample.
            if (samples.count('\0') == samples.size()) {
                position_ += samples.size() / 2;
                lead_ = (lead_ + samples).right(kLeadBytes);
                return;
            }
            if (!load()) return;
            position_ -= lead_.size() / 2;
            samples = std::exchange(lead_, {}) + samples;
        }
        ps_process_raw(ps_, reinterpret_cast<const int16*>(samples.constData()), static_cast<size_t>(samples.size() / 2), FALSE, FALSE);
        const qint64 before = position_;
        position_ += samples.size() / 2;
        const bool speaking = ps_get_in_speech(ps_) != 0;
        if (speaking && !inSpeech_) {
            inSpeech_ = true;
            speechStart_ = before;
        }
        if (speaking) {
            const QString words = joined(done_, hypothesis());
            if (words != lastHeard_) {
                lastHeard_ = words;
                post([words](SpeechRecognizer* r) { emit r->heard(words); });
            }
        } else if (inSpeech_) {
            endUtterance();
            ps_start_utt(ps_);
        }
    }

    void finish() {
        const std::lock_guard lock(decoding());
        // Nothing but silence was fed: nothing to decode, and no model to load for it.
        if (ps_ && inSpeech_) endUtterance();
        if (ps_) ps_end_utt(ps_);
        const QString words = done_;
        post([words](SpeechRecognizer* r) { emit r->finished(words); });
    }

private:
    // Loads the model and opens the first utterance, once; false (and a warning) when it cannot.
    bool load() {
        if (ps_) return true;
        if (failed_) return false;
        failed_ = true;
        loads().fetch_add(1);
        if (!opened()) {
            qWarning("speech: the recogniser could not load its model from %s", qPrintable(modelDir()));
            return false;
        }
        failed_ = false;
        return true;
    }

    bool opened() {
        static const bool quiet = [] {
            err_set_logfp(nullptr);  // the decoder's own log says nothing the stand-in needs
            return true;
        }();
        (void)quiet;
        const QByteArray hmm = QFile::encodeName(modelFile("en-us"));
        const QByteArray dict = QFile::encodeName(modelFile("cmudict-en-us.dict"));
        const QByteArray general = QFile::encodeName(modelFile("en-us.lm.bin"));
        cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), nullptr);
        if (!config) return false;
        ps_ = ps_init(config);
        if (!ps_) {
            cmd_ln_free_r(config);
            return false;
        }
        QTemporaryFile phrases(QDir::temp().filePath(QStringLiteral("quillane-dictation-XXXXXX.arpa")));
        if (!phrases.open()) return false;
        phrases.write(QByteArray::fromStdString(phraseModel()));
        phrases.flush();
        logmath_t* lmath = ps_get_logmath(ps_);
        ngram_model_t* models[2] = {ngram_model_read(config, general.constData(), NGRAM_AUTO, lmath),
                                    ngram_model_read(config, QFile::encodeName(phrases.fileName()).constData(), NGRAM_ARPA, lmath)};
        cmd_ln_free_r(config);
        if (!models[0] || !models[1]) {
            for (ngram_model_t* m : models)
                if (m) ngram_model_free(m);
            return false;
        }
        char general_name[] = "general";
        char phrases_name[] = "dictation";
        char* names[2] = {general_name, phrases_name};
        const float32 weights[2] = {0.5f, 0.5f};
        // The set takes the two models over; the search keeps a reference of its own to the set.
        ngram_model_t* set = ngram_model_set_init(nullptr, models, names, weights, 2);
        if (!set) {
            for (ngram_model_t* m : models) ngram_model_free(m);
            return false;
        }
        const bool searching = ps_set_lm(ps_, "dictation", set) >= 0 && ps_set_search(ps_, "dictation") >= 0;
        ngram_model_free(set);
        return searching && ps_start_utt(ps_) >= 0;
    }

    QString hypothesis() {
        int32 score = 0;
        const char* text = ps_get_hyp(ps_, &score);
        return text ? QString::fromUtf8(text).simplified() : QString();
    }

    void endUtterance() {
        ps_end_utt(ps_);
        inSpeech_ = false;
        const QString words = hypothesis();
        if (words.isEmpty()) return;
        done_ = joined(done_, words);
        const qint64 start = speechStart_ / kSamplesPerMilli;
        const qint64 end = position_ / kSamplesPerMilli;
        post([words, start, end](SpeechRecognizer* r) { emit r->utterance(words, start, end); });
    }

    template <typename Report>
    void post(Report report) {
        SpeechRecognizer* owner = owner_;
        QMetaObject::invokeMethod(owner, [owner, report] { report(owner); }, Qt::QueuedConnection);
    }

    SpeechRecognizer* owner_;
    ps_decoder_t* ps_ = nullptr;
    bool failed_ = false;
    bool inSpeech_ = false;
    qint64 position_ = 0;  // samples decoded
    qint64 speechStart_ = 0;
    QByteArray carry_;
    QByteArray lead_;  // the end of the silence before the first sound, while no model is loaded
    QString done_;  // the words of the utterances ended so far
    QString lastHeard_;
};

bool SpeechRecognizer::available() {
    const QString dir = modelDir();
    return !dir.isEmpty() && QFileInfo::exists(modelFile("en-us")) && QFileInfo::exists(modelFile("cmudict-en-us.dict")) &&
           QFileInfo::exists(modelFile("en-us.lm.bin"));
}

#else

class SpeechRecognizer::Decoder {
public:
    explicit Decoder(SpeechRecognizer* owner) : owner_(owner) {}
    void feed(const QByteArray&) {}
    void finish() {
        SpeechRecognizer* owner = owner_;
        QMetaObject::invokeMethod(owner, [owner] { emit owner->finished(QString()); }, Qt::QueuedConnection);
    }

private:
    SpeechRecognizer* owner_;
};

bool SpeechRecognizer::available() { return false; }

#endif

int SpeechRecognizer::modelLoads() { return loads().load(); }

SpeechRecognizer::SpeechRecognizer(QObject* parent)
    : QObject(parent), thread_(new QThread), worker_(new QObject), decoder_(new Decoder(this)) {
    thread_->setObjectName(QStringLiteral("speech"));
    worker_->moveToThread(thread_);
    thread_->start();
}

SpeechRecognizer::~SpeechRecognizer() {
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete decoder_;
    delete thread_;
}

void SpeechRecognizer::feed(const QByteArray& samples) {
    if (finishing_ || samples.isEmpty()) return;
    Decoder* decoder = decoder_;
    QMetaObject::invokeMethod(worker_, [decoder, samples] { decoder->feed(samples); }, Qt::QueuedConnection);
}

void SpeechRecognizer::finish() {
    if (finishing_) return;
    finishing_ = true;
    Decoder* decoder = decoder_;
    QMetaObject::invokeMethod(worker_, [decoder] { decoder->finish(); }, Qt::QueuedConnection);
}

}  // namespace devserver

#include "moc_speech_recognizer.cpp"
