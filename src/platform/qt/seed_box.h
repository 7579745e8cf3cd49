#pragma once

// The seed of a window's runs: a box that takes a seed for the next run
// (empty: a new seed from the clock) and a line that shows the seed the last
// run used, selectable so it can be copied into the box to run it again.

#include "platform/random.h"
#include "platform/services.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace platform {

// The seed typed in `text`: nothing for an empty text, a whole number from 0
// to 2^64-1 otherwise; `ok` is false for anything else.
std::optional<uint64_t> ParseSeed(const std::string& text, bool& ok);

class SeedBox : public QWidget {
public:
    // Laid out in a row ("Seed", the box, the last seed) or in a column.
    SeedBox(Services services, Qt::Orientation orientation, QWidget* parent);

    // Before a run: hands a typed seed to `random` for the run's start.
    // False (with a message) when the box holds no seed; the run must not start.
    bool Arm(Random& random);
    // After the run's start: shows the seed it used.
    void Started(const Random& random);

    QLineEdit* Edit() const { return edit_; }
    QString LastSeedText() const;

private:
    Services services_;
    QLineEdit* edit_ = nullptr;
    QLabel* last_ = nullptr;
};

} // namespace platform
