/*
 * Holds the cube of cells as a flat byte vector with two companions of the same size, the previous
 * cells and a mark per cell, and resizes, frees and randomly fills them. RunCycle resets the
 * counters and StopRule, may seed the cube, then has the session call Step repeatedly. Each
 * generation's counts go to the listener and to StopRule, which ends the run once it reports it
 * settled. The free helpers build the status text and parse the limit and delay fields.
 */
#include "ca3d/universe.h"

#include "platform/data_error_sink.h"
#include "platform/number_text.h"
#include "platform/random.h"

#include <algorithm>
#include <cstring>

namespace ca3d {

Universe3D::Universe3D(platform::Random& random) : random_(random) { SetMaxIndex(9); }

void Universe3D::SetMaxIndex(int n)
{
    // An empty cube counts as edge 0, so nothing is copied from it.
    const int oldS = cells_.empty() ? 0 : EdgeLength();
    // A negative n gives an empty cube and maxIndex_ of -1.
    const int newS = n < 0 ? 0 : n + 1;
    const std::size_t total = static_cast<std::size_t>(newS) * newS * newS;
    std::vector<uint8_t> cells(total, 0);
    // Keep the cells whose three indices exist in both sizes.
    const int keep = std::min(oldS, newS);
    // Each memcpy moves one run along the last index; growing from edge 10 to 12 copies 100 runs
    // of 10 bytes, leaving the new cells zero.
    for (int i = 0; i < keep; ++i)
        for (int j = 0; j < keep; ++j)
            std::memcpy(cells.data() + (static_cast<std::size_t>(i) * newS + j) * newS,
                        cells_.data() + (static_cast<std::size_t>(i) * oldS + j) * oldS,
                        static_cast<std::size_t>(keep));
    maxIndex_ = newS - 1;
    cells_ = std::move(cells);
    // Give the old cubes' storage back before taking the new ones: at 512
    // each is 128 MiB, and assigning an empty vector would keep it.
    std::vector<uint8_t>().swap(previous_);
    std::vector<uint8_t>().swap(marks_);
    previous_.assign(total, 0);
    marks_.assign(total, MarkByte(CellMark::Unevaluated));
}

void Universe3D::Release()
{
    // Swapping with empty vectors frees the storage; clear() would keep it.
    std::vector<uint8_t>().swap(cells_);
    std::vector<uint8_t>().swap(previous_);
    std::vector<uint8_t>().swap(marks_);
}

void Universe3D::Allocate()
{
    const int S = EdgeLength() < 0 ? 0 : EdgeLength();
    const std::size_t total = static_cast<std::size_t>(S) * S * S;
    cells_.assign(total, 0);
    previous_.assign(total, 0);
    marks_.assign(total, MarkByte(CellMark::Unevaluated));
}

// Only the current cells are cleared; previous_ and marks_ keep their contents.
void Universe3D::Clear() { std::fill(cells_.begin(), cells_.end(), uint8_t{0}); }

int64_t Universe3D::FillRandomly(int64_t limit)
{
    random_.reseedFromClock();
    Clear();
    if (cells_.empty())
        return 0;
    const int M = MaxIndex();
    int64_t live = 0;
    // Indices run from 1 to MaxIndex-1, so the outer shell stays dead; at MaxIndex 9 that is the
    // inner 8 x 8 x 8. Filling stops once limit live cells are set, and a limit of 0 or less
    // leaves the cube empty.
    for (int i = 1; i < M && live < limit; ++i)
        for (int j = 1; j < M && live < limit; ++j) {
            // The last index is contiguous, so row[k] is the cell (i, j, k).
            uint8_t* row = cells_.data() + Index(i, j, 0);
            for (int k = 1; k < M && live < limit; ++k) {
                const uint8_t v = static_cast<uint8_t>(random_.next(2));
                row[k] = v;
                live += v;
            }
        }
    return live;
}

std::string FormatCycleStatus(int64_t changes, int64_t population, int64_t cycle)
{
    return "Pixel Vyre:  Hamming:" + std::to_string(changes) + " Cells:" + std::to_string(population) + " Cycle # " +
           std::to_string(cycle) + " ";
}

std::optional<int32_t> ReadCellLimit(const std::string& text, platform::DataErrorSink& errors)
{
    const platform::Parsed<int32_t> limit = platform::parseInteger(text);
    if (!limit.ok()) {
        errors.reportDataError(text, limit.errorPosition);
        return std::nullopt;
    }
    return limit.value;
}

int ReadDelay(const std::string& text)
{
    const platform::Parsed<int32_t> delay = platform::parseInteger(text);
    // Text that does not parse, zero and negative values all give a delay of 0.
    return delay.ok() && delay.value > 0 ? delay.value : 0;
}

platform::RunEnd Universe3D::RunCycle(const std::string& name, int64_t cellLimit, CycleListener& listener,
                                      platform::RunSession& session, platform::RunHooks hooks)
{
    session.Resume();
    session.TheLoop().PumpEvents();
    session.ClearStopRequest();

    StopRule.Reset();
    Cycle = 0;
    Changes = 0;
    Population = 0;
    // Only the name "Random" seeds the cube; any other run starts from the current cells with
    // Population 0 until the first generation.
    if (name == "Random")
        Population = FillRandomly(cellLimit);
    listener.CycleStarted(name);

    return session.Loop(
        [&] {
            ++Cycle;
            const StepCounts counts = Step(listener.Rules(), listener.ClassifyCrowded());
            listener.GenerationDone(Cycle, counts);
            // Each generation's change and population counts decide whether the session stops.
            return StopRule.Record(counts.Changes, counts.Population) ? platform::StepVerdict::Settled
                                                                      : platform::StepVerdict::Continue;
        },
        hooks);
}

} // namespace ca3d
