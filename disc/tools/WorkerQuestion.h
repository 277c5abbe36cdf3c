#pragma once
// A question that a worker thread (a rip job, a search) must put to the operator: the box is shown
// on the user-interface thread and the worker waits for the answer there, never drawing a widget
// itself. Called on the user-interface thread it simply asks.
#include <functional>

// Runs fnAsk on the thread of the application object and returns its answer. Without an application
// object (a tool without windows) it returns nDefault.
int AskOnUiThread(const std::function<int()>& fnAsk, int nDefault = 0);

// The job's "Do you really want to cancel(Yes/No)?" (Yes/No box); true for Yes.
bool AskJobCancelFromWorker();
