/*
 * Shows the rule table as two groups of 27 check boxes, one to retain and one to create, for
 * neighbour counts 0 to 26, with a combo box of preset universes. The boxes are mirrored in
 * boxes_. BoxesToControls and ControlsToBoxes copy between boxes_ and the check boxes; a preset is
 * applied to boxes_ and then shown. OK copies boxes_ into the rule table that the app context
 * shares with the viewer. Execute shows the form and waits in a local event loop until the form
 * hides, so its caller gets the result as if from a blocking call.
 */
#include "ca3d/windows/universes_form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace ca3d {

TaUniversesForm::TaUniversesForm(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    auto* label = new QLabel(
        "Conway's Vyre is : 23/3  ( Location does NOT matter )\n"
        "2 or 3 cell neighbors retain vyre        / 3 neighbors create vyre\n"
        "3D: 345                                          / 5",
        body);
    label->setObjectName("Label1");
    column->addWidget(label);

    auto* groups = new QHBoxLayout();
    const char* titles[2] = {"Retainer 3x3x3= (27 - self = 26)", "Creators 3x3x3= (27 - self = 26)"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGroupBox(titles[g], body);
        box->setObjectName(g == 0 ? "RetainerGroup" : "CreatorsGroup");
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 27; ++k) {
            auto* check = new QCheckBox(QString::number(k), box);
            // Names R0..R26 and C0..C26 let each box be found by object name; r_ and c_ keep the
            // same boxes by count.
            check->setObjectName(QString("%1%2").arg(g == 0 ? 'R' : 'C').arg(k));
            // Three columns: 0-9, 10-19 (19 at the bottom), 20-26.
            grid->addWidget(check, k % 10, k / 10);
            (g == 0 ? r_ : c_)[k] = check;
        }
        groups->addWidget(box);
    }
    column->addLayout(groups);

    comboBox1_ = new QComboBox(body);
    comboBox1_->setObjectName("ComboBox1");
    SetHint(comboBox1_, "Select not edit");
    for (const UniversePreset& preset : UniversePresets)
        comboBox1_->addItem(QString::fromUtf8(preset.Line.data(), qsizetype(preset.Line.size())));
    comboBox1_->setPlaceholderText("Conway's Vyre      | 23/3");
    // Starting with no current item leaves the placeholder showing, so choosing any preset, even
    // the first, emits currentIndexChanged.
    comboBox1_->setCurrentIndex(-1);
    connect(comboBox1_, &QComboBox::currentIndexChanged, this, [this](int index) { ComboBox1Change(index); });
    column->addWidget(comboBox1_);

    auto* buttons = new QHBoxLayout();
    auto* ok = new QPushButton("OK", body);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", body);
    cancel->setObjectName("BitBtn2");
    auto* help = new QPushButton("Help", body);
    help->setObjectName("BitBtn3");
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(help, &QPushButton::clicked, this, [this] { OpenHelp(1856); });
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    column->addLayout(buttons);
    setCentralWidget(body);
    // The check boxes start from boxes_; because the form is kept between uses, later shows start
    // from the last state.
    BoxesToControls();
}

void TaUniversesForm::BoxesToControls()
{
    for (int k = 0; k < 27; ++k) {
        r_[k]->setChecked(boxes_.R[std::size_t(k)]);
        c_[k]->setChecked(boxes_.C[std::size_t(k)]);
    }
}

void TaUniversesForm::ControlsToBoxes()
{
    for (int k = 0; k < 27; ++k) {
        boxes_.R[std::size_t(k)] = r_[k]->isChecked();
        boxes_.C[std::size_t(k)] = c_[k]->isChecked();
    }
}

void TaUniversesForm::ComboBox1Change(int index)
{
    // The preset replaces boxes_ first and the check boxes then follow, so ticks made by hand and
    // not yet copied back are overwritten.
    ApplyPreset(boxes_, index);
    BoxesToControls();
}

void TaUniversesForm::BitBtn1Click()
{
    // The position is stored in the settings as the dialog closes.
    ControlsToBoxes();
    // The table is created here only when no other window has made it; 27 flags a row leave room
    // for a count of 26.
    if (!context_.ruleTable)
        context_.ruleTable = std::make_unique<RuleTable>(27);
    CopyBoxesToTable(boxes_, *context_.ruleTable);
    accepted_ = true;
    // close hides the form; hideEvent then ends Execute's loop, which returns accepted_.
    close();
}

void TaUniversesForm::BitBtn2Click()
{
    accepted_ = false;
    close();
}

bool TaUniversesForm::Execute()
{
    // Reset before showing, so a close by the window frame, which runs neither button's handler,
    // counts as Cancel.
    accepted_ = false;
    setWindowModality(Qt::ApplicationModal);
    ShowForm();
    QEventLoop loop;
    loop_ = &loop;
    // If ShowForm left the form hidden, exec is skipped, because no hideEvent would come to quit
    // the loop.
    if (isVisible())
        loop.exec();
    loop_ = nullptr;
    setWindowModality(Qt::NonModal);
    return accepted_;
}

void TaUniversesForm::hideEvent(QHideEvent* event)
{
    Form::hideEvent(event);
    // loop_ is set only while Execute waits, so hides at any other time end no loop.
    if (loop_)
        loop_->quit();
}

} // namespace ca3d
