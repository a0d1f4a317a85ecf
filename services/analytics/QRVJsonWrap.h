#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

/** One JSON object: the payload of a usage event. Passed by value.

    Built from anything but an object it throws std::logic_error ("QRVJsonWrap must be constructed
    with an object"): a programming error, never a runtime condition. */
class QRVJsonWrap
{
public:
    explicit QRVJsonWrap (nlohmann::json value);

    nlohmann::json& get() noexcept { return mValue; }
    const nlohmann::json& get() const noexcept { return mValue; }

private:
    nlohmann::json mValue;
};

/** An object holding every pair in list order; a later pair replaces an earlier one with the same
    key. */
QRVJsonWrap make_payload (std::initializer_list<std::pair<std::string, nlohmann::json>> pairs);
