/*
 * Creates the instance's six preset helpers, hands each the same locator, and lends them out as
 * raw pointers while it keeps owning them. Callers must not delete a helper or keep its pointer
 * beyond the manager's life.
 */
#include "core/QRVPresetManager.h"

#include "core/QRVCurrentPresetInfo.h"
#include "core/QRVDiskPresetFavorites.h"
#include "core/QRVDiskPresetTags.h"
#include "core/QRVPresetActions.h"
#include "core/QRVPresetPacks.h"
#include "core/QRVSubPresetActions.h"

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

// Releases the helpers in the reverse of the constructor's list, so the favourites, listed first,
// go last. A getter called during this returns null for the helper being destroyed and for those
// already gone.
QRVPresetManager::~QRVPresetManager()
{
    // Each pointer is cleared before its object goes, so nothing destroyed later finds it half gone.
    mCurrentPresetInfo.reset();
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
