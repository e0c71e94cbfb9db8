/*
 * Returns a function that builds a share popover for one list. Each call makes a new document
 * model and a new space model, starts both on the same list with a shared snackbar callback, and
 * passes them to the popover along with its navigation and link callbacks. The container and
 * router are kept as raw pointers and must outlive the returned function.
 */
#include "ui/quillane/ui/app/inbox_wiring.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/router/router.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flag_definitions.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_cache.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"
#include "ui/quillane/ui/document/sharing/share_document_view_model.h"
#include "ui/quillane/ui/document/sharing/view/share_document_popover.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QPointer>

namespace quillane {

std::function<QWidget*()> sharePopoverMaker(DIContainer& container, kit::router::Router* router, const QString& listId,
                                            QWidget* snackbarHost) {
    DIContainer* c = &container;
    // The snackbar's host can be destroyed while a popover or a running request still holds the
    // callbacks; the guarded pointer then turns null and messages are dropped.
    const QPointer<QWidget> host(snackbarHost);
    return [c, router, listId, host]() -> QWidget* {
        auto model = std::make_shared<ShareDocumentViewModel>(ShareDocumentViewModel::fromContainer(*c));
        const auto showSnackbar = [host](const QString& message, ShareSnackbarType type) {
            if (!host) return;
            const auto kind = type == ShareSnackbarType::error     ? zyn::SnackbarType::error
                              : type == ShareSnackbarType::success ? zyn::SnackbarType::success
                                                                   : zyn::SnackbarType::neutral;
            zyn::showSnackbar(host, message, kind);
        };
        // Loading is not awaited, so the popover is returned while the model may still be filling.
        kit::startDetached(model->initialize(listId, showSnackbar));
        auto space = std::make_shared<DocumentSpaceViewModel>(DocumentSpaceViewModel::fromContainer(*c));
        space->initialize(listId, showSnackbar);
        ShareDocumentPopover::Services services;
        services.push = [router](const QString& path) {
            if (router) router->push(path);
        };
        auto urls = c->maybeGet<UrlHandler>();
        auto errors = c->maybeGet<ErrorReportingService>();
        services.share.openUrl = [urls, errors, host](const QString& url) {
            if (!urls) return;
            try {
                // Only `kit::Exception` is handled; other exception types pass through to the
                // caller.
                urls->openUrl(url);
            } catch (const kit::Exception& e) {
                // No mail program, or an address the handler refuses.
                if (host) zyn::showSnackbar(host, e.message(), zyn::SnackbarType::error);
                if (errors) errors->report(std::current_exception());
            }
        };
        // The flag is read as each popover is made, so a change shows in the next one opened.
        if (auto flags = c->maybeGet<FeatureFlagsCache>()) services.linkSettingEnabled = flags->getValue(feature_flags::shareListLinkSetting);
        services.space = std::move(space);
        return new ShareDocumentPopover(std::move(model), std::move(services));
    };
}

}  // namespace quillane
