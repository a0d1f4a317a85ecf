// Build batch 12: one translation unit. The class headers come first, so the guarded
// initialisers of their constants run before anything else here; then the constant groups, in the
// order this batch constructs them. Each group's namespace-scope constants become this unit's
// private copies, built when the library loads and destroyed in reverse order when it unloads.

// Class-level constants, in the order of this batch's guarded initialisers.
#include "core/settings/QRVSessionInfo.h"
#include "engine/graph/QRVAudioGraphManager.h"

#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/groups/QRVBatchClassLevelConstants.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"
#include "processor/batches/groups/QRVBatchTagTables.h"
#include "processor/batches/groups/QRVBatchNoteNames.h"
#include "processor/batches/groups/QRVBatchNotePatterns.h"
#include "processor/batches/groups/QRVBatchContentTables.h"
#include "processor/batches/groups/QRVBatchModulationMatrix.h"
#include "processor/batches/groups/QRVBatchParameterIds.h"
#include "processor/batches/groups/QRVBatchNodeType.h"
#include "processor/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "processor/batches/groups/QRVBatchTuningModes.h"
#include "processor/batches/groups/QRVBatchNodeProperties.h"
#include "processor/batches/groups/QRVBatchTextCaseWords.h"

const QRVBuildBatch& QRVBuildBatches::batch12()
{
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (12);
        QRVBatchDefines::addSessionChunkName (inventory);
        QRVBatchDefines::addGraphIdentifiers (inventory);
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addTagTables (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        QRVBatchDefines::addNotePatterns (inventory);
        QRVBatchDefines::addContentTables (inventory);
        QRVBatchDefines::addModulationMatrix (inventory);
        QRVBatchDefines::addParameterIds (inventory);
        QRVBatchDefines::addNodeType (inventory);
        QRVBatchDefines::addTimeAndOptionNames (inventory);
        QRVBatchDefines::addTuningModes (inventory);
        QRVBatchDefines::addNodeProperties (inventory);
        QRVBatchDefines::addTextCaseWords (inventory);
        return inventory;
    }();

    return batch;
}
