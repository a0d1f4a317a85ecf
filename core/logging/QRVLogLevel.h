#pragma once

/** Levels of log lines. A logger writes a line when its level is at least the configured one;
    Focus lines are written only when the configured level is Focus, and then nothing else is.

    Stored as an int in the machine-wide setting "LOG_LEVEL"; a value outside 0..5 prints "INVLD". */
enum class QRVLogLevel : int
{
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Error = 4,
    Focus = 5
};
