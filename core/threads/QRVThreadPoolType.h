#pragma once

/** The index of the worker pool a job runs on, 0 to 5; every type has a pool of its own. The
    types are, in index order, "Primary Action" (the default), "Primary Download", "Background
    Download", "Bulk Download Job", "Preset Content Download" and "Local File Manipulation". */
using QRVThreadPoolType = int;
