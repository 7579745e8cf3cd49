/*
 * Turns the text typed in the seed box into a seed for the next run and shows afterwards which
 * seed that run used. Arm is called before a run starts: it parses the box with ParseSeed and, if
 * there is a number, passes it to Random::seedNextStart. Started is called after the run has
 * started and reads startSeed back from the same Random.
 */
#include "platform/qt/seed_box.h"

#include "platform/dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <charconv>

namespace platform {

std::optional<uint64_t> ParseSeed(const std::string& text, bool& ok)
{
    ok = true;
    // Empty text still counts as valid (ok stays true) and yields no seed.
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // The end check rejects trailing text: "12a" stops parsing at 'a'. A value above 2^64-1 fails
    // with result_out_of_range.
    ok = error == std::errc() && at == end && text[0] != '-' && text[0] != '+';
    if (!ok)
        return std::nullopt;
    return value;
}

SeedBox::SeedBox(Services services, Qt::Orientation orientation, QWidget* parent) : QWidget(parent), services_(services)
{
    setObjectName("SeedBox");
    auto* layout = orientation == Qt::Horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this))
                                                 : static_cast<QBoxLayout*>(new QVBoxLayout(this));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel("Seed", this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("SeedEdit");
    edit_->setPlaceholderText("clock");
    edit_->setToolTip("The seed of the next run: a whole number; empty takes one from the clock");
    // Wide enough for a seed from the clock (ten digits); longer ones scroll.
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance("4294967295") + 12);
    label->setBuddy(edit_);
    last_ = new QLabel(this);
    last_->setObjectName("LastSeedLabel");
    last_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    last_->setToolTip("The seed of the last run: type it into the box to run it again");
    layout->addWidget(label);
    layout->addWidget(edit_);
    layout->addWidget(last_);
}

bool SeedBox::Arm(Random& random)
{
    // The text is trimmed because from_chars rejects surrounding spaces, so " 42 " would otherwise
    // fail.
    const std::string text = edit_->text().trimmed().toStdString();
    bool ok = true;
    const std::optional<uint64_t> seed = ParseSeed(text, ok);
    if (!ok) {
        services_.dialogs.show(MessageKind::Error, "Seed \"" + text +
                                                       "\" is not a whole number from 0 to 18446744073709551615 "
                                                       "(leave the box empty for a seed from the clock)");
        edit_->setFocus();
        return false;
    }
    // With no seed nothing is passed on, so the next start follows the stream's own rule.
    if (seed)
        random.seedNextStart(*seed);
    return true;
}

void SeedBox::Started(const Random& random)
{
    // A draws stream has no seed to show.
    if (random.fromDraws())
        last_->setText("draws");
    else
        last_->setText(QString::number(random.startSeed()));
}

QString SeedBox::LastSeedText() const { return last_->text(); }

} // namespace platform
