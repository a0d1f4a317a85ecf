// Build batch 1: one translation unit. The class headers come first, so the guarded
// initialisers of their constants run before anything else here; then the constant groups, in the
// order this batch constructs them. Each group's namespace-scope constants become this unit's
// private copies, built when the library loads and destroyed in reverse order when it unloads.

// Class-level constants, in the order of this batch's guarded initialisers.
#include "core/settings/QRVSessionInfo.h"

#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/groups/QRVBatchClassLevelConstants.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"
#include "processor/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "processor/batches/groups/QRVBatchNotePatterns.h"
#include "processor/batches/groups/QRVBatchNoteNames.h"
#include "processor/batches/groups/QRVBatchParameterIds.h"
#include "processor/batches/groups/QRVBatchMatchingModes.h"
#include "processor/batches/groups/QRVBatchTuningModes.h"

const QRVBuildBatch& QRVBuildBatches::batch01()
{
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (1);
        QRVBatchDefines::addSessionChunkName (inventory);
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addTimeAndOptionNames (inventory);
        QRVBatchDefines::addNotePatterns (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        QRVBatchDefines::addParameterIds (inventory);
        QRVBatchDefines::addMatchingModes (inventory);
        QRVBatchDefines::addTuningModes (inventory);
        return inventory;
    }();

    return batch;
}
