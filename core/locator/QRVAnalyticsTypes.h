#pragma once

/** A session event of the usage analytics. Every value marks activity; only searches, saved
    presets and loaded presets are counted. */
enum class QRVEventType : int
{
    Click = 0,
    Search = 2,
    PresetSaved = 4,
    PresetLoaded = 5,
    SubPresetSaved = 6,
    SubPresetLoaded = 7
};

/** An edit counted by the usage analytics. */
enum class QRVCreationEditType : int
{
    ParameterEdit = 0,
    MacroEdit = 1,
    ModulationConnectionCreated = 2,
    DepthModulationConnectionCreated = 3
};

/** How a usage-session funnel ended; Uninitialized while it runs. */
enum class QRVFunnelCompletion : int
{
    EngagementTimeout = 0,
    ProductExit = 2,
    Uninitialized = 3
};
