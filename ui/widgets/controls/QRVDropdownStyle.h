#pragma once

/** The dropdown styles by number, for QRVDropdown::setStyle: FlatTextWithLabel builds
    QRVDD_FlatTextWithLabel, every other value QRVDD_FlatText. */
enum class QRVDropdownStyle : int
{
    DarkPrimary = 0,
    FlatText = 1,
    FlatTextAlt = 2,
    FlatTextWithLabel = 3
};
