/*
 * Turns the typed pointer in a constant's variant into a plain address.
 */
#include "processor/batches/QRVBatchConstant.h"

const void* QRVBatchConstant::getAddress() const
{
    return std::visit ([] (auto* object) { return static_cast<const void*> (object); }, copy);
}
