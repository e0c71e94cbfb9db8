#pragma once

#include "ui/quillane/business_logic/backend/swagger_model.h"

// The models of the image endpoints: the predefined images, the photo search relayed from
// Unsplash and the choice of a found photo as a team's or a list's cover image. Some use
// snake_case keys and others camelCase, as the backend writes them.
namespace quillane::swagger {

// One image of the backend's catalogue.
struct PredefinedImage {
    std::optional<zyn::UtcDateTime> createdAt;
    std::optional<QString> fileName;
    std::optional<QString> mimeType;
    std::optional<QString> name;
    std::optional<std::int64_t> size;
    std::optional<QString> theme;
    std::optional<QString> type;
    std::optional<zyn::UtcDateTime> updatedAt;
    std::optional<QString> url;
    std::optional<QString> uuid;
    QUILLANE_SWAGGER_MODEL(PredefinedImage);
};

struct SelectUnsplashCoverImage {
    std::optional<QString> photoId;
    QUILLANE_SWAGGER_MODEL(SelectUnsplashCoverImage);
};

// The address of a team's new cover image.
struct TeamCoverImageChanged {
    std::optional<QString> coverImageUuid;
    std::optional<QString> photoUrl;
    QUILLANE_SWAGGER_MODEL(TeamCoverImageChanged);
    static constexpr char kEventTypeName[] = "TeamCoverImageChangedEvent";
};

// The address of a list's new cover image: "url" where the team's has "photoUrl".
struct ListCoverImageChanged {
    std::optional<QString> coverImageUuid;
    std::optional<QString> url;
    QUILLANE_SWAGGER_MODEL(ListCoverImageChanged);
    static constexpr char kEventTypeName[] = "ListCoverImageChangedEvent";
};

// The team or list event the backend recorded for a new cover image; both have the same keys
// and differ in "coverImageChanged" only.
template <class Changed>
struct CoverImageChangedEvent {
    using CoverImageChanged = Changed;
    std::optional<QString> actorUuid;
    std::optional<Changed> coverImageChanged;
    std::optional<QString> processedAt;
    std::optional<QString> proxyUuid;
    std::optional<std::int64_t> sequenceId;
    std::optional<QString> ulid;
    std::optional<QString> uuid;  // the team's or the list's id
    QUILLANE_SWAGGER_MODEL(CoverImageChangedEvent);
};
extern template struct CoverImageChangedEvent<TeamCoverImageChanged>;
extern template struct CoverImageChangedEvent<ListCoverImageChanged>;
using TeamCoverImageChangedEvent = CoverImageChangedEvent<TeamCoverImageChanged>;
using ListCoverImageChangedEvent = CoverImageChangedEvent<ListCoverImageChanged>;

// One photo found.
struct UnsplashPhoto {
    struct Links {
        std::optional<QString> downloadLocation;
        QUILLANE_SWAGGER_MODEL(Links);
    };
    struct Urls {
        std::optional<QString> raw;
        std::optional<QString> thumb;
        QUILLANE_SWAGGER_MODEL(Urls);
    };
    struct User {
        struct Links {
            std::optional<QString> html;
            std::optional<QString> portfolio;
            QUILLANE_SWAGGER_MODEL(Links);
        };
        std::optional<Links> links;
        std::optional<QString> username;
        QUILLANE_SWAGGER_MODEL(User);
    };
    std::optional<std::int64_t> height;
    std::optional<QString> id;
    std::optional<Links> links;
    std::optional<Urls> urls;
    std::optional<User> user;
    std::optional<std::int64_t> width;
    QUILLANE_SWAGGER_MODEL(UnsplashPhoto);
};

struct UnsplashSearchResults {
    std::optional<std::int64_t> page;
    std::optional<std::int64_t> totalPages;
    std::vector<UnsplashPhoto> unsplashPhotosList;
    QUILLANE_SWAGGER_MODEL(UnsplashSearchResults);
};

}  // namespace quillane::swagger
