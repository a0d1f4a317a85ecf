/*
 * Gathers pointers to the eight inventories; index 1 is batch 3, not 1.
 */
#include "processor/batches/QRVBuildBatches.h"

std::array<const QRVBuildBatch*, 8> QRVBuildBatches::all()
{
    return { &batch01(), &batch03(), &batch05(), &batch06(), &batch07(), &batch09(), &batch10(), &batch12() };
}
