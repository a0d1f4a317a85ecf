/*
 * Describes three tables as constants that tie column names to record members and constraints, and
 * registers them with the batch. Tags and content are joined through the taggings table, which
 * holds a tag's id beside a content identifier.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"
#include "definitions/catalogue/QRVDBTable.h"
#include "definitions/catalogue/QRVDBTagRecords.h"

namespace QRVBatchDefines
{
    /** Declarations of the catalogue's favourite and tag tables. Declarations only: the plug-in
        opens no database. */

    const QRVDBTable favorite_table { "favorites",
        QRVDBColumn { "id", &QRVDBFavorite::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "content_uuid", &QRVDBFavorite::content_uuid, QRVDBConstraints().withUnique() },
        QRVDBColumn { "content_type", &QRVDBFavorite::content_type } };

    const QRVDBTable tag_table { "tags",
        QRVDBColumn { "id", &QRVDBTag::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "name", &QRVDBTag::name, QRVDBConstraints().withUnique() },
        QRVDBColumn { "is_user_created", &QRVDBTag::is_user_created, QRVDBConstraints().withDefault (false) } };

    /* The reference names its target by text, so "tags" and "id" must stay equal to the names in
       tag_table. Here content_uuid is not declared unique, unlike in favorites, so one content
       item can have several taggings. */
    const QRVDBTable tagging_table { "taggings",
        QRVDBColumn { "id", &QRVDBTagging::id, QRVDBConstraints().withPrimaryKey().withAutoincrement() },
        QRVDBColumn { "tag_id", &QRVDBTagging::tag_id, QRVDBConstraints().withReference ("tags", "id") },
        QRVDBColumn { "content_uuid", &QRVDBTagging::content_uuid } };

    static inline void addTagTables (QRVBuildBatch& batch)
    {
        batch.add ("Tag tables", "favorite_table", favorite_table);
        batch.add ("Tag tables", "tag_table", tag_table);
        batch.add ("Tag tables", "tagging_table", tagging_table);
    }
}
