#pragma once

// Knobs of the generation step's implementation, for tests and benchmarks:
// the fast path (vectorised, plane sums reused along the first axis, split
// across threads) must give exactly what the cell-by-cell path gives, and the
// tests check both against a literal reference.

namespace ca3d::detail {

// 0 = as many threads as the machine has (at most 2 are worth it: the step is
// bound by memory traffic); otherwise that many, also at sizes where the step
// would normally stay on one thread.
void SetStepThreads(int threads);
// false forces the cell-by-cell path everywhere.
void SetFastKernel(bool enabled);
// Whether the fast path can run on this processor.
bool FastKernelAvailable();

} // namespace ca3d::detail
