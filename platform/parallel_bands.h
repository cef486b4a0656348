#pragma once
// Work over many independent rows shared among the processor's cores: each band of rows is
// done by one thread, the calling thread taking the first, and the call returns when all are
// done. The result does not depend on how the rows were shared, as each row is computed alone.

#include <cstddef>
#include <functional>

// Calls work(begin, end) for bands covering [0, count) in order, at most one band per core and
// none smaller than minBand rows (so small jobs stay on the calling thread). An exception
// thrown by any band is raised again here after every band has ended. A thread that cannot be
// started leaves its band to the calling thread.
void RunInBands(size_t count, size_t minBand, const std::function<void(size_t begin, size_t end)>& work);
