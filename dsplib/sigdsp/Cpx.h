#pragma once

namespace sigdsp
{
/** The library's complex scalar: two floats, real part first, passed and returned by value. In
    interleaved complex arrays element k lies at positions 2k (real) and 2k + 1 (imaginary). */
struct cpx
{
    float re = 0.0f;
    float im = 0.0f;
};
} // namespace sigdsp
