#pragma once
#include "platform/NestedLoops.h"

#include <memory>
#include <utility>

// An owning pointer whose deleter is fixed where the object is made, so a header can hold
// objects of classes it only declares (the view's dialogs and panels, built by their subsystems).
template <class T>
struct LateDeleter
{
    void (*destroy)(T *) = nullptr;
    void operator()(T *p) const
    {
        if (destroy)
            destroy(p);
    }
};

template <class T>
using OwnedPtr = std::unique_ptr<T, LateDeleter<T>>;

template <class T, class... Args>
OwnedPtr<T> MakeOwned(Args &&...args)
{
    return OwnedPtr<T>(new T(std::forward<Args>(args)...), LateDeleter<T>{[](T *p) { delete p; }});
}

// Lets go of a window: hidden at once, destroyed once no nested loop is open, since a menu of its
// own (a masked edit's) or a message over it may be running now.
template <class T>
void DropWindow(OwnedPtr<T> &window)
{
    if (!window)
        return;
    window->hide();
    const LateDeleter<T> deleter = window.get_deleter();
    T *p = window.release();
    platform::AfterNestedLoops(p, [p, deleter] { deleter(p); });
}
