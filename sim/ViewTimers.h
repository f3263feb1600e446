#pragma once
#include <span>

class CQuillPCView;

// The view's timers: one table of every periodic or deferred activity of the program, by id. The
// view's OnTimer dispatches through it and StartViewTimer takes the period from it; an activity
// that is not built yet has no tick handler and its expiry does nothing.
namespace viewtimers {

enum : int
{
    kSimulationStep = 1, // the simulation step
    kTiming = 2,         // running timer blocks advance
    kFixedTime = 5,      // measuring windows of mode-7 counters
    kConnection = 6,     // clock reads and live refresh of a connected controller
    kHmiKey = 7,         // one-shot: the select key held on the run screen (alternate: online)
    kLongPress = 8,      // the one-second lock notice of the emulated menu
    kLcdBlink = 10,      // LCD cursor blink (alternate: going online on the panel)
    kUpload = 11,        // one-shot: program read
    kDownload = 12,      // one-shot: program write
    kRunRequest = 13,    // one-shot: run request after going online
    kGoOnline = 15,      // one-shot: starts the polls of a new connection
    kPlaceRefusal = 20,  // one-shot: a block tool's press on a block, unless a double click follows
    kBlockPoll = 100,    // block values of the controller
    kStatusPoll = 101,   // controller status (alternate: after the new-project model dialog)
};

struct CTimerEntry
{
    int nId;
    int nPeriod;    // ms
    int nAltPeriod; // ms of the one starter that gives another period (see the id), 0 none
    void (CQuillPCView::*pOnTick)();
};

std::span<const CTimerEntry> Table();
const CTimerEntry *Find(int nId);
// Period of a timer of the table, its alternate one when asked and given; 0 for other ids.
int PeriodOf(int nId, bool bAlternate = false);

// Expiries falling due together run in this order: time advances (2, 5) before the step (1) sees
// it, so a timer switches at the step its preset names.
inline constexpr int kTickOrder[] = {kTiming, kFixedTime, kSimulationStep};

} // namespace viewtimers
