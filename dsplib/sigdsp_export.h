#pragma once

// The framework compiles with hidden visibility; the DSP library is the one part of it that a
// host program or module links against, so its public API is exported explicitly.
#if defined(_WIN32)
    #define SIGDSP_API __declspec(dllexport)
#else
    #define SIGDSP_API __attribute__ ((visibility ("default")))
#endif
