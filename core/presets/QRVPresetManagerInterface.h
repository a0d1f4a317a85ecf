#pragma once

class QRVPresetActions;
class QRVDiskPresetTags;
class QRVDiskPresetFavorites;
class QRVSubPresetActions;
class QRVPresetPacks;
class QRVCurrentPresetInfo;

/** The face of the instance's preset service. Every getter returns a non-owning pointer to an
    object that lives as long as the service and is never replaced. */
class QRVPresetManagerInterface
{
public:
    virtual ~QRVPresetManagerInterface() = default;

    virtual QRVPresetActions* getPresetActions() = 0;
    virtual QRVDiskPresetTags* getPresetTags() = 0;
    virtual QRVDiskPresetFavorites* getPresetFavorites() = 0;
    virtual QRVSubPresetActions* getSubPresetActions() = 0;
    virtual QRVPresetPacks* getPresetPacks() = 0;
    virtual QRVCurrentPresetInfo* getCurrentPresetInfo() = 0;
};
