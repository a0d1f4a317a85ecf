// Build batch 5: one translation unit that includes the constant groups in the order it
// constructs them. Each group's namespace-scope constants become this unit's private copies, built
// when the library loads and destroyed in reverse order when it unloads. It carries no class-level
// constant.

#include "definitions/batches/QRVBuildBatches.h"

#include "definitions/batches/groups/QRVBatchNamedColours.h"
#include "definitions/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "definitions/batches/groups/QRVBatchNotePatterns.h"
#include "definitions/batches/groups/QRVBatchNoteNames.h"
#include "definitions/batches/groups/QRVBatchTuningModes.h"
#include "definitions/batches/groups/QRVBatchMatchingModes.h"
#include "definitions/batches/groups/QRVBatchParameterIds.h"
#include "definitions/batches/groups/QRVBatchNodeType.h"
#include "definitions/batches/groups/QRVBatchNodeProperties.h"
#include "definitions/batches/groups/QRVBatchDisplayGrid.h"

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
