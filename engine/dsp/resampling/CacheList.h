#pragma once

#include "engine/dsp/resampling/PtrKeeper.h"

namespace resamp
{
    /** Operations on the singly linked, most-recently-used-first lists of the process-wide caches.
        A list is a PtrKeeper head owning its first object, each object owning its `Next`. The
        caller holds the cache's lock. */
    namespace CacheList
    {
        /** Moves the first object that satisfies the predicate to the head and returns it; null
            when none does. */
        template <typename T, typename Predicate>
        T* findAndMoveToHead (PtrKeeper<T>& head, Predicate&& matches)
        {
            T* previous = nullptr;

            for (T* object = head.get(); object != nullptr; previous = object, object = object->Next)
            {
                if (! matches (*object))
                    continue;

                if (previous != nullptr)
                {
                    previous->Next = object->Next;
                    object->Next = head.release();
                    head.reset (object);
                }

                return object;
            }

            return nullptr;
        }

        /** Unlinks the last object and hands it to the caller; null for an empty list. */
        template <typename T>
        T* detachLast (PtrKeeper<T>& head)
        {
            T* previous = nullptr;
            T* object = head.get();

            if (object == nullptr)
                return nullptr;

            while (object->Next != nullptr)
            {
                previous = object;
                object = object->Next;
            }

            if (previous == nullptr)
                head.release();
            else
                previous->Next = nullptr;

            return object;
        }

        /** Puts an unlinked object at the head. */
        template <typename T>
        void pushHead (PtrKeeper<T>& head, T* object)
        {
            object->Next = head.release();
            head.reset (object);
        }

        /** The number of objects in the list. */
        template <typename T>
        int count (const PtrKeeper<T>& head)
        {
            int n = 0;

            for (const T* object = head.get(); object != nullptr; object = object->Next)
                ++n;

            return n;
        }
    }
}
