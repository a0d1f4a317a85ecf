#include "support/QRVTestEnvironment.h"

// This executable links none of our libraries: it builds no instance here, so no job of one runs
// on pools of its own (the loaded plug-in's pools are the plug-in's).
void qrvWaitForDepartedInstancesJobs()
{
}
