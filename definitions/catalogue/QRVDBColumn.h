#pragma once

#include "definitions/catalogue/QRVDBValueTraits.h"

/** One column of a table declaration, bound to a member of the table's record type. The column's
    type and nullability follow from the member's type (QRVDBValueTraits).

    @code
    QRVDBColumn { "name", &QRVDBTag::name, QRVDBConstraints().withUnique() }
    @endcode
*/
template <typename Record, typename Member>
struct QRVDBColumn
{
    QRVDBColumn (std::string name, Member Record::* boundMember, QRVDBConstraints constraints = {})
        : schema { std::move (name), QRVDBValueTraits<Member>::type, ! QRVDBValueTraits<Member>::nullable,
                   std::move (constraints) },
          member (boundMember)
    {
    }

    QRVDBColumnSchema schema;
    Member Record::* member;
};
