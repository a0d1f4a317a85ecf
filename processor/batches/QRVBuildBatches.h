#pragma once

#include <array>
#include "processor/batches/QRVBuildBatch.h"

/** The build batches: translation units that each include the shared constant groups
    (processor/batches/groups) in their own order, and so each construct a private copy of every
    namespace-scope constant of those groups when the library is loaded, and destroy it when the
    library is unloaded. The class-level constants beside them exist once in the library, built by
    whichever batch's guarded initialiser runs first.

    Nothing in the plug-in reads these copies (readers use the shared definitions); the inventories
    below let tests and tools look at what each batch holds.
*/
namespace QRVBuildBatches
{
    const QRVBuildBatch& batch01();
    const QRVBuildBatch& batch03();
    const QRVBuildBatch& batch05();
    const QRVBuildBatch& batch06();
    const QRVBuildBatch& batch07();
    const QRVBuildBatch& batch09();
    const QRVBuildBatch& batch10();
    const QRVBuildBatch& batch12();

    /** Every batch, by ascending number. */
    std::array<const QRVBuildBatch*, 8> all();
}
