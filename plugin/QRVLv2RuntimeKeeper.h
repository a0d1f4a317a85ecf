#pragma once

/** Keeps JUCE's runtime of the LV2 plug-in (the plug-in's message thread) alive from the first instance to the end of the process. JUCE's LV2 wrapper holds it
    only while an instance exists, so a host that creates and frees instances one after the other
    (a scan, a session load, JUCE's own LV2 hosting at every prepare) would start and stop it for
    every one. The host's thread that creates the instance, after the wrapper started its message
    thread and before the instance is built; elsewhere (the calling thread is the message thread)
    it keeps nothing. */
void qrvKeepLv2RuntimeAlive();
