/*
 * Converts between graph pixels, gains and frequencies with three stateless formulas, and repairs
 * path records in place. Cleaning settles the type, routing and Q of a record before rebuilding
 * its point list. Records without points are removed last, because a path may lose its points only
 * during that rebuild.
 */
#include "ui/eqeditor/model/QRVTiravo_RecordMapping.h"

#include "engine/dsp/filters/QRVFilterMode.h"
#include "engine/dsp/filters/QRVTiravo.h"

#include <algorithm>
#include <cmath>

namespace
{
    bool isFinite (juce::Point<float> p) noexcept { return std::isfinite (p.x) && std::isfinite (p.y); }

    // A NaN compares false with both bounds and would pass through jlimit, so cleanRecords deals
    // with non-finite values before calling this.
    float limitCoordinate (float value) noexcept
    {
        return juce::jlimit (QRVTiravo_DSPPath::lowestCoordinate, QRVTiravo_DSPPath::highestCoordinate, value);
    }
}

namespace QRVTiravo_Helpers
{
    float gainToY (float gainDecibels, float maxGain, float height) noexcept
    {
        // With maxGain 18 and height 200, +18 dB gives y 0, 0 dB gives 100 and -18 dB gives 200.
        // The gain is not limited, and maxGain must not be zero.
        return height * (maxGain - gainDecibels) / (2.0f * maxGain);
    }

    float yToGain (float y, float maxGain, float height) noexcept
    {
        // Inverse of gainToY: y 50 of 200 under maxGain 18 gives 18 - 36 * 50 / 200 = 9 dB. The
        // height must not be zero.
        return maxGain - 2.0f * maxGain * y / height;
    }

    float fractionToFrequency (float fraction) noexcept
    {
        const auto t = juce::jlimit (0.0f, 1.0f, fraction);
        // The exponential term runs from 0 to 1, so low frequencies get more room: fraction 0.5
        // gives about 684 Hz.
        return (std::pow (1000.0f, t) - 1.0f) / 999.0f * (QRVTiravo::highestFrequency - QRVTiravo::lowestFrequency)
               + QRVTiravo::lowestFrequency;
    }

    int cleanRecords (std::vector<QRVTiravo_DSPPath>& records)
    {
        int repairs = 0;
        constexpr int lastType = (int) QRVFilterMode::firstOrderAllPass;

        for (auto& record : records)
        {
            const auto type = juce::jlimit (0, lastType, record.filterType);
            const auto routing = juce::jlimit ((int) QRVTiravo_DSPPath::leftRouting, (int) QRVTiravo_DSPPath::sideRouting, record.routing);
            repairs += (type != record.filterType ? 1 : 0) + (routing != record.routing ? 1 : 0);
            record.filterType = type;
            record.routing = routing;

            if (! (std::isfinite (record.q) && record.q > 0.0f))
            {
                record.q = QRVTiravo_DSPPath::defaultQ;
                ++repairs;
            }

            juce::Array<QRVTiravo_DSPPath::Point> kept;
            for (auto point : record.points)
            {
                if (! (std::isfinite (point.x) && std::isfinite (point.y)))
                {
                    ++repairs;
                    continue;
                }

                const juce::Point<float> position (limitCoordinate (point.x), limitCoordinate (point.y));
                juce::Point<float> control (point.controlX, point.controlY);

                // The midpoint to the last kept point makes the quadratic segment straight, even
                // when points between them were dropped. A first point ends no segment, so its
                // control point becomes zero.
                if (! isFinite (control))
                    control = kept.isEmpty() ? juce::Point<float>() : (position + juce::Point<float> (kept.getLast().x, kept.getLast().y)) * 0.5f;

                const QRVTiravo_DSPPath::Point cleaned { position.x, position.y, limitCoordinate (control.x), limitCoordinate (control.y) };
                // A point counts as one repair however many of its coordinates changed.
                repairs += cleaned != point ? 1 : 0;
                kept.add (cleaned);
            }
            record.points = std::move (kept);
        }

        const auto before = records.size();
        records.erase (std::remove_if (records.begin(), records.end(), [] (const QRVTiravo_DSPPath& r) { return r.points.isEmpty(); }),
                       records.end());
        // A path dropped because its only point was unusable counts twice, once for the point and
        // once here.
        return repairs + (int) (before - records.size());
    }
}
