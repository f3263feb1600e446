#pragma once
#include <deque>

// One history of snapshots of one kind of collection: m_nLast + 1 snapshots, oldest first.
template <class Snapshot>
class CUndoHistory
{
public:
    int m_nLast = 0;                    // index of the newest snapshot
    int m_nCurrent = 0;                 // snapshot the live diagram matches
    std::deque<Snapshot> m_snapshots;   // owned
};
