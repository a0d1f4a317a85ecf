/*
 * Holds the fixed coefficient sets of the 2x stages and picks one by steepness index. Two tables
 * list the sets in slot order, never growing longer from one slot to the next, and both getters
 * clamp the index before reading their table. A returned kernel points into these constant arrays,
 * which last as long as the program, so its holder must not free it.
 */
#include "engine/dsp/resampling/HalfbandKernels.h"

namespace resamp::HalfbandKernels
{
    namespace
    {
        // Each coefficient weights two samples, so a constant signal of 1 gives 2 · 0.5 = 1 at the
        // half-way position. Changing one coefficient alone shifts that level.
        constexpr double HalfbandKernel_11A[] = { 0.6266716770694815, -0.1840715334263588, 0.08552999561083605,
            -0.04134683146236131, 0.018844831691322637, -0.007712517036539499, 0.0027268674860562087,
            -0.0007974502850105723, 0.00018116344606360795, -2.8569149754241848e-05, 2.3667022010173616e-06 };
        constexpr double HalfbandKernel_6B[] = { 0.6127839227146435, -0.15000053762513338, 0.04757532351136496,
            -0.012320702802243476, 0.0021462442592348487, -0.0001842509238189294 };
        constexpr double HalfbandKernel_5C[] = { 0.6062680828523072, -0.13588224032740795, 0.035544305238309,
            -0.006512702237728965, 0.0005825544956595077 };
        constexpr double HalfbandKernel_4D[] = { 0.5983502865716359, -0.11999986086623511, 0.024132530854004228,
            -0.0024829565686819706 };
        constexpr double HalfbandKernel_3E[] = { 0.5860080813939679, -0.09776218588006778, 0.01175410455449303 };
        constexpr double HalfbandKernel_3F[] = { 0.5859551474467424, -0.09768272515679195, 0.01172757771111723 };
        // Close to 9/16 and -1/16, the weights of cubic interpolation midway between four samples.
        constexpr double HalfbandKernel_2G[] = { 0.5625070592247968, -0.0625070597563784 };

        constexpr double HalfbandKernelThird_8A[] = { 0.6198061094777505, -0.16654070578314714, 0.06441656744173033,
            -0.023307744348719822, 0.006990915737231244, -0.0015871946293364403, 0.00024017727382382763,
            -1.8125308241541697e-05 };
        constexpr double HalfbandKernelThird_5B[] = { 0.6067685917055434, -0.13689667009876413, 0.03628851263192682,
            -0.006783885530503535, 0.0006234516767708755 };
        constexpr double HalfbandKernelThird_4C[] = { 0.5985101236391722, -0.1202888523997822, 0.024294521083140615,
            -0.0025157924156609776 };
        constexpr double HalfbandKernelThird_3D[] = { 0.5860629621032323, -0.09784464476512303, 0.011781683046528768 };
        constexpr double HalfbandKernelThird_3E[] = { 0.5859688723420108, -0.0977033211130803, 0.011734448777069783 };
        constexpr double HalfbandKernelThird_3F[] = { 0.5859453433674705, -0.09766801583863982, 0.011722672471262996 };
        constexpr double HalfbandKernelThird_2G[] = { 0.5625031374494346, -0.06250313755443535 };

        template <int N>
        constexpr HalfbandKernel make (const double (&coeffs)[N], const char* name) noexcept
        {
            // N is deduced from the array, so count cannot disagree with the number of
            // coefficients.
            return { coeffs, N, name };
        }

        // The position is the steepness index: 0 gives 11 taps, 3 gives 4 and 6 gives 2.
        // HalfbandUpsampler picks its routine by count, so no entry may exceed MaxCount.
        constexpr HalfbandKernel PlainKernels[] = {
            make (HalfbandKernel_11A, "HalfbandKernel_11A"), make (HalfbandKernel_6B, "HalfbandKernel_6B"),
            make (HalfbandKernel_5C, "HalfbandKernel_5C"),   make (HalfbandKernel_4D, "HalfbandKernel_4D"),
            make (HalfbandKernel_3E, "HalfbandKernel_3E"),   make (HalfbandKernel_3F, "HalfbandKernel_3F"),
            make (HalfbandKernel_2G, "HalfbandKernel_2G")
        };

        // The name strings leave out the kind: "HalfbandKernel_3E" stands in both tables for
        // different coefficients, so a name alone does not identify a kernel.
        constexpr HalfbandKernel ThirdKernels[] = {
            make (HalfbandKernelThird_8A, "HalfbandKernel_8A"), make (HalfbandKernelThird_5B, "HalfbandKernel_5B"),
            make (HalfbandKernelThird_4C, "HalfbandKernel_4C"), make (HalfbandKernelThird_3D, "HalfbandKernel_3D"),
            make (HalfbandKernelThird_3E, "HalfbandKernel_3E"), make (HalfbandKernelThird_3F, "HalfbandKernel_3F"),
            make (HalfbandKernelThird_2G, "HalfbandKernel_2G")
        };

        // Must equal the length of both tables, as slotFor clamps to it.
        constexpr int KernelSlots = 7;

        int slotFor (int steepness) noexcept
        {
            // -1 becomes 0, 3 stays 3 and 9 becomes 6, so long half-band chains reuse the last
            // kernel.
            return steepness < 0 ? 0 : (steepness >= KernelSlots ? KernelSlots - 1 : steepness);
        }
    }

    HalfbandKernel getPlain (int steepness) noexcept
    {
        return PlainKernels[slotFor (steepness)];
    }

    HalfbandKernel getThird (int steepness) noexcept
    {
        return ThirdKernels[slotFor (steepness)];
    }
}
