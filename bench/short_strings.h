#ifndef DELSPACE_BENCH_SHORT_STRINGS_H
#define DELSPACE_BENCH_SHORT_STRINGS_H

// Registers the rows ROUTINE/strings/CLASS: ns per string over many short
// strings of one length class, one call each, new strings in every timed batch;
// delSpace3 and delSpaceBuffer also forced onto each SIMD target, as
// ROUTINE.TARGET.
void addShortStringRows();

#endif
