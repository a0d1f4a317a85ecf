#pragma once

/** Which vector instructions the DSP kernels may use.

    SSE2 is part of every x86-64 processor and is the baseline of every kernel. Kernels with an
    AVX2 and FMA version choose it at run time when the processor has both (read once) and the
    choice is allowed; a few have an AVX-512 version as well, chosen the same way; tests and benchmarks switch it off to run the baseline on the same machine.
    A kernel's owner reads the choice when it is prepared, so that a block never changes kernel
    half way. Reading the choice never allocates or locks. */
class QRVSimdSupport
{
public:
    /** Whether the processor runs AVX2 and FMA instructions. */
    static bool processorHasAvx2AndFma() noexcept;

    /** Whether kernels should use their AVX2 and FMA versions: the processor has them and they
        are allowed. */
    static bool useAvx2AndFma() noexcept;

    /** Allows (the default) or forbids the AVX2 and FMA versions; for tests and benchmarks. */
    static void setAvx2AndFmaAllowed (bool allowed) noexcept;

    /** Whether the processor runs the AVX-512 instructions the wide kernels use (foundation,
        doubleword and quadword, vector length), besides AVX2 and FMA. */
    static bool processorHasAvx512() noexcept;

    /** Whether kernels with an AVX-512 version should use it: the processor has it, and both it
        and the AVX2 and FMA versions are allowed. */
    static bool useAvx512() noexcept;

    /** Allows (the default) or forbids the AVX-512 versions; for tests and benchmarks, which then
        run the AVX2 versions on the same machine. */
    static void setAvx512Allowed (bool allowed) noexcept;
};
