#pragma once

// The small settings the list pages and dialogs share: whether list pages show their cover image,
// the dialogs the user asked never to see again, and the spaces the user switched off.
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/settings/local_settings.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <iterator>
#include <memory>

namespace quillane {

class SettingsRepository;
class SpacesRepository;
class TrackEventUseCase;

// Whether list pages show their cover image, again only when it changes.
class WatchShowCoverImageUseCase {
public:
    explicit WatchShowCoverImageUseCase(std::shared_ptr<SettingsRepository> settings) : settings_(std::move(settings)) {}
    kit::Stream<bool> call() const;

private:
    std::shared_ptr<SettingsRepository> settings_;
};

// Flips the cover image: "Hide cover image" is tracked when it was shown, "Show cover image"
// otherwise; neither the tracking nor the write is awaited.
class ToggleShowCoverImageUseCase {
public:
    ToggleShowCoverImageUseCase(std::shared_ptr<SettingsRepository> settings, std::shared_ptr<TrackEventUseCase> trackEvent)
        : settings_(std::move(settings)), trackEvent_(std::move(trackEvent)) {}
    void call() const;

private:
    std::shared_ptr<SettingsRepository> settings_;
    std::shared_ptr<TrackEventUseCase> trackEvent_;
};

// The dialogs the user asked never to see again, in the order they were asked.
class GetDoNotShowAgainDialogsUseCase {
public:
    explicit GetDoNotShowAgainDialogsUseCase(std::shared_ptr<SettingsRepository> settings) : settings_(std::move(settings)) {}
    QCoro::Task<DialogSet> call() const;

private:
    std::shared_ptr<SettingsRepository> settings_;
};

// Adds one dialog to those never shown again; one stored already leaves the set as it is.
class AddDoNotShowAgainDialogUseCase {
public:
    explicit AddDoNotShowAgainDialogUseCase(std::shared_ptr<SettingsRepository> settings) : settings_(std::move(settings)) {}
    QCoro::Task<> call(DoNotShowAgainDialogType type) const;

private:
    std::shared_ptr<SettingsRepository> settings_;
};

// The switched-off spaces ("personal_space" or a team's id) as a set, again only when the set
// changes: the same ids in another order are no change.
class WatchDisabledSpacesUseCase {
public:
    explicit WatchDisabledSpacesUseCase(std::shared_ptr<SpacesRepository> spaces) : spaces_(std::move(spaces)) {}
    kit::Stream<QSet<QString>> call() const;

private:
    std::shared_ptr<SpacesRepository> spaces_;
};

// Stores the switched-off spaces, taken from any collection of ids in its order.
class SetDisabledSpacesUseCase {
public:
    explicit SetDisabledSpacesUseCase(std::shared_ptr<SpacesRepository> spaces) : spaces_(std::move(spaces)) {}
    template <class Ids>
    QCoro::Task<> call(const Ids& ids) const {
        return store(QStringList(std::begin(ids), std::end(ids)));
    }

private:
    QCoro::Task<> store(QStringList ids) const;
    std::shared_ptr<SpacesRepository> spaces_;
};

}  // namespace quillane
