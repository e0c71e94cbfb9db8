#include "ui/quillane/database/zyn_database.h"

#include "ui/quillane/database/migrations.h"
#include "ui/quillane/database/schema.h"

#include <QDir>
#include <QStandardPaths>

namespace quillane {

QString ZynDatabase::defaultFilePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

ZynDatabase::ZynDatabase(QString filePath, DatabaseErrorReporting* errorReporting)
    : filePath_(std::move(filePath)), errorReporting_(errorReporting) {}

ZynDatabase::~ZynDatabase() = default;

kit::SqlDatabase& ZynDatabase::sql() {
    if (db_) return *db_;
    if (openFailure_) std::rethrow_exception(openFailure_);
    try {
        auto db = kit::SqlDatabase::open(filePath_);
        openSchema(*db, errorReporting_);
        db_ = std::move(db);
    } catch (...) {
        openFailure_ = std::current_exception();
        throw;
    }
    return *db_;
}

void ZynDatabase::reset() {
    auto& db = sql();
    db.transaction([&] {
        for (const auto& table : schema::currentTables()) {
            const QString name = QLatin1String(table.name);
            if (name == QLatin1String("feature_flags")) continue;
            db.write(QStringLiteral("DELETE FROM \"%1\";").arg(name), {}, {{name, kit::TableChangeKind::remove}});
        }
    });
}

}  // namespace quillane
