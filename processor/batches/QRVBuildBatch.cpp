/*
 * Searches one batch's recorded constants by name and derives its group names from them.
 */
#include "processor/batches/QRVBuildBatch.h"

const QRVBatchConstant* QRVBuildBatch::find (const juce::String& name) const
{
    for (const auto& constant : mConstants)
        if (name == constant.name)
            return &constant;

    return nullptr;
}

juce::StringArray QRVBuildBatch::getGroups() const
{
    juce::StringArray groups;

    // Compares with the last group only, so a group that recurs after another is listed twice.
    for (const auto& constant : mConstants)
        if (groups.isEmpty() || groups[groups.size() - 1] != constant.group)
            groups.add (constant.group);

    return groups;
}
