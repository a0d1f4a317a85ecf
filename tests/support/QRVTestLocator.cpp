#include "support/QRVTestLocator.h"

QRVTestLocator::~QRVTestLocator() = default;

// getLogStream has no definition until QRVLoggerStream exists (see the header).
