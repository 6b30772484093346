#pragma once
// The baseline every benchmark figure is compared with: one frame of a slot (640 x 480 x 3
// bytes) copied with memcpy, registered as BM_Memcpy921600 in every benchmark program built with
// Baseline.cpp, so each program measures its own baseline in the same run.

// Runs the benchmarks the command line selects (Google Benchmark's flags) and prints, after the
// table, each one's CPU time (the median of repetitions, if any) as a multiple of
// BM_Memcpy921600's. Returns the program's exit status.
int RunBenchmarksWithRatios(int argc, char** argv);
