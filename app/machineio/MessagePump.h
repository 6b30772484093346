#pragma once
// Waits that keep the GUI thread's events flowing. GUI thread (or any thread with an event loop).

// Delivers every event already queued for the calling thread; returns at once when there is none
// or when the thread has no event dispatcher.
void PumpMessages();

// Delivers what is already queued, then events as they come for at least ms milliseconds; sleeps
// between events instead of spinning. So a wait of 0 ms delivers the queued events once.
// Without an event dispatcher it only sleeps.
void WaitWithPump(unsigned ms);
