// Build batch 3: one translation unit that includes the constant groups in the order it
// constructs them. Each group's namespace-scope constants become this unit's private copies, built
// when the library loads and destroyed in reverse order when it unloads. It carries no class-level
// constant.

#include "processor/batches/QRVBuildBatches.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"
#include "processor/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "processor/batches/groups/QRVBatchNotePatterns.h"
#include "processor/batches/groups/QRVBatchNoteNames.h"
#include "processor/batches/groups/QRVBatchNodeType.h"
#include "processor/batches/groups/QRVBatchDisplayGrid.h"
#include "processor/batches/groups/QRVBatchParameterIds.h"
#include "processor/batches/groups/QRVBatchPlayheadModes.h"
#include "processor/batches/groups/QRVBatchTuningModes.h"
#include "processor/batches/groups/QRVBatchGrainOscillatorNames.h"
#include "processor/batches/groups/QRVBatchSmartOscillatorNames.h"
#include "processor/batches/groups/QRVBatchPoolTypes.h"
#include "processor/batches/groups/QRVBatchWaveSlicerNames.h"
#include "processor/batches/groups/QRVBatchWaveformShapes.h"
#include "processor/batches/groups/QRVBatchWaveshapingModes.h"
#include "processor/batches/groups/QRVBatchTagTables.h"
#include "processor/batches/groups/QRVBatchContentTables.h"

// Makes the inventory on the first call, not when the library loads, and returns the same object
// to every later caller.
const QRVBuildBatch& QRVBuildBatches::batch03()
{
    // A function-local static runs the lambda once; concurrent first calls wait until it has
    // finished.
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (3);
        // These calls must follow the order of the group includes above. QRVBuildBatch keeps
        // constants in the order they are added and presents that as the order of construction,
        // and nothing here checks the two lists against each other.
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addTimeAndOptionNames (inventory);
        QRVBatchDefines::addNotePatterns (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        // The order is particular to this batch: node type and display grid precede the parameter
        // ids here, while batch 5 adds the parameter ids before both.
        QRVBatchDefines::addNodeType (inventory);
        QRVBatchDefines::addDisplayGrid (inventory);
        QRVBatchDefines::addParameterIds (inventory);
        QRVBatchDefines::addPlayheadModes (inventory);
        QRVBatchDefines::addTuningModes (inventory);
        QRVBatchDefines::addGrainOscillatorNames (inventory);
        QRVBatchDefines::addSmartOscillatorNames (inventory);
        QRVBatchDefines::addPoolTypes (inventory);
        QRVBatchDefines::addWaveSlicerNames (inventory);
        QRVBatchDefines::addWaveformShapes (inventory);
        QRVBatchDefines::addWaveshapingModes (inventory);
        QRVBatchDefines::addTagTables (inventory);
        QRVBatchDefines::addContentTables (inventory);
        // The entries point at this unit's namespace-scope constants, not into the inventory, so
        // they stay valid when it is returned.
        return inventory;
    }();

    return batch;
}
