// Build batch 9: one translation unit. The profiling class's header comes first, so the guarded
// initialiser of its identifier runs before anything else here; then the constant groups, in the
// order this batch constructs them. Of the shared groups it holds only the named colours, which
// come with the graphics header, and the note names, whose arrows its own playhead-mode table is
// joined from. Each group's namespace-scope constants become this unit's private copies, built
// when the library loads and destroyed in reverse order when it unloads.

// Class-level constants, in the order of this batch's guarded initialisers.
#include "processor/QRVProcessorProfiling.h"

#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/groups/QRVBatchClassLevelConstants.h"

#include "processor/batches/groups/QRVBatchNamedColours.h"
#include "processor/batches/groups/QRVBatchNoteNames.h"
#include "processor/batches/groups/QRVBatchPlayheadModes.h"

const QRVBuildBatch& QRVBuildBatches::batch09()
{
    static const QRVBuildBatch batch = []
    {
        QRVBuildBatch inventory (9);
        QRVBatchDefines::addProfilingIdentifier (inventory);
        QRVBatchDefines::addNamedColours (inventory);
        QRVBatchDefines::addNoteNames (inventory);
        QRVBatchDefines::addPlayheadModes (inventory);
        return inventory;
    }();

    return batch;
}
