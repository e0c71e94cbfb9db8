// A meeting's capture and its transcript page.
//   BM_MeetingHour: one iteration is an hour of capture, 20 ms fragments (640 bytes) of the
//     microphone and of the system audio in turn, each added to its source's AudioContainerBuffer;
//     once a second both buffers flush whole batches, each encoded as the socket's ClientMessage
//     bytes. Counter "rss_growth_mb": the resident set after the hour less before it. Goals:
//     <= 2x BM_MeetingHourReference; growth within +8 MB.
//   BM_MeetingHourReference: the same fragments copied into one string per source and second,
//     and a prebuilt message of one second's batch serialised per source and second.
//   BM_TranscriptScroll / BM_TranscriptListViewScroll: the transcript page of 5,000 utterances
//     (its view model over a real database file) at 800 x 600 scrolled by 40 px, one frame, one
//     render into a QImage; beside a QListView whose rows have the page's row heights and paint
//     the same texts, rendered whole (its scroll bar too, as the page's). Goal: <= 1.5x.
//     Counter "frame_us": the part of an iteration spent in the frame (the layout) before the
//     render, which paints the page once (the toolbar takes its backdrop as its blur paints);
//     "blurs": the toolbar's backdrop blurs per step (one: what lies under it moves at every step).
//   BM_TranscriptScrollBesideListView: a step of each in turn, "ratio" the page's CPU time over
//     the QListView's at the same moments (the goal's figure on a busy machine).
#include "bench/support/reference_list_view.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/meetings/meeting_messages.h"
#include "ui/quillane/business_logic/meetings/meeting_session.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ui/meeting_transcript/view/meeting_transcript_page.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_proto/proto/zynpowers/meeting/v1/meeting.pb.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using quillane::meetings::AudioContainer;
using quillane::meetings::AudioContainerBuffer;
using quillane::meetings::AudioSource;

constexpr int kFragmentBytes = 640;  // 20 ms of 16 kHz 16-bit mono
constexpr int kFragmentsPerSecond = 50;
constexpr int kSeconds = 3600;

const std::vector<std::uint8_t>& pcm() {
    static const std::vector<std::uint8_t> samples = [] {
        std::vector<std::uint8_t> out(kFragmentBytes);
        for (int i = 0; i < kFragmentBytes; ++i) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 37);
        return out;
    }();
    return samples;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_MeetingHour(benchmark::State& state) {
    double growth = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        std::size_t sent = 0;
        const auto encode = [&sent](const std::vector<AudioContainer>& batch) -> QCoro::Task<> {
            const QByteArray bytes = quillane::meetings::MeetingClientMessageMapper::serialize(batch);
            sent += static_cast<std::size_t>(bytes.size());
            co_return;
        };
        AudioContainerBuffer mic(encode), system(encode);
        std::int64_t micros = 0;
        for (int second = 0; second < kSeconds; ++second) {
            for (int i = 0; i < kFragmentsPerSecond; ++i, micros += 20'000) {
                mic.add(AudioContainer{AudioSource::mic, std::chrono::microseconds(micros), pcm()});
                system.add(AudioContainer{AudioSource::system, std::chrono::microseconds(micros), pcm()});
            }
            kit::runPostedUntilDone(mic.maybeFlush());
            kit::runPostedUntilDone(system.maybeFlush());
        }
        kit::runPostedUntilDone(mic.forceFlush());
        kit::runPostedUntilDone(system.forceFlush());
        benchmark::DoNotOptimize(sent);
        growth = residentMegabytes() - before;
    }
    state.counters["rss_growth_mb"] = growth;
}
BENCHMARK(BM_MeetingHour)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeetingHourReference(benchmark::State& state) {
    // One second's batch of one source, built once.
    quillane::zynpowers::meeting::v1::ClientMessage prebuilt;
    for (int i = 0; i < kFragmentsPerSecond; ++i) {
        auto* audio = prebuilt.mutable_audio_batch()->add_audio();
        audio->set_channel_type(quillane::zynpowers::meeting::v1::CHANNEL_TYPE_MICROPHONE);
        audio->set_offset_micros(i * 20'000);
        audio->set_audio_fragment(std::string(pcm().begin(), pcm().end()));
    }
    for (auto _ : state) {
        std::size_t sent = 0;
        for (int second = 0; second < kSeconds; ++second)
            for (int source = 0; source < 2; ++source) {
                std::string bytes;
                for (int i = 0; i < kFragmentsPerSecond; ++i) {
                    const std::vector<std::uint8_t> fragment = pcm();  // the capture's own copy
                    bytes.append(reinterpret_cast<const char*>(fragment.data()), fragment.size());
                }
                benchmark::DoNotOptimize(bytes.data());
                sent += prebuilt.SerializeAsString().size();
            }
        benchmark::DoNotOptimize(sent);
    }
}
BENCHMARK(BM_MeetingHourReference)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the transcript page ------------------------------------------------------------------

constexpr int kUtterances = 5000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

const char* const kWords[] = {"launch", "plan", "the", "copy", "screenshots", "before", "friday", "we", "need",
                              "review", "budget", "call", "with", "design", "and", "notes", "ship", "it"};

QString utteranceText(int i) {
    QString text;
    const int words = 6 + (i * 7) % 40;
    for (int w = 0; w < words; ++w) {
        text += QLatin1String(kWords[(i + w * 5) % std::size(kWords)]);
        text += QLatin1Char(' ');
    }
    return text.trimmed();
}

struct TranscriptFixture {
    QTemporaryDir dir;
    quillane::ZynDatabase database{dir.filePath(quillane::ZynDatabase::fileName)};
    std::shared_ptr<quillane::ZynDatabaseMeetingsRepository> repository = std::make_shared<quillane::ZynDatabaseMeetingsRepository>(&database);
    QWidget window;
    quillane::MeetingTranscriptPage* page = nullptr;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    TranscriptFixture() {
        kit::runPostedUntilDone(repository->insertMeeting(QStringLiteral("m"), QStringLiteral("l"), zyn::UtcDateTime(2026, 12, 15, 14, 5)));
        for (int i = 0; i < kUtterances; ++i)
            kit::runPostedUntilDone(repository->insertMeetingUtterance(QStringLiteral("u%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("m"),
                                                                       i % 3, std::chrono::milliseconds(i * 4000),
                                                                       std::chrono::milliseconds(i * 4000 + 3000), utteranceText(i)));
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
        quillane::MeetingTranscriptPage::Services services{
            [this, errors] {
                return std::make_shared<quillane::MeetingTranscriptViewModel>(errors, std::make_shared<quillane::GetMeetingUseCase>(repository),
                                                                              std::make_shared<quillane::WatchMeetingUtterancesUseCase>(repository));
            },
            {},
            quillane::HourCycle::twentyFour};
        page = new quillane::MeetingTranscriptPage(std::move(services), QStringLiteral("m"), QStringLiteral("/transcripts/m"), &window);
        layout->addWidget(page);
        window.resize(kWidth, kHeight);
        window.show();
        for (int i = 0; i < 200 && (!page->isReady() || page->itemCount() < kUtterances); ++i) QCoreApplication::processEvents();
        settle();
    }
    kit::sliver::SliverScrollView& view() { return *page->scrollView(); }
    void frame() { kit::WindowContext::of(&view()).scheduler().runFrame(); }
    // 40 px further (back to the top at the end), one frame, one render; answers the frame's time.
    qint64 step() {
        double next = view().viewport().pixels() + 40;
        if (next > view().viewport().maxScrollExtent()) next = 0;
        QElapsedTimer timer;
        timer.start();
        view().viewport().jumpTo(next);
        frame();
        const qint64 frameNs = timer.nsecsElapsed();
        window.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        return frameNs;
    }
    void settle() {
        for (int i = 0; i < 30; ++i) {
            frame();
            if (!view().viewport().needsLayout() && !kit::WindowContext::of(&view()).scheduler().hasScheduledFrame()) break;
        }
    }
};

void BM_TranscriptScroll(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    TranscriptFixture f;
    if (f.page->itemCount() != kUtterances) state.SkipWithError("the transcript did not load");
    auto* toolbar = f.window.findChild<zyn::MutableSliverPageCardToolbar*>();
    if (!toolbar) state.SkipWithError("no toolbar");
    const int blurs = toolbar ? toolbar->backdropBlurs() : 0;
    qint64 frameNs = 0;
    for (auto _ : state) frameNs += f.step();
    state.counters["frame_us"] = benchmark::Counter(double(frameNs) / 1000.0, benchmark::Counter::kAvgIterations);
    if (toolbar) {
        state.counters["blurs"] = benchmark::Counter(toolbar->backdropBlurs() - blurs, benchmark::Counter::kAvgIterations);
    }
}
BENCHMARK(BM_TranscriptScroll)->Unit(benchmark::kMicrosecond);

// The rows' heights as the page measures them at its width, and their texts.
struct Row {
    int height;
    QString header;
    QString text;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> out = [] {
        std::vector<Row> made;
        made.reserve(kUtterances);
        QWidget host;
        zyn::QuillaneTheme::provide(&host, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        for (int i = 0; i < kUtterances; ++i) {
            quillane::UtteranceStub stub{QString::number(i), quillane::SpeakerStub{i % 3, std::nullopt}, QDateTime::currentDateTime(), utteranceText(i)};
            quillane::MeetingTranscriptTimelineItem item(stub, quillane::HourCycle::twentyFour, &host);
            made.push_back(Row{item.heightForWidth(kWidth - 56), item.speakerName() + QStringLiteral(" \u2022 ") + item.time(), stub.transcript});
        }
        return made;
    }();
    return out;
}

class RowModel final : public QAbstractListModel {
public:
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kUtterances; }
    QVariant data(const QModelIndex& index, int role) const override { return role == Qt::DisplayRole ? rows()[index.row()].text : QVariant(); }
};

class RowDelegate final : public QStyledItemDelegate {
public:
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override { return {kWidth, rows()[index.row()].height}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const Row& row = rows()[index.row()];
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0xe8, 0xe8, 0xee));
        p->drawEllipse(QRectF(option.rect.left() + 28, option.rect.top(), 20, 20));
        p->setPen(Qt::black);
        p->drawText(QRect(option.rect.left() + 56, option.rect.top(), option.rect.width() - 84, 20), Qt::AlignVCenter, row.header);
        p->drawText(QRect(option.rect.left() + 56, option.rect.top() + 24, option.rect.width() - 84, option.rect.height() - 24), Qt::TextWordWrap,
                    row.text);
        p->restore();
    }
};

// The QListView of the same rows, shown at the page's size.
struct ReferenceList {
    RowModel model;
    RowDelegate delegate;
    QListView view;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    ReferenceList() {
        rows();
        bench::prepareReferenceListView(view, &model, &delegate, kWidth, kHeight);
    }
    // 40 px further (back to the top at the end) and one render.
    void step() {
        QScrollBar* bar = view.verticalScrollBar();
        int next = bar->value() + 40;
        if (next > bar->maximum()) next = 0;
        bar->setValue(next);
        // The whole view, its scroll bar included, as the page renders with its own.
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

void BM_TranscriptListViewScroll(benchmark::State& state) {
    ReferenceList list;
    for (auto _ : state) list.step();
}
BENCHMARK(BM_TranscriptListViewScroll)->Unit(benchmark::kMicrosecond);

std::int64_t threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A step of each in turn, each timed on this thread's CPU clock (as the CPU column is): a busy
// machine slows both alike, where the two benchmarks above, run one after the other, may meet
// different loads. Counters "page_us", "list_us" per step and "ratio", the goal's figure.
void BM_TranscriptScrollBesideListView(benchmark::State& state) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    TranscriptFixture f;
    if (f.page->itemCount() != kUtterances) state.SkipWithError("the transcript did not load");
    ReferenceList list;
    std::int64_t pageNs = 0, listNs = 0;
    for (auto _ : state) {
        const std::int64_t start = threadCpuNs();
        f.step();
        const std::int64_t between = threadCpuNs();
        list.step();
        pageNs += between - start;
        listNs += threadCpuNs() - between;
    }
    state.counters["page_us"] = benchmark::Counter(double(pageNs) / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["list_us"] = benchmark::Counter(double(listNs) / 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = listNs > 0 ? double(pageNs) / double(listNs) : 0;
}
BENCHMARK(BM_TranscriptScrollBesideListView)->Unit(benchmark::kMicrosecond);

}  // namespace
