#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class UrlHandler;
class ZynBackend;

// Opens a task's print page through its short link. Every failure (a reply other than 200 with
// a "url", a transport error, an address that is not http or https) shows the error snackbar
// "Unable to fetch the print page!" instead; nothing reaches the caller.
class PrintTaskUseCase {
public:
    // Shows an error snackbar with the message (4 seconds, bottom left).
    using ShowErrorSnackbar = std::function<void(const QString& message)>;

    PrintTaskUseCase(std::shared_ptr<ZynBackend> backend, std::shared_ptr<UrlHandler> urlHandler);
    QCoro::Task<> call(QString taskId, ShowErrorSnackbar showSnackbar) const;

private:
    std::shared_ptr<ZynBackend> backend_;
    std::shared_ptr<UrlHandler> urlHandler_;
};

}  // namespace quillane
