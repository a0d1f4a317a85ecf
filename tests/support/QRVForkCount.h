#pragma once

/** How many times this test program has forked since it started. Every fork of a program that
    calls this is counted: QRVForkCount.cpp defines fork, which counts and then forks as the C
    library does, and a program links that file (from the test support's library) only when it
    calls this. A spawn (posix_spawn) is not a fork and is not counted. */
int qrvForksMade();

/** Whether this process has a child left: one still running, or ended and not yet reaped (a
    zombie). Asking reaps nothing, so that whoever started the child still finds it. */
bool qrvHasChildLeft();
