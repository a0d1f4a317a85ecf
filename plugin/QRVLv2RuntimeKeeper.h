#pragma once

/** Keeps JUCE's runtime of the LV2 plug-in (the plug-in's message thread) alive from the first instance to the end of the process. JUCE's LV2 wrapper holds it
    only while an instance exists, so a host that creates and frees instances one after the other
    (a scan, a session load, JUCE's own LV2 hosting at every prepare) would start and stop it for
    every one. Message thread or the host's thread that creates the instance; call before the
    instance is built. */
void qrvKeepLv2RuntimeAlive();
