#ifndef DELSPACE_BENCH_CPU_CONTEXT_H
#define DELSPACE_BENCH_CPU_CONTEXT_H

// Adds to the benchmark's context what Google Benchmark leaves out: the CPU's
// model name, family and model, the instruction set extensions that the SIMD
// targets use, and the Highway target that a plain delSpace3 call runs on.
// Where /proc/cpuinfo is missing (not Linux), the CPU fields stay out.
void addCpuContext();

#endif
