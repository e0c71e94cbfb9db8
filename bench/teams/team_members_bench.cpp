// A team page's members tab with 1,000 members, offscreen in 1200 × 800: one iteration changes one
// member (their invitation accepted or not) in the members watch; the view model maps the list
// (users from an in-memory cache) and sorts it, the members tab takes the new rows (one widget
// paints them all) and one frame is drawn into a QImage. Beside it, in the same run: the 1,000
// display strings built from a std::unordered_map, sorted, set into a QListView's model and one
// frame drawn. The resident-memory growth of building each side, per member row, is reported as a
// counter ("rss_per_row_kib").
#include "bench/support/process_memory.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/ui/teams/team_members_list.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_map>

namespace {

using namespace quillane;

constexpr int kMembers = 1000;
constexpr int kWidth = 1200;
constexpr int kHeight = 800;

void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

User user(int i) {
    User u;
    u.id = QStringLiteral("u%1").arg(i, 4, 10, QLatin1Char('0'));
    u.firstName = QStringLiteral("Member");
    u.lastName = QStringLiteral("%1").arg((i * 7919) % kMembers, 4, 10, QLatin1Char('0'));
    u.email = u.id + QStringLiteral("@example.com");
    return u;
}

struct MembersTab {
    kit::PublishSubject<std::vector<TeamMember>> watch;
    kit::PublishSubject<std::optional<TeamModel>> team;
    QHash<QString, User> cache;
    std::vector<TeamMember> members;
    std::shared_ptr<TeamMembersViewModel> model;
    QWidget window;
    QScrollArea* scroll = nullptr;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};

    void build() {
        for (int i = 0; i < kMembers; ++i) {
            const User u = user(i);
            cache.insert(u.id, u);
            members.push_back({u.id, true});
        }
        TeamMembersViewModel::Services s;
        s.accountId = [] { return QStringLiteral("u0000"); };
        s.watchMembers = [this](QString) { return watch.stream(); };
        s.watchTeamById = [this](QString) { return team.stream(); };
        s.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
            const auto it = cache.constFind(id);
            if (it == cache.constEnd()) co_return std::nullopt;
            co_return *it;
        };
        model = std::make_shared<TeamMembersViewModel>(std::move(s));
        model->initialize({}, QStringLiteral("t1"));
        window.resize(kWidth, kHeight);
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::light, zyn::Brightness::light));
        scroll = new QScrollArea(&window);
        scroll->setGeometry(0, 0, kWidth, kHeight);
        scroll->setWidgetResizable(true);
        TeamMembersList::Services services;
        services.viewModel = model;
        scroll->setWidget(new TeamMembersList(std::move(services)));
        window.show();
        watch.add(members);
        drain();
        window.render(&image);
    }
    void change(int n) {
        TeamMember& member = members[1 + n % (kMembers - 1)];
        member.acceptedInvitation = !member.acceptedInvitation;
        watch.add(members);
        drain();
        window.render(&image);
    }
    ~MembersTab() {
        if (model) model->dispose();
    }
};

struct ListViewTab {
    std::unordered_map<std::string, User> users;
    QStringListModel model;
    QListView view;
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    std::vector<bool> accepted = std::vector<bool>(kMembers, true);

    void build() {
        for (int i = 0; i < kMembers; ++i) {
            const User u = user(i);
            users.emplace(u.id.toStdString(), u);
        }
        view.setModel(&model);
        view.resize(kWidth, kHeight);
        view.show();
        change(-1);
    }
    void change(int n) {
        if (n >= 0) accepted[1 + n % (kMembers - 1)] = !accepted[1 + n % (kMembers - 1)];
        QStringList shown;
        shown.reserve(kMembers);
        for (const auto& [id, u] : users) shown << u.firstName + QLatin1Char(' ') + u.lastName + QLatin1Char('-') + u.id;
        std::sort(shown.begin(), shown.end());
        model.setStringList(shown);
        QCoreApplication::processEvents();
        view.render(&image);
    }
};

template <class Tab>
void run(benchmark::State& state) {
    // The growth of the first build in this process: later runs of the benchmark reuse the heap
    // the first one freed. (Run each side in a process of its own, --benchmark_filter, for a
    // figure that the other side's build does not touch.)
    static long grown = -1;
    if (grown < 0) {
        // Qt's fonts, style and the theme's fonts are loaded before the count starts.
        QImage picture(200, 40, QImage::Format_ARGB32_Premultiplied);
        QLabel warmUp(QStringLiteral("Warm-up"));
        warmUp.render(&picture);
        warmUp.setFont(zyn::QuillaneThemeData().textTheme().textSingle.toFont());
        warmUp.render(&picture);
        QListView list;
        list.render(&picture);
    }
    const long before = bench::residentKilobytes();
    auto tab = std::make_unique<Tab>();
    tab->build();
    if (grown < 0) grown = bench::residentKilobytes() - before;
    int n = 0;
    for (auto _ : state) {
        tab->change(n++);
        benchmark::DoNotOptimize(tab->image.constBits());
    }
    state.counters["rss_per_row_kib"] = double(grown) / kMembers;
}

void BM_TeamMembersTabOneMemberChanged(benchmark::State& state) { run<MembersTab>(state); }
void BM_ListViewOneMemberChanged(benchmark::State& state) { run<ListViewTab>(state); }

BENCHMARK(BM_ListViewOneMemberChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TeamMembersTabOneMemberChanged)->Unit(benchmark::kMicrosecond);

}  // namespace
