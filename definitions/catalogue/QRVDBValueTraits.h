#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include "definitions/catalogue/QRVDBColumnSchema.h"

/** How a record member's C++ type is stored: the column type, and whether the column takes NULL.
    Only the types below may be bound to a column; any other fails to compile. */
template <typename T>
struct QRVDBValueTraits;

template <>
struct QRVDBValueTraits<bool>
{
    static constexpr QRVDBColumnType type = QRVDBColumnType::Integer;
    static constexpr bool nullable = false;
};

template <>
struct QRVDBValueTraits<int>
{
    static constexpr QRVDBColumnType type = QRVDBColumnType::Integer;
    static constexpr bool nullable = false;
};

template <>
struct QRVDBValueTraits<std::int64_t>
{
    static constexpr QRVDBColumnType type = QRVDBColumnType::Integer;
    static constexpr bool nullable = false;
};

template <>
struct QRVDBValueTraits<double>
{
    static constexpr QRVDBColumnType type = QRVDBColumnType::Real;
    static constexpr bool nullable = false;
};

template <>
struct QRVDBValueTraits<std::string>
{
    static constexpr QRVDBColumnType type = QRVDBColumnType::Text;
    static constexpr bool nullable = false;
};

/** An optional member is the nullable column of its value type; an empty optional is NULL. */
template <typename T>
struct QRVDBValueTraits<std::optional<T>>
{
    static constexpr QRVDBColumnType type = QRVDBValueTraits<T>::type;
    static constexpr bool nullable = true;
};
