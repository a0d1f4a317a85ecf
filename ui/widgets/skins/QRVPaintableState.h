#pragma once

#include <vector>

/** What a knob's animated layers showed at their last repaint: the parameter's value, its live
    (modulated) value and the live value of a linked range control, all normalised. The lists are
    compared and cleared with the rest; nothing fills them. */
struct QRVPaintableState
{
    float mParameterValue = -1.0f;
    float mLiveValue = -1.0f;
    float mLinkedLiveValue = -1.0f;
    std::vector<float> mList1, mList2, mList3, mList4, mList5;

    bool operator== (const QRVPaintableState& other) const
    {
        return mParameterValue == other.mParameterValue && mLiveValue == other.mLiveValue
            && mLinkedLiveValue == other.mLinkedLiveValue && mList1 == other.mList1 && mList2 == other.mList2
            && mList3 == other.mList3 && mList4 == other.mList4 && mList5 == other.mList5;
    }

    bool operator!= (const QRVPaintableState& other) const { return ! (*this == other); }
};
