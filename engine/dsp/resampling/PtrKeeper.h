#pragma once

#include <utility>

namespace resamp
{
    /** Owner of one heap object (or of none), deleting it when the keeper goes: the list heads of
        the process-wide caches, whose lists are deleted when the program unloads. */
    template <typename T>
    class PtrKeeper
    {
    public:
        PtrKeeper() = default;
        explicit PtrKeeper (T* object) noexcept : mObject (object) {}
        ~PtrKeeper() { delete mObject; }

        PtrKeeper (const PtrKeeper&) = delete;
        PtrKeeper& operator= (const PtrKeeper&) = delete;

        /** Takes ownership of a new object, deleting the previous one. */
        void reset (T* object = nullptr)
        {
            T* old = std::exchange (mObject, object);
            delete old;
        }

        /** Gives up ownership without deleting. */
        T* release() noexcept { return std::exchange (mObject, nullptr); }

        T* get() const noexcept { return mObject; }
        T* operator->() const noexcept { return mObject; }
        explicit operator bool() const noexcept { return mObject != nullptr; }

    private:
        T* mObject = nullptr;
    };
}
