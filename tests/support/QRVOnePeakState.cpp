/*
 * Rewrites a state document so that its TIRAVO element holds a single group with a single point.
 * The lookup comes first, so a false return leaves the document untouched.
 */
#include "support/QRVOnePeakState.h"

#include <cmath>

bool qrvPutOnePeakInState (juce::XmlElement& document, double frequency, double gainDb, double q)
{
    auto* state = document.getChildByName ("App_State");
    auto* nodes = state != nullptr ? state->getChildByName ("Node_Properties") : nullptr;
    auto* node = nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr;
    if (node == nullptr)
        return false;

    if (auto* old = node->getChildByName ("TIRAVO"))
        node->removeChildElement (old, true);

    auto* tiravo = node->createNewChildElement ("TIRAVO");
    tiravo->setAttribute ("NUM_GROUPS", 1);
    tiravo->setAttribute ("CURRENT_Y_SCALE", 1);
    auto* group = tiravo->createNewChildElement ("POINT_GROUP_0");
    group->setAttribute ("NUM_POINTS", 1);
    group->setAttribute ("FILTER_TYPE", 4);
    group->setAttribute ("FILTER_ROUTING", 3);
    group->setAttribute ("FILTER_WITH_GAIN_Q", q);
    // 10 Hz gives log (1) / log (1000) = 0 and 22000 Hz gives log (1000) / log (1000) = 1.
    group->setAttribute ("POINT_X_NORM_0", std::log (1.0 + (frequency - 10.0) * 999.0 / (22000.0 - 10.0)) / std::log (1000.0));
    // +18 dB gives 0, 0 dB gives 0.5 and -18 dB gives 1: y falls as the gain rises.
    group->setAttribute ("POINT_Y_NORM_0", 0.5 - gainDb / 36.0);
    group->setAttribute ("CONTROL_POINT_X_NORM_0", 0.0);
    group->setAttribute ("CONTROL_POINT_Y_NORM_0", 0.0);
    return true;
}
