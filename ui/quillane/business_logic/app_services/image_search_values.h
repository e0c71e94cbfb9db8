#pragma once

// The cover-image search's results as the screens read them, and its two failures.
#include "kit/async/exception.h"

#include <QString>

#include <cstddef>
#include <vector>

namespace quillane {

struct ImageSearchResultUserLinks {
    QString html;
    QString toString() const;  // "ImageSearchResultUserLinks{html: <html>}"
    std::size_t hash() const;
    friend bool operator==(const ImageSearchResultUserLinks&, const ImageSearchResultUserLinks&) = default;
};

struct ImageSearchResultUser {
    QString username;
    ImageSearchResultUserLinks links;
    QString toString() const;  // "ImageSearchResultUser{username: <username>, links: <links>}"
    std::size_t hash() const;
    friend bool operator==(const ImageSearchResultUser&, const ImageSearchResultUser&) = default;
};

struct ImageSearchResultPhotoUris {
    QString raw;
    QString thumb;
    QString toString() const;  // "ImageSearchResultPhotoUris{raw: <raw>, thumb: <thumb>}"
    std::size_t hash() const;
    friend bool operator==(const ImageSearchResultPhotoUris&, const ImageSearchResultPhotoUris&) = default;
};

struct ImageSearchResultPhoto {
    int width = 0;
    int height = 0;
    QString id;
    QString downloadLocation;
    ImageSearchResultUser user;
    ImageSearchResultPhotoUris uris;
    // "ImageSearchResultPhoto{width: <w>, height: <h>, id: <id>, downloadLocation: <d>, user: <user>, uris: <uris>}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const ImageSearchResultPhoto&, const ImageSearchResultPhoto&) = default;
};

struct ImageSearchResult {
    QString term;
    int page = 1;
    int totalPages = 0;
    std::vector<ImageSearchResultPhoto> images;
    bool isEmpty() const { return images.empty(); }
    // "ImageSearchResult{term: <term>, page: <page>, totalPages: <n>, images: [<photo>, ...]}"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const ImageSearchResult&, const ImageSearchResult&) = default;
};

// The search failed; carries the response's error value.
class UnsplashSearchException : public kit::Exception {
public:
    explicit UnsplashSearchException(QString error)
        : kit::Exception(QStringLiteral("UnsplashSearchException{error: %1}").arg(error)), error_(std::move(error)) {}
    QString typeName() const override { return QStringLiteral("UnsplashSearchException"); }
    const QString& error() const { return error_; }
    friend bool operator==(const UnsplashSearchException& a, const UnsplashSearchException& b) { return a.error_ == b.error_; }

private:
    QString error_;
};

// Selecting a cover failed; likewise.
class UnsplashSelectCoverImageException : public kit::Exception {
public:
    explicit UnsplashSelectCoverImageException(QString error)
        : kit::Exception(QStringLiteral("UnsplashSelectCoverImageException{error: %1}").arg(error)), error_(std::move(error)) {}
    QString typeName() const override { return QStringLiteral("UnsplashSelectCoverImageException"); }
    const QString& error() const { return error_; }
    friend bool operator==(const UnsplashSelectCoverImageException& a, const UnsplashSelectCoverImageException& b) {
        return a.error_ == b.error_;
    }

private:
    QString error_;
};

}  // namespace quillane
