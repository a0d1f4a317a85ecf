/*
 * Creates the preset objects together with the service and lends them out as plain pointers.
 * Construction includes the disk reads for favourites and tags. The getters only read the owning
 * pointers, which stay set until the destructor clears them one by one.
 */
#include "core/presets/QRVPresetManager.h"

#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVDiskPresetFavorites.h"
#include "core/presets/QRVDiskPresetTags.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetPacks.h"
#include "core/presets/QRVSubPresetActions.h"

// Members are built in the order the header declares them, whatever order is written here. A
// change of that order calls for the same change in the destructor.
QRVPresetManager::QRVPresetManager (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface),
      mFavorites (std::make_unique<QRVDiskPresetFavorites> (processorInterface)),
      mTags (std::make_unique<QRVDiskPresetTags> (processorInterface)),
      mPresetActions (std::make_unique<QRVPresetActions> (processorInterface)),
      mSubPresetActions (std::make_unique<QRVSubPresetActions> (processorInterface)),
      mPresetPacks (std::make_unique<QRVPresetPacks> (processorInterface)),
      mCurrentPresetInfo (std::make_unique<QRVCurrentPresetInfo> (processorInterface))
{
}

QRVPresetManager::~QRVPresetManager()
{
    // Each pointer is cleared before its object goes, so nothing destroyed later finds it half gone.
    mCurrentPresetInfo.reset();
    // reset stores null before it deletes. While the packs go, getPresetPacks and
    // getCurrentPresetInfo therefore return null, and getPresetTags still returns a live object.
    mPresetPacks.reset();
    mSubPresetActions.reset();
    mPresetActions.reset();
    mTags.reset();
    mFavorites.reset();
}

QRVPresetActions* QRVPresetManager::getPresetActions() { return mPresetActions.get(); }
QRVDiskPresetTags* QRVPresetManager::getPresetTags() { return mTags.get(); }
QRVDiskPresetFavorites* QRVPresetManager::getPresetFavorites() { return mFavorites.get(); }
QRVSubPresetActions* QRVPresetManager::getSubPresetActions() { return mSubPresetActions.get(); }
QRVPresetPacks* QRVPresetManager::getPresetPacks() { return mPresetPacks.get(); }
QRVCurrentPresetInfo* QRVPresetManager::getCurrentPresetInfo() { return mCurrentPresetInfo.get(); }
