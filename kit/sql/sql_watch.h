#pragma once

#include "kit/async/stream.h"
#include "kit/sql/sql_database.h"

#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// A watched query: its SQL and parameters, the tables it reads and a mapper from the result
// rows to T. listen() delivers the current value soon after it is called and a new value after
// every committed change to a table of the read set. A failing query or mapper is delivered to
// onError; the watch stays registered.
template <typename T>
class SqlWatch {
public:
    using Mapper = std::function<T(const std::vector<SqlRow>&)>;

    SqlWatch(SqlDatabase& db, QString sql, SqlParams params, QSet<QString> readSet, Mapper mapper)
        : db_(&db), readSet_(std::move(readSet)),
          query_([db = &db, sql = std::move(sql), params = std::move(params), mapper = std::move(mapper)] {
              return mapper(db->select(sql, params));
          }) {}
    // A watch whose value comes from any reads of the database (several statements, say).
    SqlWatch(SqlDatabase& db, QSet<QString> readSet, std::function<T()> query)
        : db_(&db), readSet_(std::move(readSet)), query_(std::move(query)) {}

    // The watch, run again only for changes of the scope's rows of its table (see RowScope).
    SqlWatch scopedTo(RowScope scope) && {
        scope_ = std::move(scope);
        return std::move(*this);
    }

    // Runs the query once now.
    T get() const { return query_(); }

    Subscription listen(std::function<void(const T&)> onData,
                           std::function<void(std::exception_ptr)> onError = {}) const {
        auto self = std::make_shared<SqlWatch<T>>(*this);
        return db_->registerWatch(
            readSet_,
            [self, onData = std::move(onData), onError = std::move(onError)] {
                std::exception_ptr failure;
                try {
                    onData(self->get());
                    return;
                } catch (...) {
                    failure = std::current_exception();
                }
                if (onError) onError(failure);
            },
            scope_);
    }

    // The watch as a single-listener stream of the project's stream library.
    Stream<T> stream() const {
        auto self = std::make_shared<SqlWatch<T>>(*this);
        return Stream<T>::create(false, [self](const std::shared_ptr<StreamSink<T>>& sink) {
            std::weak_ptr<StreamSink<T>> weak = sink;
            sink->addResource(self->db_->registerWatch(
                self->readSet_,
                [self, weak] {
                    auto target = weak.lock();
                    if (!target) return;
                    try {
                        target->add(self->get());
                    } catch (...) {
                        target->addError(std::current_exception());
                    }
                },
                self->scope_));
        });
    }

    const QSet<QString>& readSet() const { return readSet_; }

private:
    SqlDatabase* db_;
    QSet<QString> readSet_;
    std::function<T()> query_;
    std::optional<RowScope> scope_;
};

}  // namespace kit
