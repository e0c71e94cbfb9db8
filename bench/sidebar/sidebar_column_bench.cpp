// One rename in a sidebar of 1,000 lists (30 sections, 300 starred lists each with a sublist, the
// rest unstarred) in a 260 × 700 column: the title changes in the rows stream, the view model
// derives its snapshots again, the shown rows are built again and the column is drawn into a
// QImage. Beside it the same rename in a QTreeView over a QStandardItemModel of the same rows
// (setData, then the view drawn into a QImage). The resident-memory growth of building each is
// reported as a counter ("rss_growth_mib").
#include "bench/support/process_memory.h"
#include "kit/router/router.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/ui/sidebar/testing/sidebar_fixture.h"
#include "ui/quillane/ui/sidebar/widgets/sidebar_page.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace quillane;
using namespace quillane::testing;

constexpr int kSections = 30;
constexpr int kStarred = 300;
constexpr int kLists = 1000;

struct Rows {
    SidebarGroups groups;
    std::vector<QStringList> chains;
    std::vector<Document> documents;
};

// Starred list i has the sublist i + kStarred; the lists from 2 × kStarred on are unstarred.
Rows makeRows() {
    Rows rows;
    rows.groups.push_back({Id::topItems(), {page(SidebarPageType::inbox), page(SidebarPageType::today), page(SidebarPageType::allTasks)}});
    for (int s = 0; s < kSections; ++s) rows.groups.push_back({Id::custom(QStringLiteral("s%1").arg(s)), {}, true, QStringLiteral("Section %1").arg(s)});
    for (int i = 0; i < kStarred; ++i) rows.groups[1 + i % kSections].items.push_back(doc(QStringLiteral("L%1").arg(i)));
    for (int i = 0; i < kLists; ++i) rows.documents.push_back(row(QStringLiteral("L%1").arg(i), QStringLiteral("List %1").arg(i)));
    for (int i = 0; i < kStarred; ++i) rows.chains.push_back({QStringLiteral("L%1").arg(i), QStringLiteral("L%1").arg(i + kStarred)});
    for (int i = 2 * kStarred; i < kLists; ++i) rows.chains.push_back({QStringLiteral("L%1").arg(i)});
    return rows;
}

// The sidebar over the rows, shown in a 260 × 700 column and drawn once.
struct SidebarColumn {
    std::unique_ptr<SidebarFixture> fixture = std::make_unique<SidebarFixture>();
    kit::router::Router router{routesBuilder({})};
    Rows rows = makeRows();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SidebarPageContainer* container = nullptr;
    QImage image{260, 700, QImage::Format_ARGB32_Premultiplied};

    SidebarColumn() { fixture->start(); }
    // The view model's part: the groups and rows arrive and are derived, no view.
    void feed() {
        fixture->setGroups(rows.groups);
        fixture->feed(SidebarFixture::chains(rows.chains), rows.documents);
        drain();
    }
    void build() {
        feed();
        container = new SidebarPageContainer(fixture->model, {&router, nullptr, nullptr}, {}, window.get());
        container->setGeometry(0, 0, 260, 700);
        window->resize(260, 700);
        window->show();
        drain();
        // The first build runs the frame's blur from the other end: measured at rest.
        for (int i = 0; i < 200 && container->blurRadius() > 0; ++i) {
            QThread::msleep(5);
            drain();
        }
        container->render(&image);
    }
    void scrollThrough() {
        SidebarPage* page = container->page();
        for (double y = 0; y <= page->maxScrollOffset(); y += 600) {
            page->jumpTo(y);
            drain();
        }
        page->jumpTo(0);
        drain();
    }
    ~SidebarColumn() {
        delete container;
        window.reset();
        fixture.reset();
    }
};

// The same rows as a tree of items.
struct TreeColumn {
    Rows rows = makeRows();
    QStandardItemModel model;
    QTreeView view;
    QImage image{260, 700, QImage::Format_ARGB32_Premultiplied};

    void build() {
        for (const auto& group : rows.groups) {
            auto* header = new QStandardItem(group.title.value_or(QStringLiteral("Pages")));
            for (const auto& item : group.items) {
                const QString id = item.documentId().value_or(QStringLiteral("page"));
                auto* entry = new QStandardItem(id);
                if (id.startsWith(u'L')) entry->appendRow(new QStandardItem(QStringLiteral("Sublist of ") + id));
                header->appendRow(entry);
            }
            model.appendRow(header);
        }
        for (int i = 2 * kStarred; i < kLists; ++i) model.appendRow(new QStandardItem(QStringLiteral("List %1").arg(i)));
        view.setModel(&model);
        view.expandAll();
        view.resize(260, 700);
        view.show();
        QCoreApplication::processEvents();
        view.render(&image);
    }
    void scrollThrough() {
        QScrollBar* bar = view.verticalScrollBar();
        for (int y = 0; y <= bar->maximum(); y += 600) {
            bar->setValue(y);
            QCoreApplication::processEvents();
            view.render(&image);
        }
        bar->setValue(0);
    }
};

void BM_SidebarColumnRename(benchmark::State& state) {
    SidebarColumn column;
    column.build();
    int n = 0;
    for (auto _ : state) {
        column.rows.documents[n % kStarred].title = QStringLiteral("Renamed %1").arg(n);
        ++n;
        column.fixture->rows.add(column.rows.documents);
        drain();
        column.container->render(&column.image);
        benchmark::DoNotOptimize(column.image.constBits());
    }
}

void BM_TreeViewRename(benchmark::State& state) {
    TreeColumn tree;
    tree.build();
    int n = 0;
    for (auto _ : state) {
        QStandardItem* section = tree.model.item(1 + (n % kStarred) % kSections);
        section->child(0)->setData(QStringLiteral("Renamed %1").arg(n), Qt::DisplayRole);
        ++n;
        QCoreApplication::processEvents();
        tree.view.render(&tree.image);
        benchmark::DoNotOptimize(tree.image.constBits());
    }
}

// Resident growth of building each (arg 0), and of building and scrolling through (arg 1), in a
// fresh process of its own (this program again): Qt's fonts and style are loaded, the rows and the
// sidebar's store made, before the count starts. (A forked child cannot scale images: the
// parent's image threads do not follow it.)
constexpr char kMemoryChild[] = "--memory-child=";

template <class Column>
long columnGrowthHere(bool scroll, bool build = true) {
    // The fonts both sides may draw with (the system's and the theme's) are loaded first.
    QImage picture(200, 40, QImage::Format_ARGB32_Premultiplied);
    QLabel warmUp(QStringLiteral("Warm-up"));
    warmUp.render(&picture);
    warmUp.setFont(zyn::QuillaneThemeData().textTheme().controlsSingle.toFont());
    warmUp.render(&picture);
    auto column = std::make_unique<Column>();
    const long before = bench::residentKilobytes();
    if constexpr (requires { column->feed(); }) {
        if (!build) {
            column->feed();
            return bench::residentKilobytes() - before;
        }
    }
    column->build();
    if (scroll) column->scrollThrough();
    return bench::residentKilobytes() - before;
}

void columnMemory(benchmark::State& state, const char* side) {
    const QString arg = QString::fromLatin1(kMemoryChild) + QString::fromLatin1(side) + u':' + QString::number(state.range(0));
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {arg});
        const bool done = child.waitForFinished(120'000) && child.exitCode() == 0;
        bool read = false;
        const long grown = child.readAllStandardOutput().trimmed().toLong(&read);
        if (!done || !read) state.SkipWithError("child failed");
        state.counters["kB"] = double(grown);
    }
}

void BM_SidebarColumnMemory(benchmark::State& state) { columnMemory(state, "sidebar"); }
void BM_TreeViewMemory(benchmark::State& state) { columnMemory(state, "tree"); }
// The view model's share of the sidebar's growth: the rows fed and derived without a column.
void BM_SidebarViewModelMemory(benchmark::State& state) { columnMemory(state, "model"); }

BENCHMARK(BM_SidebarColumnRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SidebarColumnMemory)->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_TreeViewMemory)->Arg(0)->Arg(1)->Iterations(1);
BENCHMARK(BM_SidebarViewModelMemory)->Arg(0)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 2 && std::strncmp(argv[1], kMemoryChild, std::strlen(kMemoryChild)) == 0) {
        const QString mode = QString::fromLatin1(argv[1] + std::strlen(kMemoryChild));
        const bool scroll = mode.endsWith(QStringLiteral(":1"));
        long grown = 0;
        if (mode.startsWith(QStringLiteral("sidebar"))) grown = columnGrowthHere<SidebarColumn>(scroll);
        else if (mode.startsWith(QStringLiteral("model"))) grown = columnGrowthHere<SidebarColumn>(false, false);
        else grown = columnGrowthHere<TreeColumn>(scroll);
        std::printf("%ld\n", grown);
        std::fflush(stdout);
        std::_Exit(0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
