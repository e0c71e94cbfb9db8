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

#include <QApplication>
#include <QImage>
#include <QStandardItemModel>
#include <QTreeView>
#include <benchmark/benchmark.h>

namespace {

using namespace quillane;
using namespace quillane::testing;

constexpr int kSections = 30;
constexpr int kStarred = 300;
constexpr int kLists = 1000;

double rssMib() { return bench::statusMib(getpid(), "VmRSS"); }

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

void BM_SidebarColumnRename(benchmark::State& state) {
    const double before = rssMib();
    auto fixture = std::make_unique<SidebarFixture>();
    kit::router::Router router(routesBuilder({}));
    fixture->start();
    Rows rows = makeRows();
    fixture->setGroups(rows.groups);
    fixture->feed(SidebarFixture::chains(rows.chains), rows.documents);
    auto window = std::make_unique<QWidget>();
    auto* container = new SidebarPageContainer(fixture->model, {&router, nullptr, nullptr}, {}, window.get());
    container->setGeometry(0, 0, 260, 700);
    window->resize(260, 700);
    window->show();
    drain();
    QImage image(260, 700, QImage::Format_ARGB32_Premultiplied);
    container->render(&image);
    const double built = rssMib();
    int n = 0;
    for (auto _ : state) {
        rows.documents[n % kStarred].title = QStringLiteral("Renamed %1").arg(n);
        ++n;
        fixture->rows.add(rows.documents);
        drain();
        container->render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rss_growth_mib"] = built - before;
    delete container;
}

void BM_TreeViewRename(benchmark::State& state) {
    const double before = rssMib();
    Rows rows = makeRows();
    QStandardItemModel model;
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
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    view.resize(260, 700);
    view.show();
    QImage image(260, 700, QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    const double built = rssMib();
    int n = 0;
    for (auto _ : state) {
        QStandardItem* section = model.item(1 + (n % kStarred) % kSections);
        section->child(0)->setData(QStringLiteral("Renamed %1").arg(n), Qt::DisplayRole);
        ++n;
        QCoreApplication::processEvents();
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["rss_growth_mib"] = built - before;
}

BENCHMARK(BM_SidebarColumnRename)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewRename)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
