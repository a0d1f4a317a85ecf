#include "engine/dsp/filters/QRVMultiFilter.h"

// The one filter the equaliser runs is compiled here once, so that a fault in the template shows
// up in the library build rather than in the first file that happens to use it.
template class QRVMultiFilter<QRVStages::single, QRVIIRFilter>;
