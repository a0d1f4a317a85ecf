/*
 * Gathers pointers to the batch inventories in ascending batch number.
 */
#include "definitions/batches/QRVBuildBatches.h"

std::array<const QRVBuildBatch*, 7> QRVBuildBatches::all()
{
    return { &batch01(), &batch03(), &batch05(), &batch06(), &batch07(), &batch10(), &batch12() };
}
