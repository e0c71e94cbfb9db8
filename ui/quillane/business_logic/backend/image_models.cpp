/*
 * Binds the members of the image models to their JSON keys, one table per model. The keys are the
 * backend's spelling and need not match the member names, so a member can be renamed freely but a
 * key cannot. The team and list cover events share one table through a template, and the photo
 * model is built from nested models with tables of their own.
 */
#include "ui/quillane/business_logic/backend/image_models.h"

#include "ui/quillane/business_logic/backend/swagger_model_json.h"

namespace quillane::swagger {

// Entries stand in alphabetical key order, the same order as the members in the struct; a new
// field belongs in its sorted place in both.
QUILLANE_SWAGGER_MODEL_JSON(PredefinedImage, "PredefinedImage",
                            field("created_at", &PredefinedImage::createdAt),
                            field("file_name", &PredefinedImage::fileName),
                            field("mime_type", &PredefinedImage::mimeType),
                            field("name", &PredefinedImage::name),
                            field("size", &PredefinedImage::size),
                            field("theme", &PredefinedImage::theme),
                            field("type", &PredefinedImage::type),
                            field("updated_at", &PredefinedImage::updatedAt),
                            field("url", &PredefinedImage::url),
                            field("uuid", &PredefinedImage::uuid))

QUILLANE_SWAGGER_MODEL_JSON(SelectUnsplashCoverImage, "SelectUnsplashCoverImage",
                            field("photo_id", &SelectUnsplashCoverImage::photoId))

QUILLANE_SWAGGER_MODEL_JSON(TeamCoverImageChanged, "TeamCoverImageChangedEvent$CoverImageChanged",
                            field("coverImageUuid", &TeamCoverImageChanged::coverImageUuid),
                            field("photoUrl", &TeamCoverImageChanged::photoUrl))

QUILLANE_SWAGGER_MODEL_JSON(ListCoverImageChanged, "ListCoverImageChangedEvent$CoverImageChanged",
                            field("coverImageUuid", &ListCoverImageChanged::coverImageUuid),
                            field("url", &ListCoverImageChanged::url))

namespace {
// Holds the key table once for both event types, so a key added here reaches the team's and the
// list's event together.
template <class Event>
constexpr auto coverImageEventFields() {
    using namespace detail;
    // A tuple, because the entries point to members of different types: strings, an integer and
    // the nested change.
    return std::tuple{field("actorUuid", &Event::actorUuid),   field("coverImageChanged", &Event::coverImageChanged),
                      field("processedAt", &Event::processedAt), field("proxyUuid", &Event::proxyUuid),
                      field("sequenceId", &Event::sequenceId),   field("ulid", &Event::ulid),
                      field("uuid", &Event::uuid)};
}
}  // namespace

// The template header and the type are macro arguments, so neither may contain a bare comma: a
// second template parameter would be split off as a further argument. The type name comes from the
// Changed struct, for example "ListCoverImageChangedEvent".
QUILLANE_SWAGGER_MODEL_JSON_DEFINE(template <class Changed>, CoverImageChangedEvent<Changed>, Changed::kEventTypeName,
                                   coverImageEventFields<CoverImageChangedEvent<Changed>>())
template struct CoverImageChangedEvent<TeamCoverImageChanged>;
// These two instantiations answer the extern template declarations in the header, which stop other
// sources from instantiating the events themselves. A further Changed type needs a line in both
// places, and the instantiation must follow the definition above.
template struct CoverImageChangedEvent<ListCoverImageChanged>;

using Photo = UnsplashPhoto;

// Photo and its User each have a Links struct, and the two are unrelated: this one carries
// "download_location", the user's carries "html" and "portfolio". The quoted names spell out the
// nesting with $ to tell them apart.
QUILLANE_SWAGGER_MODEL_JSON(Photo::Links, "UnsplashPhoto$Links", field("download_location", &Photo::Links::downloadLocation))

QUILLANE_SWAGGER_MODEL_JSON(Photo::Urls, "UnsplashPhoto$Urls", field("raw", &Photo::Urls::raw),
                            field("thumb", &Photo::Urls::thumb))

QUILLANE_SWAGGER_MODEL_JSON(Photo::User::Links, "UnsplashPhoto$User$Links", field("html", &Photo::User::Links::html),
                            field("portfolio", &Photo::User::Links::portfolio))

QUILLANE_SWAGGER_MODEL_JSON(Photo::User, "UnsplashPhoto$User", field("links", &Photo::User::links),
                            field("username", &Photo::User::username))

QUILLANE_SWAGGER_MODEL_JSON(Photo, "UnsplashPhoto",
                            field("height", &Photo::height),
                            field("id", &Photo::id),
                            field("links", &Photo::links),
                            field("urls", &Photo::urls),
                            field("user", &Photo::user),
                            field("width", &Photo::width))

QUILLANE_SWAGGER_MODEL_JSON(UnsplashSearchResults, "UnsplashSearchResults",
                            field("page", &UnsplashSearchResults::page),
                            field("totalPages", &UnsplashSearchResults::totalPages),
                            field("unsplashPhotosList", &UnsplashSearchResults::unsplashPhotosList))

}  // namespace quillane::swagger
