#pragma once

#include <cstdint>
#include <optional>
#include <string>

/** Records of the content catalogue's favourites and tags: one row each. An item of content (a
    preset, a sample or a wavetable) is named by its uuid and its type, one of
    QRVBackendContentTypeString. */

/** An item of content the user marked as a favourite. */
struct QRVDBFavorite
{
    std::int64_t id = 0;
    std::string content_uuid;
    std::string content_type;
};

/** A tag that content can carry. */
struct QRVDBTag
{
    std::int64_t id = 0;
    std::string name;
    bool is_user_created = false;
};

/** One tag on one item of content. */
struct QRVDBTagging
{
    std::int64_t id = 0;
    std::int64_t tag_id = 0;
    std::string content_uuid;
};
