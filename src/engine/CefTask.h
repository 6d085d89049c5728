#pragma once

#include <cstdint>
#include <functional>

#include "engine/CefTypes.h"

// Posting work to engine threads. On this engine the UI thread (TID_UI, in the
// browser process) and the render thread (TID_RENDERER, in the render process)
// are the process's GTK/GLib main thread. Posted tasks always run later, from
// the GLib default main context's loop, in posting order; never inline.
// Tasks for the UI thread go to the application's UI loop once it has
// installed one (engine/UiTaskRunner.h).
// Every function here may be called from any thread.

using CefClosure = std::function<void()>;

// True when the calling thread is |thread|.
bool CefCurrentlyOn(CefThreadId thread);

// False (and the task is dropped) when |thread| does not exist in this
// process: TID_FILE and TID_IO never do, TID_UI only in the browser process,
// TID_RENDERER only in the render process.
bool CefPostTask(CefThreadId thread, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId thread, CefRefPtr<CefTask> task, int64_t delay_ms);
bool CefPostTask(CefThreadId thread, CefClosure task);
bool CefPostDelayedTask(CefThreadId thread, CefClosure task, int64_t delay_ms);
