#include <iostream>
#include <gtest/gtest.h>
#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/QRVBatchConstantTestHelpers.h"

#ifdef __SANITIZE_ADDRESS__
/** AddressSanitizer's options for these executables, however they are started: stop at any static
    initialiser that reads a global of another translation unit, whether or not that unit has been
    initialised yet. */
extern "C" __attribute__ ((visibility ("default"))) const char* __asan_default_options()
{
    return "check_initialization_order=1:strict_init_order=1";
}
#endif

// Main of the two link-order executables, which link the same build batches in opposite orders.
// With --dump-batches it prints every batch's constants and their values, addresses left out, so
// that the two executables' outputs can be compared; otherwise it runs the tests.
int main (int argc, char** argv)
{
    if (argc == 2 && std::string (argv[1]) == "--dump-batches")
    {
        for (const auto* batch : QRVBuildBatches::all())
            for (const auto& constant : batch->getConstants())
                std::cout << batch->getNumber() << " " << constant.group << " " << constant.name
                          << (constant.isClassLevel ? " (class-level) " : " ")
                          << qrvDescribe (constant.copy).toStdString() << "\n";

        return 0;
    }

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
