/*
 * Keeps attachments in a SQL table and lets other engines reach that table over a method channel.
 * The database repository runs its writes as bodies under the write lock, while its reads and
 * watches query directly. The IPC repository turns part of the same interface into named calls and
 * streams, with rows and image lists carried as JSON; the handler matches those names, calls the
 * repository it was given and sends the results back. Method names, argument shapes and the
 * channel name must therefore change on both sides together.
 */
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"

#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

namespace quillane {

namespace {

const QString kTable = QStringLiteral("attachments");
constexpr queries::NamedQuery kDeleteAttachmentById{"deleteAttachmentById", "DELETE FROM attachments WHERE id = ?1", nullptr, 0,
                                                    queries::QueryKind::remove, "attachments"};

// Reads the list that imagesJson() wrote at the handler's end, so each type's fromJson and toJson
// must stay inverse to each other.
template <class T>
std::vector<T> imagesOf(const kit::Json& json) {
    std::vector<T> images;
    for (const auto& element : json) images.push_back(T::fromJson(element));
    return images;
}

template <class T>
kit::Json imagesJson(const std::vector<T>& images) {
    // Starting from an explicit array makes an empty result travel as an empty list.
    kit::Json list = kit::Json::array();
    for (const auto& image : images) list.push_back(image.toJson());
    return list;
}

// updatePredefinedImages() does not insist on a URL, so a stored row may lack one. The two image
// watches call this for each row, so one such row fails the whole list, with its id in the
// message.
QString requiredUrl(const kit::SqlRow& row) {
    const auto url = row.textOrNull(QStringLiteral("url"));
    if (!url) throw kit::StateError(QStringLiteral("The built-in image %1 has no URL").arg(row.text(QStringLiteral("id"))));
    return *url;
}

}  // namespace

// Writes wait for the write lock (`locked`): a catch-up that waits for the server outside its
// transaction holds it meanwhile, and a plain write would fail.
QCoro::Task<> ZynDatabaseAttachmentsRepository::upsert(Attachment row) {
    // The body captures `row` by reference. That holds across the wait for the lock because `row`
    // is a by-value parameter and lives in the coroutine's frame; a reference parameter could
    // dangle by then. The body and the task are named locals for the same reason, and the other
    // writes follow this pattern.
    auto body = [&] { database_.insert(Companion::of(kTable, row.toColumns()), ZynDatabase::InsertMode::insertOrReplace); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseAttachmentsRepository::update(QString id, AttachmentUpdate changes) {
    Companion row = Companion::of(kTable);
    // Handles the inner level of a nested optional; the caller has already checked the outer one.
    const auto optionalText = [](const std::optional<QString>& value) { return value ? kit::SqlValue(*value) : kit::sqlNull(); };
    if (changes.sequenceId) row.set(QStringLiteral("sequence_id"), *changes.sequenceId);
    // Id and type are written as a pair, so a row cannot end up with a team's id under the type
    // account.
    if (changes.owner) {
        row.set(QStringLiteral("owner_id"), changes.owner->id);
        row.set(QStringLiteral("owner_type"), converters::ownerTypeName(changes.owner->type));
    }
    if (changes.fileName) row.set(QStringLiteral("file_name"), *changes.fileName);
    if (changes.mimeType) row.set(QStringLiteral("mime_type"), *changes.mimeType);
    if (changes.url) row.set(QStringLiteral("url"), optionalText(*changes.url));
    if (changes.size) row.set(QStringLiteral("size"), *changes.size);
    // Three outcomes: outer optional absent, the column keeps its value; outer present but inner
    // empty, it becomes NULL; both present, the map is stored. The double dereference below
    // reaches through both levels.
    if (changes.metadata) {
        row.set(QStringLiteral("metadata"), *changes.metadata ? kit::SqlValue(converters::mapToSql(**changes.metadata)) : kit::sqlNull());
    }
    // The state is one JSON text in one column, so a new state replaces the former one whole,
    // progress included.
    if (changes.uploadState) row.set(QStringLiteral("upload_state"), kit::dumpJsonText(uploadStateToJson(*changes.uploadState)));
    if (changes.deletedAt) {
        row.set(QStringLiteral("deleted_at"), *changes.deletedAt ? kit::SqlValue(converters::dateTimeToSql(**changes.deletedAt)) : kit::sqlNull());
    }
    // With no value present there is no column to set, so the call ends before it waits for the
    // lock.
    if (row.columnValues().empty()) co_return;
    auto body = [&] { database_.update(row, {{QStringLiteral("id"), id}}); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<> ZynDatabaseAttachmentsRepository::deleteById(QString id) {
    // The id is bound as ?1. An id without a row deletes nothing and is no error.
    auto body = [&] { database_.write(kDeleteAttachmentById, {id}); };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

QCoro::Task<std::vector<EventReference>> ZynDatabaseAttachmentsRepository::getAllAttachmentsReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_.select(queries::attachmentIdsAndNonNullSequenceIds)) {
        // Reading sequence_id as a plain integer relies on the query leaving out rows that have
        // none.
        references.push_back(EventReference{row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

kit::Stream<std::optional<Attachment>> ZynDatabaseAttachmentsRepository::watchAttachmentById(QString id) {
    return database_
        .watch<std::optional<Attachment>>(queries::attachmentById, {id}, {},
                                          [](const std::vector<kit::SqlRow>& rows) -> std::optional<Attachment> {
                                              // Deleting the watched row shows up as an empty
                                              // value, so a listener must expect none at any time
                                              // and not just at the start.
                                              if (rows.empty()) return std::nullopt;
                                              return Attachment::fromRow(rows.front());
                                          })
        .stream();
}

kit::Stream<std::vector<PredefinedAvatarImage>> ZynDatabaseAttachmentsRepository::watchPredefinedAvatarImages() {
    return database_
        .watch<std::vector<PredefinedAvatarImage>>(queries::predefinedAvatarImages, {}, {},
                                                   [](const std::vector<kit::SqlRow>& rows) {
                                                       std::vector<PredefinedAvatarImage> images;
                                                       for (const auto& row : rows)
                                                           images.push_back(PredefinedAvatarImage{row.text(QStringLiteral("id")), requiredUrl(row)});
                                                       return images;
                                                   })
        .stream();
}

kit::Stream<std::vector<PredefinedCoverImage>> ZynDatabaseAttachmentsRepository::watchPredefinedCoverImages() {
    return database_
        .watch<std::vector<PredefinedCoverImage>>(queries::predefinedCoverImages, {}, {},
                                                  [](const std::vector<kit::SqlRow>& rows) {
                                                      std::vector<PredefinedCoverImage> images;
                                                      for (const auto& row : rows) {
                                                          // An absent theme compares unequal to any text, so a
                                                          // row with NULL counts as not light, just like one
                                                          // with any other theme.
                                                          const bool light = row.textOrNull(QStringLiteral("theme")) == QStringLiteral("light");
                                                          images.push_back(PredefinedCoverImage{row.text(QStringLiteral("id")), light, requiredUrl(row)});
                                                      }
                                                      return images;
                                                  })
        .stream();
}

QCoro::Task<> ZynDatabaseAttachmentsRepository::updatePredefinedImages(std::vector<swagger::PredefinedImage> images) {
    // The loop sits inside a single body so that the images stand or fall together: if the third
    // of three lacks its size, the two rows inserted before it are not kept either.
    auto body = [&] {
        for (const auto& image : images) {
            // These test for presence, not for content: a size of 0 passes, a missing size does
            // not. The URL is left unchecked here; requiredUrl() refuses its absence when the
            // image is read.
            if (!image.uuid || !image.fileName || !image.mimeType || !image.size)
                throw kit::StateError(QStringLiteral("A built-in image needs its uuid, file_name, mime_type and size"));
            Attachment row;
            row.id = *image.uuid;
            // A built-in image belongs to nobody, so the owner and author ids stay empty. No
            // sequence id is set either, which keeps the row out of getAllAttachmentsReferences().
            row.ownerId = QString();
            row.ownerType = OwnerType::account;
            row.authorId = QString();
            row.type = image.type;
            row.theme = image.theme;
            row.url = image.url;
            row.fileName = *image.fileName;
            row.mimeType = *image.mimeType;
            row.size = *image.size;
            row.metadata = kit::Json::object();
            // The image comes already hosted, with no upload to follow.
            row.uploadState = AttachmentUploadState::success();
            database_.insert(Companion::of(kTable, row.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
        }
    };
    auto writing = database_.sql().locked(std::move(body));
    co_await std::move(writing);
}

IpcAttachmentsRepository::IpcAttachmentsRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAttachmentsRepositoryChannel)) {}

QCoro::Task<> IpcAttachmentsRepository::upsert(Attachment row) {
    // The handler rebuilds the row with Attachment::fromJson, so a field that toJson leaves out is
    // lost on the way. The argument is a named local so that it lives in the coroutine's frame
    // during the call.
    const IpcValue argument = jsonToIpcValue(row.toJson());
    co_await channel_->invokeMethod(QStringLiteral("upsert"), argument);
}

QCoro::Task<> IpcAttachmentsRepository::update(QString, AttachmentUpdate) {
    throw kit::UnsupportedError(QStringLiteral("update() is not supported over IPC"));
    // Never reached, but it makes the function a coroutine: the error is then kept in the task and
    // thrown where the caller awaits it. Without this line the call itself would throw. The other
    // unsupported operations do the same.
    co_return;
}

QCoro::Task<> IpcAttachmentsRepository::deleteById(QString id) {
    // The id goes as a bare text, not wrapped in a map; the handler refuses any other shape.
    const IpcValue argument(id.toStdString());
    co_await channel_->invokeMethod(QStringLiteral("deleteById"), argument);
}

QCoro::Task<std::vector<EventReference>> IpcAttachmentsRepository::getAllAttachmentsReferences() {
    throw kit::UnsupportedError(QStringLiteral("getAllAttachmentsReferences() is not supported over IPC"));
    co_return {};
}

kit::Stream<std::optional<Attachment>> IpcAttachmentsRepository::watchAttachmentById(QString id) {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAttachmentById"), IpcValue(id.toStdString())),
                    [](const IpcValue& value) -> std::optional<Attachment> {
                        const kit::Json json = ipcValueToJson(value);
                        // Null is how the handler sends a missing row, so it must be caught before
                        // fromJson() sees it.
                        if (json.is_null()) return std::nullopt;
                        return Attachment::fromJson(json);
                    });
}

kit::Stream<std::vector<PredefinedAvatarImage>> IpcAttachmentsRepository::watchPredefinedAvatarImages() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchPredefinedAvatarImages")),
                    [](const IpcValue& value) { return imagesOf<PredefinedAvatarImage>(ipcValueToJson(value)); });
}

kit::Stream<std::vector<PredefinedCoverImage>> IpcAttachmentsRepository::watchPredefinedCoverImages() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchPredefinedCoverImages")),
                    [](const IpcValue& value) { return imagesOf<PredefinedCoverImage>(ipcValueToJson(value)); });
}

QCoro::Task<> IpcAttachmentsRepository::updatePredefinedImages(std::vector<swagger::PredefinedImage>) {
    throw kit::UnsupportedError(QStringLiteral("updatePredefinedImages() is not supported over IPC"));
    co_return;
}

IpcAttachmentsRepositoryHandler::IpcAttachmentsRepositoryHandler(EngineContext& context, std::shared_ptr<AttachmentsRepository> repository)
    : repository_(std::move(repository)), channel_(std::make_unique<ServerMethodChannel>(context, kAttachmentsRepositoryChannel)) {
    // The handlers capture `this`, so the object must stay at one address, which is why it cannot
    // be copied. `call` is taken by value and thus outlives the suspensions below.
    channel_->setMethodCallHandler([this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        if (call.method == QLatin1String("upsert")) {
            Attachment row = Attachment::fromJson(ipcValueToJson(call.arguments));
            co_await repository_->upsert(std::move(row));
        } else if (call.method == QLatin1String("deleteById")) {
            // as_string() gives a null pointer for a value that is not a text; the error then
            // carries the argument's debug form to show what arrived.
            const std::string* id = call.arguments.as_string();
            if (!id) throw kit::ArgumentError(QString::fromStdString(call.arguments.debug()), QStringLiteral("id"), QStringLiteral("Expected a text"));
            const QString text = QString::fromStdString(*id);
            co_await repository_->deleteById(text);
        }
        // Another method is answered with null: an older helper answers a newer window so.
        co_return IpcValue();
    });
    channel_->setEventSinkHandlers(
        [this](const ServerEventSinkPtr& sink) {
            // A watch by id whose argument is not a text fails this test, matches no name below
            // either and opens nothing.
            if (const std::string* id = sink->arguments().as_string(); id && sink->method() == QLatin1String("watchAttachmentById")) {
                // The subscription is kept under the sink's id until the cancel handler below
                // erases it. Two windows watching the same attachment have two sinks and so two
                // entries, and closing one leaves the other running.
                subscriptions_[sink->id()] = serveStream(repository_->watchAttachmentById(QString::fromStdString(*id)), sink,
                                                         [](const std::optional<Attachment>& row) {
                                                             // A missing row goes out as an empty value, which
                                                             // watchAttachmentById() on the client side turns
                                                             // back into none.
                                                             return row ? jsonToIpcValue(row->toJson()) : IpcValue();
                                                         });
            } else if (sink->method() == QLatin1String("watchPredefinedAvatarImages")) {
                // Both image watches send the whole list on each change, not the difference, so
                // the client can replace what it holds.
                subscriptions_[sink->id()] = serveStream(repository_->watchPredefinedAvatarImages(), sink, [](const auto& images) {
                    return jsonToIpcValue(imagesJson(images));
                });
            } else if (sink->method() == QLatin1String("watchPredefinedCoverImages")) {
                subscriptions_[sink->id()] = serveStream(repository_->watchPredefinedCoverImages(), sink, [](const auto& images) {
                    return jsonToIpcValue(imagesJson(images));
                });
            }
        },
        [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Defined here because the header only forward-declares ServerMethodChannel, and a unique_ptr
// needs the complete type to delete it. Members are destroyed in reverse order of declaration: the
// channel with its handlers goes first, then the subscriptions, then the repository they read
// from. Reordering the members would change that.
IpcAttachmentsRepositoryHandler::~IpcAttachmentsRepositoryHandler() = default;

}  // namespace quillane
