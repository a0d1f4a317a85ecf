#pragma once

#include "core/threads/QRVThreadPoolType.h"

#include <juce_core/juce_core.h>

/** Base of every background job. Jobs are always held by std::shared_ptr; a pool never deletes
    one. The derived job implements runJob and, in its constructor, may choose another pool type. */
class QRVThreadPoolJobBase : public juce::ThreadPoolJob
{
public:
    explicit QRVThreadPoolJobBase (const juce::String& jobName);
    ~QRVThreadPoolJobBase() override;

    QRVThreadPoolType getThreadPoolType() const noexcept { return mThreadPoolType; }

protected:
    /** The pool this job runs on; set only by the derived job's constructor. */
    QRVThreadPoolType mThreadPoolType = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVThreadPoolJobBase)
};
