#pragma once

// Faults of the system's calls that the runner meets, made to order: each
// call the runner makes goes through its import pointer, which
// runner_faults.cpp defines in place of the system's import library, and on
// to the system unchanged unless a test asked for a fault. Only the runner's
// tests link this in.

#include <windows.h>

// Until ~FailingRead, of the ReadFile calls from its start the first
// `readsBefore` go through and the next fails with ERROR_ACCESS_DENIED, as a
// read that fails other than at the end of the output; later ones go
// through. Counted, not timed: the runner starts its next read at once after
// each one completes, so a fault armed from another thread would hit that one
// or the one after as the threads happen to run.
struct FailingRead {
    explicit FailingRead(LONG readsBefore);
    ~FailingRead();
    FailingRead(const FailingRead&) = delete;
    FailingRead& operator=(const FailingRead&) = delete;
};

// How TerminateJobObject ends a job's processes until ~SlowJobEnds: the
// first in the job's list at once, the others `lateMs` later, from another
// thread; or, with `lateMs` 0, none at all, as for processes that the
// system cannot end.
struct SlowJobEnds {
    explicit SlowJobEnds(DWORD lateMs);
    ~SlowJobEnds();
    SlowJobEnds(const SlowJobEnds&) = delete;
    SlowJobEnds& operator=(const SlowJobEnds&) = delete;
};

// Until ~GhostInJob, every job counts and lists one process more than it
// holds, the process `ghost` names, which has ended: as under Wine 8 a job
// can go on counting a console host that never ran, for good, while its
// list shows that process gone.
struct GhostInJob {
    explicit GhostInJob(DWORD ghost);
    ~GhostInJob();
    GhostInJob(const GhostInJob&) = delete;
    GhostInJob& operator=(const GhostInJob&) = delete;
};

// Until ~UnendingGrandchildren, TerminateProcess ends only the children of
// this process; any other process it is asked to end goes on, as one that
// the system cannot end.
struct UnendingGrandchildren {
    UnendingGrandchildren();
    ~UnendingGrandchildren();
    UnendingGrandchildren(const UnendingGrandchildren&) = delete;
    UnendingGrandchildren& operator=(const UnendingGrandchildren&) = delete;
};
