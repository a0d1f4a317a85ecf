// Build batch 5: one translation unit that includes the constant groups in the order it
// constructs them. Each group's namespace-scope constants become this unit's private copies, built
// when the library loads and destroyed in reverse order when it unloads. It carries no class-level
// constant.

#include "processor/batches/QRVBuildBatches.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"
#include "processor/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "processor/batches/groups/QRVBatchNotePatterns.h"
#include "processor/batches/groups/QRVBatchNoteNames.h"
#include "processor/batches/groups/QRVBatchTuningModes.h"
#include "processor/batches/groups/QRVBatchMatchingModes.h"
#include "processor/batches/groups/QRVBatchParameterIds.h"
#include "processor/batches/groups/QRVBatchNodeType.h"
#include "processor/batches/groups/QRVBatchNodeProperties.h"
#include "processor/batches/groups/QRVBatchDisplayGrid.h"

const QRVBuildBatch& QRVBuildBatches::batch05()
{
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (5);
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addTimeAndOptionNames (inventory);
        QRVBatchDefines::addNotePatterns (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        QRVBatchDefines::addTuningModes (inventory);
        QRVBatchDefines::addMatchingModes (inventory);
        QRVBatchDefines::addParameterIds (inventory);
        QRVBatchDefines::addNodeType (inventory);
        QRVBatchDefines::addNodeProperties (inventory);
        QRVBatchDefines::addDisplayGrid (inventory);
        return inventory;
    }();

    return batch;
}
