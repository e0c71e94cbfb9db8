/*
 * Exercises the cover view model, its value type, the fallback choice and the by-id delegate
 * without any widgets. Fakes and Delegate stand in for the services and the owner: the test adds
 * covers by hand and decides when each colour request is answered, which makes late and
 * out-of-order replies repeatable. Most view model tests follow one path: initialize with a
 * brightness and a page path, add the built-in covers, then install a delegate whose cover takes
 * precedence over the fallback. The model is disposed while the fakes it calls into are still
 * alive.
 */
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/common/cover_image/cover_image_by_id_delegate.h"

#include "kit/async/publish_subject.h"

#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

namespace quillane {
namespace {

using zyn::Brightness;

// The number ties id, URL and brightness together: cover(3, false) has the id a3 and the URL
// ending in 3.png, so a test can read the number back from the id.
PredefinedCoverImage cover(int n, bool light) {
    return PredefinedCoverImage{QStringLiteral("a%1").arg(n), light, QStringLiteral("https://img/%1.png").arg(n)};
}

// Even numbers are light and odd ones dark: a0, a2 and a4 against a1, a3 and a5. The parity checks
// below rely on this.
std::vector<PredefinedCoverImage> covers() {
    std::vector<PredefinedCoverImage> all;
    for (int i = 0; i < 6; ++i) all.push_back(cover(i, i % 2 == 0));
    return all;
}

// Colours are answered by the test, one completer per request, so their order is the test's.
struct Fakes {
    kit::PublishSubject<std::vector<PredefinedCoverImage>> predefined;
    // Open requests by URL, oldest first. Reading with operator[] adds an empty entry for an
    // unknown URL, which counts as zero requests.
    std::map<QString, std::vector<std::function<void(std::optional<QColor>)>>> colors;

    // The lambdas hold `this`, so a Fakes must stay in place and outlive the model using it; the
    // tests declare it before the model.
    CoverImageViewModel::Services services() {
        CoverImageViewModel::Services s;
        s.watchPredefinedCoverImages = [this] { return predefined.stream(); };
        s.dominantColor = [this](const QString& url, std::function<void(std::optional<QColor>)> done) { colors[url].push_back(std::move(done)); };
        return s;
    }
    void answer(const QString& url, QColor color) {
        // A fatal assertion returns from this helper only; the calling test goes on with the
        // failure recorded.
        ASSERT_FALSE(colors[url].empty()) << url.toStdString();
        auto done = colors[url].front();
        // Taken off the list before it is called, so a completer that asks for the same URL again
        // appends to a list that is already settled.
        colors[url].erase(colors[url].begin());
        done(color);
    }
};

// An owner under the test's control: choices and uploads are recorded, and its cover changes only
// when the test adds one to `subject`.
struct Delegate final : CoverImageDelegate {
    kit::PublishSubject<std::optional<CoverImage>> subject;
    std::vector<QString> set;
    std::vector<std::shared_ptr<AttachmentSource>> uploaded;
    std::optional<AttachmentUploadFailure> failWith;
    kit::Stream<std::optional<CoverImage>> watchCoverImage() override { return subject.stream(); }
    void setCoverImage(const QString& attachmentId) override { set.push_back(attachmentId); }
    QCoro::Task<> setNewCoverImage(std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed) override {
        // Recorded before the failure is reported, so a failing upload is counted in `uploaded` as
        // well.
        uploaded.push_back(std::move(source));
        if (failWith) onFailed(*failWith);
        co_return;
    }
};

TEST(CoverImageTest, EqualityHashAndText) {
    const CoverImage a{"x", "u"}, b{"x", "u"}, c{"x", "v"};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Pins the exact formula, the XOR of both field hashes, and not just that equal covers hash
    // alike.
    EXPECT_EQ(qHash(a), qHash(QStringLiteral("x")) ^ qHash(QStringLiteral("u")));
    EXPECT_EQ(std::hash<CoverImage>{}(a), std::hash<CoverImage>{}(b));
    std::unordered_set<CoverImage> set{a, b, c};
    // a and b are equal and collapse into one entry; c differs in its URL alone and stays apart.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(a.toString(), QStringLiteral("CoverImage{attachmentId: x, url: u}"));
}

TEST(FallbackCoverIndexTest, KeepsTheLeadingSegments) {
    const int n = 97;
    // Settings paths agree on their first two non-empty segments, other paths on four.
    EXPECT_EQ(fallbackCoverIndex("/settings/account/a", n), fallbackCoverIndex("/settings/account/b/c", n));
    // The first four segments, lists, 1, tasks and 2, agree; only the fifth differs, and it must
    // not count.
    EXPECT_EQ(fallbackCoverIndex("/lists/1/tasks/2/x", n), fallbackCoverIndex("/lists/1/tasks/2/y", n));
    // Empty segments are skipped, so doubled and trailing slashes leave the single segment inbox.
    EXPECT_EQ(fallbackCoverIndex("//inbox//", n), fallbackCoverIndex("/inbox", n));
    // Different pages spread over the candidates, always the same one per page.
    QSet<int> seen;
    for (const char* path : {"/inbox", "/today", "/all-tasks", "/all-lists", "/updates", "/lists/a", "/lists/b", "/lists/c"}) {
        const int index = fallbackCoverIndex(path, n);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, n);
        EXPECT_EQ(index, fallbackCoverIndex(path, n));
        seen.insert(index);
    }
    // Eight paths go in and five distinct indices are enough, which leaves room for a few
    // collisions.
    EXPECT_GE(seen.size(), 5);
    // Stable across runs and builds: a restart shows the same picture.
    EXPECT_EQ(fallbackCoverIndex("/inbox", 1000003), fallbackCoverIndex(QStringLiteral("/inbox"), 1000003));
    // With one candidate, 0 is the only index in range.
    EXPECT_EQ(fallbackCoverIndex("/anything", 1), 0);
}

TEST(CoverImageViewModelTest, ChoosesABuiltInCoverOfTheBrightness) {
    Fakes fakes;
    CoverImageViewModel model(fakes.services());
    int notified = 0;
    model.addListener([&] { ++notified; });
    // The empty function stands for the message callback, which this test has no use for.
    model.initialize(Brightness::dark, "/inbox", {});
    EXPECT_FALSE(model.displayedCoverImage()) << "nothing before the list arrives";
    EXPECT_TRUE(model.getPredefinedCoverImages().empty());

    fakes.predefined.add(covers());
    EXPECT_GT(notified, 0);
    ASSERT_TRUE(model.fallbackCoverImage());
    const auto dark = model.getPredefinedCoverImages(Brightness::dark);
    ASSERT_EQ(dark.size(), 3u);
    for (const auto& image : dark) EXPECT_EQ(image.attachmentId.mid(1).toInt() % 2, 1) << "dark covers are those without isLightTheme";
    // The index counts within the covers of the wanted brightness, three here, and not within all
    // six: index 1 among a1, a3, a5 means a3.
    EXPECT_EQ(*model.fallbackCoverImage(), dark[static_cast<std::size_t>(fallbackCoverIndex("/inbox", 3))]);
    EXPECT_EQ(model.getPredefinedCoverImages().size(), 6u);
    EXPECT_EQ(model.displayedUrl(), model.fallbackCoverImage()->url);

    // A light theme picks among the light ones; going back gives the same picture again.
    const CoverImage darkInbox = *model.fallbackCoverImage();
    model.updatePredefinedCoverImage(Brightness::light, "/inbox");
    EXPECT_EQ(model.fallbackCoverImage()->attachmentId.mid(1).toInt() % 2, 0);
    // The detour over another page shows that the choice depends on path and brightness, not on
    // what was shown before.
    model.updatePredefinedCoverImage(Brightness::dark, "/today");
    model.updatePredefinedCoverImage(Brightness::dark, "/inbox");
    EXPECT_EQ(*model.fallbackCoverImage(), darkInbox);

    // No built-in covers: no fallback.
    fakes.predefined.add({});
    // An empty list also takes back a fallback that was already chosen.
    EXPECT_FALSE(model.fallbackCoverImage());
    EXPECT_FALSE(model.displayedUrl());
    model.dispose();
}

// The listeners hear of a new picture before its colour is asked for, so the panel's decode of
// the picture is under way when the colour is sampled from it; each cover shown by the owner
// likewise.
TEST(CoverImageViewModelTest, ListenersHearOfANewPictureBeforeItsColourIsAsked) {
    Fakes fakes;
    CoverImageViewModel model(fakes.services());
    std::vector<std::pair<QString, std::size_t>> heard;  // each new URL shown, with the colours asked for it then
    model.addListener([&] {
        const std::optional<QString> url = model.displayedUrl();
        // Listeners may be called several times for one URL. Only the first call is kept, since
        // the number of colour requests at that moment is what matters.
        if (url && (heard.empty() || heard.back().first != *url)) heard.emplace_back(*url, fakes.colors[*url].size());
    });
    model.initialize(Brightness::light, "/inbox", {});
    fakes.predefined.add(covers());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].second, 0u) << "no colour asked before the picture was shown";
    // Read after add() has returned: the request was made within that call, but after the
    // listeners ran.
    EXPECT_EQ(fakes.colors[heard[0].first].size(), 1u) << "and one asked right after";

    auto delegate = std::make_shared<Delegate>();
    model.setDelegate(delegate);
    delegate->subject.add(CoverImage{QStringLiteral("own"), QStringLiteral("https://img/own.png")});
    ASSERT_EQ(heard.size(), 2u);
    // Zero requests when the listeners heard of the owner's cover; the next line finds the one
    // that followed.
    EXPECT_EQ(heard[1], std::make_pair(QStringLiteral("https://img/own.png"), std::size_t(0)));
    EXPECT_EQ(fakes.colors[QStringLiteral("https://img/own.png")].size(), 1u);
    model.dispose();
}

TEST(CoverImageViewModelTest, ColourOfAPictureNoLongerShownIsDropped) {
    Fakes fakes;
    CoverImageViewModel model(fakes.services());
    model.initialize(Brightness::light, "/inbox", {});
    fakes.predefined.add(covers());
    const QString first = model.fallbackCoverImage()->url;
    // Find a path whose light cover differs.
    QString other;
    // Which paths share a cover depends on the hash, so the test searches for one that leads to
    // another of the three light covers.
    for (const char* path : {"/today", "/all-tasks", "/all-lists", "/updates", "/lists/q"}) {
        model.updatePredefinedCoverImage(Brightness::light, path);
        if (model.fallbackCoverImage()->url != first) {
            other = model.fallbackCoverImage()->url;
            break;
        }
    }
    // Without a second picture the late answer below would prove nothing, so the test stops here.
    ASSERT_FALSE(other.isEmpty());
    // The colour of the first picture arrives late: it would tint the second.
    fakes.answer(first, Qt::red);
    // Red belongs to the first picture, while the second one is shown and still waits for its own
    // colour.
    EXPECT_FALSE(model.dominantColor());
    fakes.answer(other, Qt::blue);
    EXPECT_EQ(model.dominantColor(), QColor(Qt::blue));
    model.dispose();
    // After disposal nothing is stored.
    model.updatePredefinedCoverImage(Brightness::light, "/inbox");
    // Answers every request still open. answer() erases from the vector and looks up a key that
    // exists, so neither the map's iterator nor `pending` is invalidated.
    for (auto& [url, pending] : fakes.colors) {
        while (!pending.empty()) fakes.answer(url, Qt::green);
    }
    // Compared with green only: whether the earlier blue is kept or cleared after disposal is left
    // open.
    EXPECT_NE(model.dominantColor(), QColor(Qt::green));
}

TEST(CoverImageViewModelTest, OwnerCoverFromTheInstalledDelegate) {
    Fakes fakes;
    CoverImageViewModel model(fakes.services());
    model.initialize(Brightness::light, "/lists/1", {});
    fakes.predefined.add(covers());
    const CoverImage fallback = *model.fallbackCoverImage();
    // The fallback's colour is answered early so that it is known when the fallback returns
    // further down.
    fakes.answer(fallback.url, Qt::gray);

    auto delegate = std::make_shared<Delegate>();
    model.setDelegate(delegate);
    // Installing a delegate changes nothing by itself; the fallback stays until the owner's stream
    // yields a cover.
    EXPECT_EQ(model.displayedCoverImage(), fallback) << "the owner's first value comes afterwards";
    const CoverImage own{"own", "https://img/own.png"};
    delegate->subject.add(own);
    EXPECT_EQ(model.displayedCoverImage(), own);
    EXPECT_FALSE(model.dominantColor()) << "the owner's colour is cleared until it arrives";
    fakes.answer(own.url, Qt::darkGreen);
    EXPECT_EQ(model.dominantColor(), QColor(Qt::darkGreen));
    model.updateCoverImage("a2");
    // The choice is only passed on to the delegate; the displayed cover changes when the stream
    // brings it.
    EXPECT_EQ(delegate->set, std::vector<QString>{"a2"});

    // A list watch yielding none shows the fallback again.
    delegate->subject.add(std::nullopt);
    EXPECT_EQ(model.displayedCoverImage(), fallback);
    // No further answer was given for this URL, so the gray must be the one received before the
    // owner's cover was shown.
    EXPECT_EQ(model.dominantColor(), QColor(Qt::gray));

    // Another page's delegate replaces this one; removing the old one afterwards changes nothing.
    auto next = std::make_shared<Delegate>();
    model.setDelegate(next);
    next->subject.add(own);
    // Pages can overlap, the new one installing its delegate before the old one removes its own.
    // Removal therefore takes effect only for the delegate currently installed.
    model.removeDelegate(delegate);
    EXPECT_EQ(model.delegate(), next);
    EXPECT_EQ(model.displayedCoverImage(), own);
    delegate->subject.add(CoverImage{"stale", "https://img/stale.png"});
    EXPECT_EQ(model.displayedCoverImage(), own) << "the replaced delegate is no longer heard";
    model.removeDelegate(next);
    EXPECT_FALSE(model.delegate());
    // With the last delegate gone, its cover goes too and the page's fallback is back.
    EXPECT_EQ(model.displayedCoverImage(), fallback);
    model.updateCoverImage("a4");
    EXPECT_TRUE(next->set.empty()) << "without a delegate nothing is set";
    model.dispose();
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// A source to be passed along and compared by pointer; its stream is a default one, as the fakes
// here read no content.
std::shared_ptr<AttachmentSource> pickedFile() {
    return std::make_shared<AttachmentSource>(QStringLiteral("cover.png"), 3, [] {}, kit::Stream<QByteArray>());
}

TEST(CoverImageViewModelTest, APickedImageIsUploadedThroughTheInstalledDelegateAndFailuresShowAsSnackbars) {
    Fakes fakes;
    std::shared_ptr<AttachmentSource> picked = pickedFile();
    // Captured by reference below, so setting it later makes the same service fail from then on.
    std::optional<AttachmentUploadFailure> pickFails;
    auto services = fakes.services();
    services.pickImage = [&](std::function<void(AttachmentUploadFailure)> onUploadFailed) -> QCoro::Task<std::shared_ptr<AttachmentSource>> {
        if (pickFails) {
            // A failed pick reports its reason through the callback and yields a null source.
            onUploadFailed(*pickFails);
            co_return std::shared_ptr<AttachmentSource>();
        }
        co_return std::shared_ptr<AttachmentSource>(picked);
    };
    CoverImageViewModel model(services);
    QStringList shown;
    model.initialize(Brightness::light, QStringLiteral("/lists/a"), [&](const QString& message) { shown << message; });
    // Without a delegate an upload does nothing.
    auto source = QCoro::waitFor(model.pickCoverImage());
    EXPECT_EQ(source, picked);
    // No delegate is installed yet; the count of one upload further down proves that this call
    // reached nobody.
    QCoro::waitFor(model.uploadCoverImage(source));
    auto delegate = std::make_shared<Delegate>();
    model.setDelegate(delegate);
    QCoro::waitFor(model.uploadCoverImage(source));
    ASSERT_EQ(delegate->uploaded.size(), 1u);
    EXPECT_EQ(delegate->uploaded.front(), picked);
    EXPECT_TRUE(shown.isEmpty());
    // A failed upload and a failed pick each show the upload-failure message.
    delegate->failWith = AttachmentUploadFailure::fileTooLarge;
    QCoro::waitFor(model.uploadCoverImage(source));
    pickFails = AttachmentUploadFailure::permissionDenied;
    EXPECT_EQ(QCoro::waitFor(model.pickCoverImage()), nullptr);
    // The order follows the calls: first the upload that was too large, then the pick that was
    // denied. Both kinds of failure end in the callback given to initialize.
    EXPECT_EQ(shown, QStringList({QStringLiteral("The file you’re trying to upload exceeds the 25 MB limit"),
                                  QStringLiteral("Allow access to the photo library from settings")}));
    model.dispose();
}

// An owner's cover: none keeps the last one shown; a built-in one is set for the owner, a picked
// file uploaded for it.
TEST(CoverImageByIdDelegateTest, NoneKeepsTheLastCoverAndChoicesGoToTheOwner) {
    kit::PublishSubject<std::optional<CoverImage>> covers;
    QStringList calls;
    CoverImageByIdDelegate::Services s;
    s.watchCoverImage = [&](QString teamId) {
        calls << "watch " + teamId;
        return covers.stream();
    };
    // Each service gets the owner's id as its first argument; writing it into `calls` shows that
    // the delegate passes on the id it was built with.
    s.changeCoverImage = [&](QString teamId, QString id) { calls << "change " + teamId + " " + id; };
    s.uploadCoverImage = [&](QString teamId, std::shared_ptr<AttachmentSource>, std::function<void(AttachmentUploadFailure)> onFailed) -> QCoro::Task<> {
        calls << "upload " + teamId;
        onFailed(AttachmentUploadFailure::fileTooLarge);
        co_return;
    };
    CoverImageByIdDelegate delegate(s, QStringLiteral("t1"));
    std::vector<std::optional<CoverImage>> seen;
    kit::Subscription listening = delegate.watchCoverImage().listen([&](const std::optional<CoverImage>& cover) { seen.push_back(cover); });
    const CoverImage first{QStringLiteral("a1"), QStringLiteral("https://a1")};
    covers.add(first);
    covers.add(std::nullopt);
    // Two values went in and one came out: the none is filtered before it reaches the listener, so
    // the last cover stays.
    EXPECT_EQ(seen, (std::vector<std::optional<CoverImage>>{first}));
    delegate.setCoverImage(QStringLiteral("cover3"));
    std::optional<AttachmentUploadFailure> failed;
    // The null source is enough because this fake ignores it; what counts is the id and that the
    // failure comes back through the callback.
    QCoro::waitFor(delegate.setNewCoverImage(nullptr, [&](AttachmentUploadFailure f) { failed = f; }));
    EXPECT_EQ(calls, (QStringList{"watch t1", "change t1 cover3", "upload t1"}));
    EXPECT_EQ(failed, AttachmentUploadFailure::fileTooLarge);
}

}  // namespace
}  // namespace quillane
