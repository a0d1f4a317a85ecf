#pragma once

/** How a request runs; a request holds it as an optional int, absent meaning StringResponse. */
enum class QRVRequestType : int
{
    StringResponse = 0,
    Download = 1,
    Custom = 2
};
