/*
 * Builds ten table declarations, the default wavetable's identifiers, the content kinds and the
 * pack file names in each translation unit that includes it, then records their addresses in that
 * unit's batch. Namespace-scope constants have internal linkage, so two batches that include this
 * header hold two separate sets. The objects are constructed in the order written here, and
 * addContentTables() has to list them in the same order. The tables form three families of author,
 * pack and item, tied together by table and column names given as strings; the presets have a
 * fourth table for their contents.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"
#include "definitions/catalogue/QRVDBContentRecords.h"
#include "definitions/catalogue/QRVDBTable.h"

namespace QRVBatchDefines
{
    // Declarations of the content catalogue's tables (declarations only: the plug-in opens no
    // database). Each pack references its author, each preset, sample and wavetable its pack
    // (none for a user's own), each preset content its preset.

    const QRVDBTable preset_pack_author_table { "preset_pack_authors",
        QRVDBColumn { "id", &QRVDBPresetPackAuthor::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBPresetPackAuthor::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBPresetPackAuthor::name },
        QRVDBColumn { "website_url", &QRVDBPresetPackAuthor::website_url } };

    // The compiler checks the member pointers but not the strings: renaming the authors table or
    // its id column means changing the reference here as well. Both uuid and slug are unique, so
    // either one identifies a single pack. The declared defaults describe a pack of size 0 that is
    // neither free nor installed.
    const QRVDBTable preset_pack_table { "preset_packs",
        QRVDBColumn { "id", &QRVDBPresetPack::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBPresetPack::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "slug", &QRVDBPresetPack::slug, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBPresetPack::name },
        QRVDBColumn { "author_id", &QRVDBPresetPack::author_id, QRVDBConstraints().withReference ("preset_pack_authors", "id") },
        QRVDBColumn { "description", &QRVDBPresetPack::description },
        QRVDBColumn { "product_slug", &QRVDBPresetPack::product_slug },
        QRVDBColumn { "version", &QRVDBPresetPack::version },
        QRVDBColumn { "image_url", &QRVDBPresetPack::image_url },
        QRVDBColumn { "download_url", &QRVDBPresetPack::download_url },
        QRVDBColumn { "file_size", &QRVDBPresetPack::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "is_free", &QRVDBPresetPack::is_free, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "is_installed", &QRVDBPresetPack::is_installed, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "updated_at", &QRVDBPresetPack::updated_at } };

    // The path is unique but the file name is not: "a/Init" and "b/Init" can both be entered, the
    // same path twice cannot. The author is plain text rather than a reference to
    // preset_pack_authors, so a preset without a pack can still name one.
    const QRVDBTable preset_table { "presets",
        QRVDBColumn { "id", &QRVDBPreset::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBPreset::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "pack_id", &QRVDBPreset::pack_id, QRVDBConstraints().withReference ("preset_packs", "id") },
        QRVDBColumn { "name", &QRVDBPreset::name },
        QRVDBColumn { "author_name", &QRVDBPreset::author_name },
        QRVDBColumn { "description", &QRVDBPreset::description },
        QRVDBColumn { "product_slug", &QRVDBPreset::product_slug },
        QRVDBColumn { "product_version", &QRVDBPreset::product_version },
        QRVDBColumn { "category", &QRVDBPreset::category },
        QRVDBColumn { "file_path", &QRVDBPreset::file_path, QRVDBConstraints().withUnique() },
        QRVDBColumn { "file_name", &QRVDBPreset::file_name },
        QRVDBColumn { "file_size", &QRVDBPreset::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "is_factory", &QRVDBPreset::is_factory, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "rating", &QRVDBPreset::rating, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "play_count", &QRVDBPreset::play_count, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "created_at", &QRVDBPreset::created_at },
        QRVDBColumn { "updated_at", &QRVDBPreset::updated_at } };

    // preset_id is not unique, so one preset can have several rows. content_uuid is declared
    // without a reference, so this table by itself does not tie the value to a row of the samples
    // or wavetables.
    const QRVDBTable preset_content_table { "preset_contents",
        QRVDBColumn { "id", &QRVDBPresetContent::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "preset_id", &QRVDBPresetContent::preset_id, QRVDBConstraints().withReference ("presets", "id") },
        QRVDBColumn { "content_uuid", &QRVDBPresetContent::content_uuid },
        QRVDBColumn { "content_type", &QRVDBPresetContent::content_type } };

    // The same four columns as the preset authors, over a separate record type. Ids are numbered
    // per table, so author 1 here and author 1 of the preset packs are unrelated.
    const QRVDBTable sample_pack_author_table { "sample_pack_authors",
        QRVDBColumn { "id", &QRVDBSamplePackAuthor::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBSamplePackAuthor::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBSamplePackAuthor::name },
        QRVDBColumn { "website_url", &QRVDBSamplePackAuthor::website_url } };

    // Column for column the same as preset_pack_table, apart from the record type and the authors
    // table it refers to. The families share no definition, so a column added to one has to be
    // added to the others by hand if they are to stay alike.
    const QRVDBTable sample_pack_table { "sample_packs",
        QRVDBColumn { "id", &QRVDBSamplePack::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBSamplePack::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "slug", &QRVDBSamplePack::slug, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBSamplePack::name },
        QRVDBColumn { "author_id", &QRVDBSamplePack::author_id, QRVDBConstraints().withReference ("sample_pack_authors", "id") },
        QRVDBColumn { "description", &QRVDBSamplePack::description },
        QRVDBColumn { "product_slug", &QRVDBSamplePack::product_slug },
        QRVDBColumn { "version", &QRVDBSamplePack::version },
        QRVDBColumn { "image_url", &QRVDBSamplePack::image_url },
        QRVDBColumn { "download_url", &QRVDBSamplePack::download_url },
        QRVDBColumn { "file_size", &QRVDBSamplePack::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "is_free", &QRVDBSamplePack::is_free, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "is_installed", &QRVDBSamplePack::is_installed, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "updated_at", &QRVDBSamplePack::updated_at } };

    // Only file_size, is_loop and is_installed have defaults. The audio details, such as duration,
    // sample rate and bpm, have none, so this declaration supplies no value for a row that leaves
    // them out.
    const QRVDBTable sample_table { "samples",
        QRVDBColumn { "id", &QRVDBSample::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBSample::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "pack_id", &QRVDBSample::pack_id, QRVDBConstraints().withReference ("sample_packs", "id") },
        QRVDBColumn { "name", &QRVDBSample::name },
        QRVDBColumn { "category", &QRVDBSample::category },
        QRVDBColumn { "file_path", &QRVDBSample::file_path, QRVDBConstraints().withUnique() },
        QRVDBColumn { "file_name", &QRVDBSample::file_name },
        QRVDBColumn { "file_size", &QRVDBSample::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "duration_seconds", &QRVDBSample::duration_seconds },
        QRVDBColumn { "sample_rate", &QRVDBSample::sample_rate },
        QRVDBColumn { "num_channels", &QRVDBSample::num_channels },
        QRVDBColumn { "bpm", &QRVDBSample::bpm },
        QRVDBColumn { "root_note", &QRVDBSample::root_note },
        QRVDBColumn { "preview_path", &QRVDBSample::preview_path },
        QRVDBColumn { "is_loop", &QRVDBSample::is_loop, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "is_installed", &QRVDBSample::is_installed, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "updated_at", &QRVDBSample::updated_at } };

    // wavetable_pack_table names this table by its string, so the two spellings must agree.
    const QRVDBTable wavetable_pack_author_table { "wavetable_pack_authors",
        QRVDBColumn { "id", &QRVDBWavetablePackAuthor::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBWavetablePackAuthor::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBWavetablePackAuthor::name },
        QRVDBColumn { "website_url", &QRVDBWavetablePackAuthor::website_url } };

    // The reference to the authors is made of two strings, not of the table object above.
    const QRVDBTable wavetable_pack_table { "wavetable_packs",
        QRVDBColumn { "id", &QRVDBWavetablePack::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBWavetablePack::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "slug", &QRVDBWavetablePack::slug, QRVDBConstraints().withUnique() },
        QRVDBColumn { "name", &QRVDBWavetablePack::name },
        QRVDBColumn { "author_id", &QRVDBWavetablePack::author_id, QRVDBConstraints().withReference ("wavetable_pack_authors", "id") },
        QRVDBColumn { "description", &QRVDBWavetablePack::description },
        QRVDBColumn { "product_slug", &QRVDBWavetablePack::product_slug },
        QRVDBColumn { "version", &QRVDBWavetablePack::version },
        QRVDBColumn { "image_url", &QRVDBWavetablePack::image_url },
        QRVDBColumn { "download_url", &QRVDBWavetablePack::download_url },
        QRVDBColumn { "file_size", &QRVDBWavetablePack::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "is_free", &QRVDBWavetablePack::is_free, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "is_installed", &QRVDBWavetablePack::is_installed, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "updated_at", &QRVDBWavetablePack::updated_at } };

    // Has both is_factory and is_installed, where presets have only the first and samples only the
    // second. Both default to false, so a row is marked as factory content only when the writer
    // says so.
    const QRVDBTable wavetable_table { "wavetables",
        QRVDBColumn { "id", &QRVDBWavetable::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "uuid", &QRVDBWavetable::uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "pack_id", &QRVDBWavetable::pack_id, QRVDBConstraints().withReference ("wavetable_packs", "id") },
        QRVDBColumn { "name", &QRVDBWavetable::name },
        QRVDBColumn { "category", &QRVDBWavetable::category },
        QRVDBColumn { "file_path", &QRVDBWavetable::file_path, QRVDBConstraints().withUnique() },
        QRVDBColumn { "file_name", &QRVDBWavetable::file_name },
        QRVDBColumn { "file_size", &QRVDBWavetable::file_size, QRVDBConstraints().withDefault (0) },
        QRVDBColumn { "num_frames", &QRVDBWavetable::num_frames },
        QRVDBColumn { "frame_size", &QRVDBWavetable::frame_size },
        QRVDBColumn { "preview_path", &QRVDBWavetable::preview_path },
        QRVDBColumn { "is_factory", &QRVDBWavetable::is_factory, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "is_installed", &QRVDBWavetable::is_installed, QRVDBConstraints().withDefault (false) },
        QRVDBColumn { "updated_at", &QRVDBWavetable::updated_at } };

    /** The wavetable an oscillator starts with, and the pack that holds it. */
    const juce::String DEFAULT_WAVETABLE_NAME { "Basic Shapes" };
    const juce::String DEFAULT_WAVETABLE_UUID { "7c9e2f4a-3b1d-4e8a-9f60-2d5b8c1a4e73" };
    // A text id, not a value of the autoincrement key that pack_id in wavetable_table refers to.
    const juce::String DEFAULT_WAVETABLE_PACK_ID { "factory-wavetables" };
    /** The default wavetable's uuid before the catalogue gave it its own. */
    const juce::String LEGACY_DEFAULT_WAVETABLE_UUID { "00000000-0000-0000-0000-000000000001" };

    /** The kinds of content the maker's back end offers. */
    const juce::StringArray QRVBackendContentTypeString { "Samples", "Wavetables", "Presets" };

    /** File names inside a downloaded pack. */
    namespace QRVBackendContentDefines
    {
        // Despite SLUG in the names, these are complete file names: adding the extension again
        // would give "pack.json.json".
        const juce::String PACK_CONFIG_SLUG { "pack.json" };
        const juce::String PRIMARY_IMAGE_SLUG { "primary_image.png" };
        /** "preview" with the extension of the maker's MP3-based format, joined here from literals
            rather than from the shared extension table, so that this batch reads nothing it did
            not build. */
        const juce::String AUDIO_PREVIEW_FILE_SLUG = juce::String ("preview") + juce::String (".va_mp3");
    }

    // Being static, the function exists once per including unit, so the names below mean that
    // unit's own copies. With external linkage the units would share one function, and several
    // inventories could end up pointing at the same unit's constants. Only addresses are stored,
    // which is why each argument has to be a constant that lives as long as the library.
    static inline void addContentTables (QRVBuildBatch& batch)
    {
        // The second string is what find() compares, so it has to match the constant's name
        // exactly. The group text is the same in every call, and the calls are adjacent, so
        // getGroups() reports "Content tables" once for this run. A table's address is held as a
        // QRVDBTableSchema pointer, the one alternative of the variant that fits it.
        batch.add ("Content tables", "preset_pack_author_table", preset_pack_author_table);
        batch.add ("Content tables", "preset_pack_table", preset_pack_table);
        batch.add ("Content tables", "preset_table", preset_table);
        batch.add ("Content tables", "preset_content_table", preset_content_table);
        batch.add ("Content tables", "sample_pack_author_table", sample_pack_author_table);
        batch.add ("Content tables", "sample_pack_table", sample_pack_table);
        batch.add ("Content tables", "sample_table", sample_table);
        batch.add ("Content tables", "wavetable_pack_author_table", wavetable_pack_author_table);
        batch.add ("Content tables", "wavetable_pack_table", wavetable_pack_table);
        batch.add ("Content tables", "wavetable_table", wavetable_table);
        // The strings come after the tables because they are constructed after them; a new
        // constant needs its line at the matching place.
        batch.add ("Content tables", "DEFAULT_WAVETABLE_NAME", DEFAULT_WAVETABLE_NAME);
        batch.add ("Content tables", "DEFAULT_WAVETABLE_UUID", DEFAULT_WAVETABLE_UUID);
        batch.add ("Content tables", "DEFAULT_WAVETABLE_PACK_ID", DEFAULT_WAVETABLE_PACK_ID);
        batch.add ("Content tables", "LEGACY_DEFAULT_WAVETABLE_UUID", LEGACY_DEFAULT_WAVETABLE_UUID);
        batch.add ("Content tables", "QRVBackendContentTypeString", QRVBackendContentTypeString);
        // The nested namespace is part of the recorded name: find ("PACK_CONFIG_SLUG") does not
        // match this entry, while find ("QRVBackendContentDefines::PACK_CONFIG_SLUG") does.
        batch.add ("Content tables", "QRVBackendContentDefines::PACK_CONFIG_SLUG", QRVBackendContentDefines::PACK_CONFIG_SLUG);
        batch.add ("Content tables", "QRVBackendContentDefines::PRIMARY_IMAGE_SLUG", QRVBackendContentDefines::PRIMARY_IMAGE_SLUG);
        // Constructed last in this group, so it is recorded last and is the first of the group to
        // be destroyed on unload.
        batch.add ("Content tables", "QRVBackendContentDefines::AUDIO_PREVIEW_FILE_SLUG", QRVBackendContentDefines::AUDIO_PREVIEW_FILE_SLUG);
    }
}
