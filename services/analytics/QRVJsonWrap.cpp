/*
 * Checks at construction that a payload is a JSON object; make_payload starts from an explicit
 * empty object, so even an empty list passes that check.
 */
#include "services/analytics/QRVJsonWrap.h"

#include <stdexcept>

QRVJsonWrap::QRVJsonWrap (nlohmann::json value)
    : mValue (std::move (value))
{
    if (! mValue.is_object())
        throw std::logic_error ("QRVJsonWrap must be constructed with an object");
}

QRVJsonWrap make_payload (std::initializer_list<std::pair<std::string, nlohmann::json>> pairs)
{
    auto object = nlohmann::json::object();
    for (const auto& [key, value] : pairs)
        object[key] = value;
    return QRVJsonWrap (std::move (object));
}
