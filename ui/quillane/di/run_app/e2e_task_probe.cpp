#include "ui/quillane/di/run_app/e2e_task_probe.h"

#include "kit/async/detached.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"

#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace quillane {

namespace {

void printLine(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Reads standard input line by line for the probe of a window engine.
class StdinTaskProbe {
public:
    explicit StdinTaskProbe(std::shared_ptr<SyncEngine<TaskEvent>> engine)
        : probe_(std::move(engine), printLine), notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readAvailable(); });
    }

private:
    void readAvailable() {
        char chunk[4096];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0) {
            notifier_.setEnabled(false);
            return;
        }
        pending_.append(chunk, qsizetype(n));
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QByteArray line = pending_.left(end).trimmed();
            pending_.remove(0, end + 1);
            if (!line.isEmpty()) probe_.handleLine(line);
        }
    }

    TaskProbe probe_;
    QSocketNotifier notifier_;
    QByteArray pending_;
};

}  // namespace

TaskProbe::TaskProbe(std::shared_ptr<SyncEngine<TaskEvent>> engine, Print print) : engine_(std::move(engine)), print_(std::move(print)) {
    status_ = engine_->syncingStatus().listen(
        [this](SyncingStatus status) { answer(kit::Json::object({{"status", syncingStatusName(status).toStdString()}})); });
}

void TaskProbe::answer(const kit::Json& answer) { print_(QStringLiteral("TASK-PROBE ") + QString::fromStdString(answer.dump())); }

void TaskProbe::handleLine(const QByteArray& line) {
    kit::Json command;
    try {
        command = kit::Json::parse(line.toStdString());
    } catch (const std::exception& e) {
        answer(kit::Json::object({{"error", std::string("Unreadable command: ") + e.what()}}));
        return;
    }
    if (!command.is_object() || !command.contains("method") || !command["method"].is_string()) {
        answer(kit::Json::object({{"error", "A command is an object with a text \"method\""}}));
        return;
    }
    kit::startDetached(run(std::move(command)));
}

QCoro::Task<> TaskProbe::run(kit::Json command) {
    kit::Json result = kit::Json::object();
    result["id"] = command.value("id", kit::Json());
    try {
        const auto method = command["method"].get<std::string>();
        std::optional<QString> ulid;
        if (command.contains("ulid") && command["ulid"].is_string()) ulid = QString::fromStdString(command["ulid"].get<std::string>());
        if (method == "sendEvent" || method == "sendSynchronousEvent") {
            const TaskEvent event = TaskEvent::fromJson(command.value("event", kit::Json()));
            if (method == "sendEvent") {
                co_await engine_->sendEvent(event, ulid);
            } else {
                co_await engine_->sendSynchronousEvent(event, ulid);
            }
        } else if (method == "join") {
            co_await engine_->join();
        } else if (method == "leave") {
            co_await engine_->leave();
        } else if (method == "requestSyncEvents") {
            const auto events = co_await engine_->requestSyncEvents();
            kit::Json list = kit::Json::array();
            for (const auto& e : events) list.push_back(e.toJson());
            result["events"] = std::move(list);
        } else {
            throw kit::ArgumentError(QString::fromStdString(method), QStringLiteral("method"), QStringLiteral("Unknown probe method"));
        }
        result["ok"] = true;
    } catch (...) {
        result["error"] = errorMessage(std::current_exception()).toStdString();
    }
    answer(result);
}

bool e2eTaskProbeEnabled() { return qEnvironmentVariable(kE2eTaskProbeVariable) == QLatin1String("1"); }

void startE2eTaskProbe(EngineContext& context) {
    if (context.isolateInfo().isServer) return;
    auto engine = DIContainer::of(context).get<SyncEngine<TaskEvent>>();
    context.object<StdinTaskProbe>([&] { return std::make_shared<StdinTaskProbe>(engine); });
}

}  // namespace quillane
