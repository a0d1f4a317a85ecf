#pragma once

#include <atomic>

/** Lets one update check or installer download of the whole process run at a time, so that two
    instances never write the same settings, version folder or installer at once, and the second
    one sees what the first recorded (its offer then shows only when the version is new to it).

    Held for the life of the object once enter() succeeded. Pool threads. */
class QRVUpdateCheckGate
{
public:
    QRVUpdateCheckGate() = default;
    ~QRVUpdateCheckGate();

    /** Waits until no other holder is left; false, without holding, when the pool job on this
        thread is asked to stop first. */
    bool enter();

    QRVUpdateCheckGate (const QRVUpdateCheckGate&) = delete;
    QRVUpdateCheckGate& operator= (const QRVUpdateCheckGate&) = delete;

private:
    bool mHeld = false;
    static std::atomic<bool> sTaken;
};
