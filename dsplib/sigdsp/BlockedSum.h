#pragma once

// Shared by the reductions of BlockOps only.
namespace sigdsp::detail
{
/** Sum of term (i) for i in [0, count): the leading count mod B terms are added one after another
    in float and widened to double; then every following block of B terms is summed one after
    another in float, starting from 0, and the block sum is added to the double total.

    Four blocks are summed side by side as independent chains (which keeps the adder busy), and
    their sums join the total in block order, so the result is that of the one-block-at-a-time
    scheme bit for bit. */
template <int B, typename Term>
inline double blockedSum (long long count, Term&& term) noexcept
{
    if (count < 1)
        return 0.0;

    const long long head = count % B;
    float headSum = 0.0f;
    for (long long i = 0; i < head; ++i)
        headSum += term (i);
    double total = headSum;

    long long i = head;
    for (; i + 4 * B <= count; i += 4 * B)
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
        for (int k = 0; k < B; ++k)
        {
            b0 += term (i + k);
            b1 += term (i + B + k);
            b2 += term (i + 2 * B + k);
            b3 += term (i + 3 * B + k);
        }
        total += b0;
        total += b1;
        total += b2;
        total += b3;
    }
    for (; i < count; i += B)
    {
        float block = 0.0f;
        for (int k = 0; k < B; ++k)
            block += term (i + k);
        total += block;
    }
    return total;
}
} // namespace sigdsp::detail
