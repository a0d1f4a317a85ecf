/*
 * Plain row structs in three parallel families, for presets, samples and wavetables, each with an
 * author, a pack and an item record. Rows refer to one another by number: a pack holds an
 * author_id and an item an optional pack_id. When a member is bound to a column its type decides
 * the storage, so making a member optional, or no longer optional, changes the table's declaration
 * too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

/** Records of the content catalogue: the maker's downloadable packs of presets, samples and
    wavetables, their authors and their contents, one row each. Times are ISO 8601 UTC texts; sizes
    are in bytes. */

//==============================================================================
// Presets

struct QRVDBPresetPackAuthor
{
    // SQLite starts the ids it picks itself at 1, so the default 0 does not collide with them.
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    // An empty optional is stored as NULL, which SQL keeps apart from an empty text.
    std::optional<std::string> website_url;
};

struct QRVDBPresetPack
{
    std::int64_t id = 0;
    std::string uuid;
    std::string slug;
    std::string name;
    // Not optional, so its column is NOT NULL and a pack cannot be stored without a value here.
    std::int64_t author_id = 0;
    std::optional<std::string> description;
    std::string product_slug;
    std::string version;
    std::optional<std::string> image_url;
    std::optional<std::string> download_url;
    std::int64_t file_size = 0;
    bool is_free = false;
    bool is_installed = false;
    std::string updated_at;
};

/** A preset; a user's own preset belongs to no pack. */
struct QRVDBPreset
{
    std::int64_t id = 0;
    std::string uuid;
    std::optional<std::int64_t> pack_id;
    std::string name;
    // The author is held as text and not as an id as in a pack, so a preset outside any pack can
    // still name one.
    std::optional<std::string> author_name;
    std::optional<std::string> description;
    std::string product_slug;
    std::string product_version;
    std::optional<std::string> category;
    std::string file_path;
    std::string file_name;
    std::int64_t file_size = 0;
    bool is_factory = false;
    int rating = 0;
    int play_count = 0;
    std::string created_at;
    std::string updated_at;
};

/** A sample or wavetable that a preset needs. */
struct QRVDBPresetContent
{
    std::int64_t id = 0;
    std::int64_t preset_id = 0;
    // The content is named by uuid and not by row id; content_type is needed beside it to tell a
    // sample from a wavetable.
    std::string content_uuid;
    std::string content_type;
};

//==============================================================================
// Samples

struct QRVDBSamplePackAuthor
{
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    std::optional<std::string> website_url;
};

// Has the same members in the same order as QRVDBPresetPack but is a type of its own, so a table
// declaration cannot mix columns of the two. A member added to one pack type does not appear in
// the others.
struct QRVDBSamplePack
{
    std::int64_t id = 0;
    std::string uuid;
    std::string slug;
    std::string name;
    std::int64_t author_id = 0;
    std::optional<std::string> description;
    std::string product_slug;
    std::string version;
    std::optional<std::string> image_url;
    std::optional<std::string> download_url;
    std::int64_t file_size = 0;
    bool is_free = false;
    bool is_installed = false;
    std::string updated_at;
};

struct QRVDBSample
{
    std::int64_t id = 0;
    std::string uuid;
    // No value when the sample belongs to no pack.
    std::optional<std::int64_t> pack_id;
    std::string name;
    std::optional<std::string> category;
    std::string file_path;
    std::string file_name;
    std::int64_t file_size = 0;
    double duration_seconds = 0.0;
    int sample_rate = 0;
    int num_channels = 0;
    // The tempo and the root note are optional, so an unknown one is NULL and not 0; sample_rate
    // and num_channels above have no such state and start at 0.
    std::optional<double> bpm;
    std::optional<int> root_note;
    std::optional<std::string> preview_path;
    bool is_loop = false;
    bool is_installed = false;
    std::string updated_at;
};

//==============================================================================
// Wavetables

struct QRVDBWavetablePackAuthor
{
    std::int64_t id = 0;
    std::string uuid;
    std::string name;
    std::optional<std::string> website_url;
};

struct QRVDBWavetablePack
{
    std::int64_t id = 0;
    std::string uuid;
    std::string slug;
    std::string name;
    std::int64_t author_id = 0;
    std::optional<std::string> description;
    std::string product_slug;
    std::string version;
    std::optional<std::string> image_url;
    std::optional<std::string> download_url;
    std::int64_t file_size = 0;
    bool is_free = false;
    bool is_installed = false;
    std::string updated_at;
};

// Carries both is_factory and is_installed, while a preset has only the first and a sample only
// the second.
struct QRVDBWavetable
{
    std::int64_t id = 0;
    std::string uuid;
    std::optional<std::int64_t> pack_id;
    std::string name;
    std::optional<std::string> category;
    std::string file_path;
    std::string file_name;
    std::int64_t file_size = 0;
    int num_frames = 0;
    int frame_size = 0;
    std::optional<std::string> preview_path;
    bool is_factory = false;
    bool is_installed = false;
    std::string updated_at;
};
