/*
 * Compares the paths that a QRVTiravoGraphResponse builds for display with curves worked out here
 * from the same coefficient sets. The fixture owns a prepared processor; its install step gives
 * the effect node one record per filter and then overwrites the coefficients in the node's filter
 * bank, so node and expectation share known numbers. A refresh turns those sets into sum, stroke
 * and fill paths, which the tests read back vertex by vertex, one per display column. Records have
 * to be set before coefficients, and the series or parallel mode before both, because placing
 * filters rewrites their sets. The last tests cover a zero magnitude, a change of mode alone, and
 * a node whose lock is held elsewhere.
 */
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoGraphResponse.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The curves of the response display against the filter maths evaluated here on its own terms:
// |H(e^jw)| of each coefficient set in long double at each column's frequency, in decibels per
// filter, summed in series, averaged as magnitudes in parallel, each channel taking the filters its
// routing sends to it. Known sets are put straight into the node's filters, so the numbers do not
// depend on any glide.

namespace QRVTiravoGraphResponseTest
{
    namespace
    {
        constexpr int width = 724;
        constexpr int height = 238;
        constexpr long double pi = 3.14159265358979323846L;

        // Evaluates numerator and denominator at z = e^jw as separate real and imaginary sums, one
        // term per power of z^-1. The set carries no a0, so the denominator starts with 1. An
        // all-zero numerator gives 0 here, and log10 then makes it minus infinity, which yOf has
        // to absorb.
        long double magnitudeAt (const QRVIIRCoefficients& c, long double frequency, long double sampleRate)
        {
            const long double w = 2.0L * pi * frequency / sampleRate;
            const long double b[3] { c.getB0(), c.getB1(), c.getB2() };
            const long double a[3] { 1.0L, c.getA1(), c.getA2() };
            long double nr = 0, ni = 0, dr = 0, di = 0;
            for (std::uint64_t k = 0; k <= c.getOrder(); ++k)
            {
                // The sine terms are subtracted because each power stands for e^(-jkw). The loop
                // runs up to and including the order, so a first-order set leaves its third pair
                // of coefficients out.
                nr += b[k] * std::cos ((long double) k * w);
                ni -= b[k] * std::sin ((long double) k * w);
                dr += a[k] * std::cos ((long double) k * w);
                di -= a[k] * std::sin ((long double) k * w);
            }
            return std::sqrt ((nr * nr + ni * ni) / (dr * dr + di * di));
        }

        // Maps a column to its frequency on a warped logarithmic axis. Column 0 gives 10 Hz and
        // column 724 gives 22000 Hz; the middle column 362 gives (31.62 - 1) / 999 * 21990 + 10,
        // about 684 Hz.
        long double frequencyOf (int column)
        {
            return (std::pow (1000.0L, (long double) column / width) - 1.0L) / 999.0L * 21990.0L + 10.0L;
        }

        // Places +maxGain at y = 0 and -maxGain at the bottom edge. With 18 dB and a height of
        // 238, 0 dB lies at 119. The clamp to -100 dB turns minus infinity into a finite y of
        // about 780, far below the visible area.
        long double yOf (long double decibels, long double maxGain)
        {
            return (1.0L - (std::max (decibels, -100.0L) + maxGain) / (2.0L * maxGain)) * height;
        }

        /** The y of every vertex of a path, in order. */
        std::vector<float> verticesOf (const juce::Path& path)
        {
            std::vector<float> ys;
            juce::Path::Iterator it (path);
            // Reads y1, which is the end point of a start or line element. A path with curves
            // would yield control points here, so the comparison rests on the response drawing
            // straight segments.
            while (it.next())
                ys.push_back (it.y1);
            return ys;
        }

        // The gain is a linear factor, not decibels: 2.0 gives a peak of about +6 dB and 0.25 a
        // dip of about -12 dB.
        QRVIIRCoefficients design (QRVFilterMode mode, double frequency, double q, double gain, double rate)
        {
            QRVIIRCoefficients set;
            set.setCoefficients (mode, rate, frequency, q, gain);
            return set;
        }

        struct FilterSpec
        {
            // Routing 1 feeds the left channel and 2 the right; the other values used here feed
            // both. The two frequencies become separate coefficient sets, so one filter can have a
            // different centre in each channel.
            int routing;
            double leftFrequency, rightFrequency, gain;
        };

        struct RoutingCase
        {
            const char* name;
            bool parallel;
            std::vector<FilterSpec> filters;
        };

        class GraphResponse : public ::testing::TestWithParam<RoutingCase>
        {
        protected:
            // Preparing the processor comes before any test body, since the tests design their
            // filters for the rate the bank then reports.
            GraphResponse() { mProcessor.prepareToPlay (48000.0, 64); }

            QRVTiravoNode& node()
            {
                // Relies on the effect node being a QRVTiravoNode: the result of the cast is
                // dereferenced directly.
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            /** Gives the node one peak record per filter, then puts the given sets into its filters. */
            std::vector<QRVTiravoGraphResponse::PathInfo> install (const std::vector<std::pair<QRVIIRCoefficients, QRVIIRCoefficients>>& sets,
                                                                  const std::vector<int>& routings, int type = 4)
            {
                std::vector<QRVTiravo_DSPPath> records;
                std::vector<QRVTiravoGraphResponse::PathInfo> infos;
                for (size_t i = 0; i < sets.size(); ++i)
                {
                    QRVTiravo_DSPPath record;
                    record.filterType = type;
                    record.routing = routings[i];
                    // One point per record makes a filter without a morph path. Its position does
                    // not matter to the curves, because the coefficients placed from it are
                    // overwritten below.
                    record.points.add ({ 0.5f, 0.5f, 0.0f, 0.0f });
                    records.push_back (record);
                    infos.push_back ({ type, routings[i] });
                }
                // This has to come before the sets go in: it gives the bank its filters, and
                // placing them writes coefficients of its own.
                node().setDSPPaths (records, QRVTiravo::Scale18dB, -1);

                // The audio callback uses the same filters, so the sets are exchanged under the
                // node's callback lock.
                const juce::ScopedLock lock (node().getCallbackLock());
                const auto& set = *node().getFilterBank().getPathSet();
                for (size_t i = 0; i < sets.size(); ++i)
                    set.getFilter (i).installCoefficients (sets[i].first, sets[i].second);
                return infos;
            }

            // Takes the rate from the bank instead of repeating the 48000 given to prepareToPlay,
            // so design and evaluation stay in step with the filters even if the bank runs at
            // another rate.
            double filterRate() { return (double) std::lround (node().getFilterBank().getSampleRate()); }

            // Declared before the processor so that it is built first and destroyed last, and the
            // data folder is in place for the processor's whole life.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
        };

        TEST_P (GraphResponse, CurvesFollowTheFilterMaths)
        {
            const auto& testCase = GetParam();
            const auto rate = filterRate();
            // A rate of zero would divide by zero in magnitudeAt and turn each later comparison
            // into noise, so the test stops here.
            ASSERT_GT (rate, 0.0);
            // The mode goes both into the state tree and straight into the bank. This precedes
            // install, because setting the bank's parameters places the filters again and would
            // overwrite the test's sets.
            node().getStateTree().setProperty ("ParallelMode", testCase.parallel, nullptr);
            node().getFilterBank().setParameters (QRVTiravo::Scale18dB, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, testCase.parallel, true, -1, true);

            std::vector<std::pair<QRVIIRCoefficients, QRVIIRCoefficients>> sets;
            std::vector<int> routings;
            for (const auto& f : testCase.filters)
            {
                sets.push_back ({ design (QRVFilterMode::peak, f.leftFrequency, 1.0, f.gain, rate),
                                  design (QRVFilterMode::peak, f.rightFrequency, 1.0, f.gain, rate) });
                routings.push_back (f.routing);
            }
            const auto infos = install (sets, routings);

            QRVTiravoGraphResponse response (&node());
            ASSERT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::recomputed) << testCase.name;

            // Held for all the reads below, which use references to the response's own paths.
            const juce::ScopedLock lock (response.getLock());
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto sum = verticesOf (response.getSumPath (channel));
                // Columns 0 to 724 inclusive make 725 vertices, so vertex j of the sum belongs to
                // column j.
                ASSERT_EQ (sum.size(), (size_t) width + 1) << testCase.name;

                for (int j = 0; j <= width; ++j)
                {
                    const auto f = frequencyOf (j);
                    // Starts from the neutral value of the operation: 1 for the product of
                    // magnitudes in series, 0 for their sum in parallel. In series, a channel that
                    // no filter reaches would then stay at 0 dB.
                    long double total = testCase.parallel ? 0.0L : 1.0L;
                    for (size_t i = 0; i < sets.size(); ++i)
                    {
                        const bool reaches = routings[i] == 1 ? channel == 0 : routings[i] == 2 ? channel == 1 : true;
                        if (! reaches)
                            continue;
                        const auto m = magnitudeAt (channel == 0 ? sets[i].first : sets[i].second, f, rate);
                        total = testCase.parallel ? total + m : total * m;
                    }
                    // The mean divides by the number of all filters, including those that skip
                    // this channel. In the parallel left and right case, the left channel adds two
                    // magnitudes and divides by three, so where both are near 1 the curve lies at
                    // about -3.5 dB.
                    if (testCase.parallel && sets.size() >= 2)
                        total /= (long double) sets.size();

                    // One pixel is 36 / 238, about 0.15 dB, so the tolerance of 0.002 pixels
                    // allows about 0.0003 dB.
                    ASSERT_NEAR (sum[(size_t) j], (double) yOf (20.0L * std::log10 (total), 18.0L), 2e-3)
                        << testCase.name << " channel " << channel << " column " << j;
                }

                for (size_t i = 0; i < sets.size(); ++i)
                {
                    const auto stroke = verticesOf (response.getStrokePaths (channel)[(int) i]);
                    // A stroke has one vertex more than the sum, 726 in all. Its first is the
                    // start on the base line, which is why column j is read at index j + 1 below.
                    ASSERT_EQ (stroke.size(), (size_t) width + 2) << "the base-line start, then every column";
                    for (int j = 0; j <= width; ++j)
                    {
                        const auto m = magnitudeAt (channel == 0 ? sets[i].first : sets[i].second, frequencyOf (j), rate);
                        ASSERT_NEAR (stroke[(size_t) j + 1], (double) yOf (20.0L * std::log10 (m), 18.0L), 2e-3)
                            << testCase.name << " filter " << i << " column " << j;
                    }
                    const auto fill = verticesOf (response.getFillPaths (channel)[(int) i]);
                    EXPECT_FLOAT_EQ (fill.back(), height * 0.5f) << "a peak's shape closes to the 0 dB line";
                }
            }
        }

        // Two equal peaks of factor 2 separate the modes at their centre: 2 * 2 is +12 dB in
        // series, (2 + 2) / 2 is +6 dB in parallel. The tests are named by index because
        // GoogleTest does not accept the spaces and commas of the case names.
        INSTANTIATE_TEST_SUITE_P (
            Routings, GraphResponse,
            ::testing::Values (
                RoutingCase { "series, stereo, same centre", false, { { 3, 1000, 1000, 2.0 }, { 3, 1000, 1000, 2.0 } } },
                RoutingCase { "parallel, stereo, same centre", true, { { 3, 1000, 1000, 2.0 }, { 3, 1000, 1000, 2.0 } } },
                RoutingCase { "series, left and right", false, { { 1, 200, 200, 4.0 }, { 2, 5000, 5000, 0.25 }, { 3, 60, 60, 1.5 } } },
                RoutingCase { "parallel, left and right", true, { { 1, 200, 200, 4.0 }, { 2, 5000, 5000, 0.25 }, { 3, 60, 60, 1.5 } } },
                RoutingCase { "series, spread mid and side", false, { { 4, 700, 1400, 3.0 }, { 5, 9000, 4500, 0.5 } } }),
            [] (const auto& info) { return "case" + std::to_string (info.index); });

        //==============================================================================
        using GraphResponseEdges = GraphResponse;

        // The fixture is parameterised but this is a plain TEST_F, so nothing here or in the tests
        // below may call GetParam.
        TEST_F (GraphResponseEdges, AZeroMagnitudeLiesOnTheFloorNotAtInfinity)
        {
            // With every coefficient zero the numerator vanishes while the denominator stays 1, so
            // the magnitude is exactly 0 at each column.
            const auto silent = QRVIIRCoefficients::secondOrder (0.0, 0.0, 0.0, 0.0, 0.0);
            const auto infos = install ({ { silent, silent } }, { 3 }, 3);

            QRVTiravoGraphResponse response (&node());
            ASSERT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::recomputed);

            const juce::ScopedLock lock (response.getLock());
            const auto floorY = (float) yOf (-100.0L, 18.0L);
            for (const auto* path : { &response.getStrokePaths (0).getReference (0), &response.getFillPaths (1).getReference (0),
                                      &response.getSumPath (0), &response.getSumPath (1) })
            {
                // Between them the four paths cover stroke, fill and sum, and both channels.
                const auto ys = verticesOf (*path);
                for (size_t k = 0; k < ys.size(); ++k)
                {
                    ASSERT_TRUE (std::isfinite (ys[k]));
                    if (ys[k] != (float) height)   // a notch's shape starts and closes on the bottom edge
                    {
                        ASSERT_NEAR (ys[k], floorY, 1e-3) << "vertex " << k;
                    }
                }
            }
        }

        TEST_F (GraphResponseEdges, TheSeriesParallelSwitchRedrawsOnlyTheCombinedCurves)
        {
            // Two +6 dB peaks at the centre frequency of column 362: +12 dB in series, +6 dB in parallel.
            const auto centre = QRVTiravoGraphResponse::frequencyOfColumn (362, width);
            const auto peak = design (QRVFilterMode::peak, centre, 1.0, 2.0, filterRate());
            const auto infos = install ({ { peak, peak }, { peak, peak } }, { 3, 3 });
            QRVTiravoGraphResponse response (&node());
            ASSERT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::recomputed);

            // Vertex 362 is column 362, since a sum path has no leading base-line vertex. Stroke
            // paths would need 363.
            const auto centreY = [&] (const juce::Path& path) { return verticesOf (path)[362]; };
            // A copy, not a reference: the second refresh may rebuild the response's paths, and
            // the comparison needs the old vertices.
            const juce::Path strokeBefore = response.getStrokePaths (0)[0];
            // A factor of 4 is 12.04 dB, which lies at y = 39.4; the factor of 2 expected after
            // the switch is 6.02 dB, at y = 79.2.
            EXPECT_NEAR (centreY (response.getSumPath (0)), (double) yOf (20.0L * std::log10 (4.0L), 18.0L), 0.05);

            // The switch as the audio thread makes it; its placement rewrites the sets, so the test's
            // sets go back in, and the flags it raised are lowered: only the switch is left to show.
            node().getFilterBank().setParameters (QRVTiravo::Scale18dB, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true, -1, true);
            {
                const juce::ScopedLock lock (node().getCallbackLock());
                for (const auto& filter : node().getFilterBank().getPathSet()->getFilters())
                {
                    filter->installCoefficients (peak, peak);
                    // Lowered after the set goes in, so that no raised flag remains as another
                    // reason for the response to rebuild the per-filter curves.
                    filter->clearCoefficientsChanged();
                }
            }
            ASSERT_TRUE (node().getFilterBank().isDisplayRefreshRequested()) << "the bank asks for a redraw when the combination changes";
            ASSERT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::recomputed);
            EXPECT_NEAR (centreY (response.getSumPath (0)), (double) yOf (20.0L * std::log10 (2.0L), 18.0L), 0.05) << "the mean of two magnitudes";
            EXPECT_TRUE (response.getStrokePaths (0)[0] == strokeBefore) << "per-filter curves untouched";
        }

        // The lock is taken on a second thread because JUCE's critical section is re-entrant: held
        // on this thread, it would not keep refresh out.
        TEST_F (GraphResponseEdges, AFrameIsSkippedWhileTheAudioThreadHoldsTheNodesLock)
        {
            const auto peak = design (QRVFilterMode::peak, 1000.0, 1.0, 2.0, filterRate());
            const auto infos = install ({ { peak, peak } }, { 3 });
            QRVTiravoGraphResponse response (&node());

            std::atomic<bool> locked { false }, release { false };
            std::thread holder ([&]
            {
                const juce::ScopedLock lock (node().getCallbackLock());
                locked = true;
                while (! release)
                    std::this_thread::yield();
            });
            // Refresh may be called only once the other thread really holds the lock, or the
            // outcome would depend on scheduling.
            while (! locked)
                std::this_thread::yield();

            // Returns at once without the lock: were it waiting, this thread would never get here.
            const auto busy = response.refresh (infos, width, height, 18.0f);
            // Release and join come before any check of the outcome, so no failure can leave the
            // thread spinning or destroy it while it is joinable.
            release = true;
            holder.join();

            EXPECT_EQ (busy, QRVTiravoGraphResponse::Outcome::nodeBusy);
            EXPECT_TRUE (response.getSumPath (0).isEmpty()) << "nothing was built";
            EXPECT_EQ (response.getStrokePaths (0).size(), 0);

            EXPECT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::recomputed) << "the next frame catches up";
            EXPECT_EQ (response.refresh (infos, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::unchanged);
            // An empty list does not match the one filter in the node, which is reported as its
            // own outcome and not as an unchanged frame.
            EXPECT_EQ (response.refresh ({}, width, height, 18.0f), QRVTiravoGraphResponse::Outcome::countsDiffer);
        }
    }
}
