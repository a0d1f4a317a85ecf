// Build batch 3: one translation unit that includes the constant groups in the order it
// constructs them. Each group's namespace-scope constants become this unit's private copies, built
// when the library loads and destroyed in reverse order when it unloads. It carries no class-level
// constant.

#include "definitions/batches/QRVBuildBatches.h"

#include "definitions/batches/groups/QRVBatchNamedColours.h"
#include "definitions/batches/groups/QRVBatchTimeAndOptionNames.h"
#include "definitions/batches/groups/QRVBatchNotePatterns.h"
#include "definitions/batches/groups/QRVBatchNoteNames.h"
#include "definitions/batches/groups/QRVBatchNodeType.h"
#include "definitions/batches/groups/QRVBatchDisplayGrid.h"
#include "definitions/batches/groups/QRVBatchParameterIds.h"
#include "definitions/batches/groups/QRVBatchPlayheadModes.h"
#include "definitions/batches/groups/QRVBatchTuningModes.h"
#include "definitions/batches/groups/QRVBatchGrainOscillatorNames.h"
#include "definitions/batches/groups/QRVBatchSmartOscillatorNames.h"
#include "definitions/batches/groups/QRVBatchPoolTypes.h"
#include "definitions/batches/groups/QRVBatchWaveSlicerNames.h"
#include "definitions/batches/groups/QRVBatchWaveformShapes.h"
#include "definitions/batches/groups/QRVBatchWaveshapingModes.h"
#include "definitions/batches/groups/QRVBatchTagTables.h"
#include "definitions/batches/groups/QRVBatchContentTables.h"

// Builds the inventory on the first call and returns the same object on later ones, so a caller
// may keep its address, as all() does, until static destruction.
const QRVBuildBatch& QRVBuildBatches::batch03()
{
    // The lambda lets the object be const although it is filled step by step. The language runs
    // this initialiser once even if several threads arrive together; the others wait until it has
    // finished.
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (3);
        // The calls follow the order of the group includes above, which is the order in which this
        // unit constructs the constants. A group that is added, moved or removed in one list must
        // change in the other too, or the inventory no longer describes the unit.
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addTimeAndOptionNames (inventory);
        QRVBatchDefines::addNotePatterns (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        // The node type comes before the display grid and the parameter ids here, while batch 5
        // adds it after the parameter ids, so the order of one batch does not carry over to
        // another.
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
        return inventory;
    }();

    return batch;
}
