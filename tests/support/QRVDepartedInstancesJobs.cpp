/*
 * Lets a test block until QRVThreadPoolRetirement reports itself idle.
 */
#include "support/QRVTestEnvironment.h"

#include "core/threads/QRVThreadPoolRetirement.h"

void qrvWaitForDepartedInstancesJobs()
{
    QRVThreadPoolRetirement::waitUntilIdle();
}
