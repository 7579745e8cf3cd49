/*
 * Reads and writes cube files, the raw bytes of a three-dimensional universe, each kind tied to
 * the edge length it was written at. Loading picks the edge length and reads one row before
 * changing anything. It then fills the cleared universe row by row and asks the caller to start a
 * run named after the file. End-of-run saves offer the starting copy and then the final cells
 * through save dialogs, each written atomically.
 */
#include "ca3d/cube_file.h"

#include "ca3d/load_helpers.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"

#include <fstream>

namespace ca3d {

std::string FindCubeExtension(int maxIndex)
{
    for (const CubeKind& kind : CubeKinds)
        if (kind.WrittenAt == maxIndex)
            return kind.Extension + 1;
    return {};
}

LoadResult LoadCubeFile(Universe3D& universe, const std::string& path, const CubeKind& kind)
{
    // A file that cannot be opened leaves the universe alone.
    if (const platform::ReadProblem problem = platform::checkReadableFile(path); problem != platform::ReadProblem::None)
        return load::Unreadable(problem);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return load::Unreadable(platform::ReadProblem::Unreadable);

    // The first row is read before the universe changes: a file that fails
    // at once leaves it as it was.
    const int newMaxIndex = universe.MaxIndex() <= kind.LoadThreshold ? kind.WrittenAt : universe.MaxIndex();
    const int S = newMaxIndex + 1;
    std::vector<char> row(static_cast<std::size_t>(S));
    in.read(row.data(), S);
    if (in.bad())
        return load::Unreadable(platform::ReadProblem::Unreadable);

    LoadResult result;
    if (universe.MaxIndex() <= kind.LoadThreshold)
        load::SelectSize(universe, kind.WrittenAt, result);
    else if (universe.Cells().empty())
        universe.Allocate();
    universe.Clear();
    // Rows of the universe's own edge length, whatever size the file was
    // written at; the bytes of a short last row still count as read.
    std::streamsize got = in.gcount();
    // Row a,b fills cells (a,b,0) onward, and b runs fastest, so with S=4 the fifth row read lands
    // at a=1, b=0.
    for (int a = 0, b = 0; got > 0;) {
        std::copy_n(reinterpret_cast<const uint8_t*>(row.data()), got,
                    universe.Cells().begin() + static_cast<std::ptrdiff_t>(universe.Index(a, b, 0)));
        if (++b == S) {
            b = 0;
            ++a;
        }
        // Stops after S*S rows or once a read came up short; reaching the end of the file is not
        // an error, only a bad stream is.
        if (a == S || !in)
            break;
        in.read(row.data(), S);
        got = in.gcount();
    }
    if (in.bad()) {
        result.Problem = platform::ReadProblem::Unreadable;
        result.Error = UnreadableFileText(result.Problem);
        return result;
    }
    result.StartRun = true;
    result.RunName = load::NameWithoutFolder(path);
    return result;
}

bool WriteCubeFile(const std::string& path, const std::vector<uint8_t>& cube, std::string* error)
{
    return platform::writeFileAtomic(path, std::span<const uint8_t>(cube), error);
}

void OfferEndOfRunSaves(const Universe3D& universe, platform::Dialogs& dialogs, const std::string& patternDir,
                        bool saveStart, bool saveEnd)
{
    const std::string ext = FindCubeExtension(universe.MaxIndex());
    auto offer = [&](const char* proposal, const std::vector<uint8_t>& cube) {
        platform::FileRequest request;
        request.filter = "Vyre files|*." + ext;
        request.folder = patternDir;
        request.name = proposal + ext;
        request.defaultExtension = ext;
        const std::optional<std::string> chosen = dialogs.saveFile(request);
        // A cancelled dialog counts as success, so the end save is still offered.
        if (!chosen || chosen->empty())
            return true;
        std::string error;
        if (!WriteCubeFile(*chosen, cube, &error)) {
            dialogs.show(platform::MessageKind::Error, error);
            return false;
        }
        return true;
    };
    if (saveStart && !offer("RandomVyre.", universe.PreviousCopy()))
        return;
    if (saveEnd)
        offer("NewVyre.", universe.Cells());
}

} // namespace ca3d
