#pragma once

#include "core/presets/QRVPresetManagerInterface.h"

#include <juce_core/juce_core.h>
#include <memory>

class QRVProcessorInterface;

/** The instance's preset service: owns the favourites and tags read from disk at construction,
    the preset and sub-preset actions, the pack object and the current-preset record. */
class QRVPresetManager : public QRVPresetManagerInterface
{
public:
    /** Reads "Favorites" of the application folder and the tags of every preset file. */
    explicit QRVPresetManager (QRVProcessorInterface* processorInterface);
    /** Destroys the owned objects in reverse order: the current-preset record first. */
    ~QRVPresetManager() override;

    QRVPresetActions* getPresetActions() override;
    QRVDiskPresetTags* getPresetTags() override;
    QRVDiskPresetFavorites* getPresetFavorites() override;
    QRVSubPresetActions* getSubPresetActions() override;
    QRVPresetPacks* getPresetPacks() override;
    QRVCurrentPresetInfo* getCurrentPresetInfo() override;

private:
    QRVProcessorInterface* const mProcessorInterface;
    std::unique_ptr<QRVDiskPresetFavorites> mFavorites;
    std::unique_ptr<QRVDiskPresetTags> mTags;
    std::unique_ptr<QRVPresetActions> mPresetActions;
    std::unique_ptr<QRVSubPresetActions> mSubPresetActions;
    std::unique_ptr<QRVPresetPacks> mPresetPacks;
    std::unique_ptr<QRVCurrentPresetInfo> mCurrentPresetInfo;

    JUCE_DECLARE_NON_COPYABLE (QRVPresetManager)
};
