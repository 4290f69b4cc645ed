#pragma once

// Holds back the synchronisation runs that the user writes made inside it would start, and
// asks for one run at its end when any was wanted: a loop of units of work (one per record)
// then ends in one run instead of one per record. UI thread; nests.
class SyncBatch
{
public:
    SyncBatch();
    ~SyncBatch();
    SyncBatch(const SyncBatch &) = delete;
    SyncBatch &operator=(const SyncBatch &) = delete;
};
