#pragma once

#include "processor/batches/QRVBatchConstant.h"

/** The inventory of one build batch: the constants that the batch's translation unit constructs
    when the library is loaded, in the order of construction. Class-level constants come first:
    their guarded initialisers run before the batch's own constants.

    The inventory is made on first request and only points at the copies; it constructs none.
*/
class QRVBuildBatch
{
public:
    explicit QRVBuildBatch (int number) : mNumber (number) {}

    int getNumber() const noexcept { return mNumber; }
    const std::vector<QRVBatchConstant>& getConstants() const noexcept { return mConstants; }

    /** The batch's copy of the constant of that qualified name, or nullptr if it has none. */
    const QRVBatchConstant* find (const juce::String& name) const;

    /** The names of the groups, in the order the batch constructs them. */
    juce::StringArray getGroups() const;

    /** Records the batch's copy of a constant; called by the group headers' add functions. */
    template <typename Kind>
    void add (const char* group, const char* name, const Kind& copy)
    {
        mConstants.push_back ({ group, name, QRVBatchConstant::Copy { &copy }, false });
    }

    /** Records a class-level constant that the batch's guarded initialiser builds if no batch
        did so before. */
    template <typename Kind>
    void addClassLevel (const char* name, const Kind& constant)
    {
        mConstants.push_back ({ "Class-level", name, QRVBatchConstant::Copy { &constant }, true });
    }

private:
    int mNumber;
    std::vector<QRVBatchConstant> mConstants;
};
