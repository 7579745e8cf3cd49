/*
 * Films what a simulation window shows, one picture at a time. A set path_ means armed and a live
 * writer_ means recording. RecordTo checks a path and arms it, and Open starts the writer when a
 * run is going or next begins. Watch wraps a run's hooks so that pictures come at display rate or
 * every N generations, and Close ends the film. The button is always set under a QSignalBlocker,
 * so Toggled never runs again from these changes.
 */
#include "platform/qt/film_recorder.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace platform {

namespace {

// At display rate a film takes at most its own frame rate.
constexpr int64_t FrameIntervalMs = 1000 / film::FramesPerSecond;

} // namespace

FilmRecorder::FilmRecorder(Services& services, std::function<QImage()> picture, std::function<int64_t()> generation,
                           QWidget* parent)
    : QWidget(parent),
      services_(services),
      picture_(std::move(picture)),
      generation_(std::move(generation))
{
    setObjectName("FilmRecorder");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    button_ = new QPushButton("Record", this);
    button_->setObjectName("RecordBtn");
    button_->setCheckable(true);
    button_->setToolTip(
        "Record a film of the run: a name ending .mp4 makes an MP4 film, any other name a folder of "
        "numbered PNG pictures");
    every_ = new QSpinBox(this);
    every_->setObjectName("RecordEveryEdit");
    every_->setRange(0, 1000000);
    every_->setSpecialValueText("display");
    every_->setPrefix("every ");
    every_->setToolTip("A picture at every display, or every N generations");
    state_ = new QLabel(this);
    state_->setObjectName("RecordState");
    row->addWidget(button_);
    row->addWidget(every_);
    row->addWidget(state_, 1);
    connect(button_, &QPushButton::toggled, this, &FilmRecorder::Toggled);
}

FilmRecorder::~FilmRecorder() = default;

void FilmRecorder::Toggled(bool on)
{
    if (!on) {
        StopRecording();
        return;
    }
    if (path_)
        return; // ticked from RecordTo
    FileRequest request;
    request.title = "Record Film As";
    request.filter = "MP4 films (*.mp4)|*.mp4|PNG pictures, in a folder (*)|*";
    const auto path = services_.dialogs.saveFile(request);
    // A cancelled dialog or an unwritable path unticks the button quietly, so StopRecording is not
    // run a second time.
    if (!path || !RecordTo(*path)) {
        const QSignalBlocker quiet(button_);
        button_->setChecked(false);
    }
}

bool FilmRecorder::RecordTo(const std::string& path)
{
    // Any open film is closed first, so a new path never leaves an older writer running.
    StopRecording();
    std::string error;
    if (!film::CanWrite(path, error)) {
        services_.dialogs.show(MessageKind::Error, error);
        const QSignalBlocker quiet(button_);
        button_->setChecked(false);
        return false;
    }
    path_ = path;
    {
        const QSignalBlocker quiet(button_);
        button_->setChecked(true);
    }
    // A run going on is filmed from now; otherwise the next run is.
    if (running_ && !Open())
        return false;
    ShowState();
    return true;
}

bool FilmRecorder::Open()
{
    const QImage picture = picture_();
    std::string error;
    // The film's size is the current picture's, at least 1 by 1 so an empty image gives no zero
    // size.
    writer_ = film::FilmWriter::Open(*path_, {std::max(picture.width(), 1), std::max(picture.height(), 1)}, error);
    if (!writer_) {
        path_.reset();
        const QSignalBlocker quiet(button_);
        button_->setChecked(false);
        ShowState();
        services_.dialogs.show(MessageKind::Error, error);
        return false;
    }
    // The counters restart; lastFrameAt_ far in the past makes the next display-rate picture due
    // at once.
    frames_ = 0;
    lastGeneration_ = -1;
    lastFrameAt_ = -1000000;
    Add();
    return true;
}

void FilmRecorder::Add()
{
    if (!writer_)
        return;
    QImage picture = picture_();
    // ARGB32 shares RGB32's pixel layout; any other format is converted so the bytes match the
    // Rgb32 frame.
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    std::string error;
    const film::Frame frame{picture.constBits(), picture.width(), picture.height(),
                            static_cast<int>(picture.bytesPerLine()), film::PixelFormat::Rgb32};
    if (!writer_->Add(frame, error)) {
        // Keep what was filmed: close it, and say why the film ended early.
        Close(false);
        services_.dialogs.show(MessageKind::Error, error);
        return;
    }
    ++frames_;
    // Without a generation callback the frame count is used as the generation.
    lastGeneration_ = generation_ ? generation_() : frames_;
    lastFrameAt_ = services_.clock.milliseconds();
    ShowState();
}

RunHooks FilmRecorder::Watch(RunHooks hooks)
{
    auto display = std::move(hooks.Display);
    hooks.Display = [this, display] {
        if (display)
            display();
        // At display rate a picture is added only when FrameIntervalMs has passed: displays at 0,
        // 15 and 45 ms film the ones at 0 and 45.
        if (writer_ && every_->value() == 0 && services_.clock.milliseconds() - lastFrameAt_ >= FrameIntervalMs)
            Add();
    };
    auto after = std::move(hooks.AfterGeneration);
    hooks.AfterGeneration = [this, after] {
        if (after)
            after();
        // The every-N case is counted here, after each generation, through FrameMade.
        if (every_->value() > 0)
            FrameMade();
    };
    return hooks;
}

void FilmRecorder::FrameMade()
{
    if (!writer_)
        return;
    const int every = every_->value();
    if (every == 0) {
        if (services_.clock.milliseconds() - lastFrameAt_ >= FrameIntervalMs)
            Add();
        return;
    }
    // With every 10 and the last picture at generation 20, generations 21 to 29 add nothing and 30
    // adds one.
    const int64_t generation = generation_ ? generation_() : lastGeneration_ + 1;
    if (generation - lastGeneration_ >= every)
        Add();
}

void FilmRecorder::RunBegun()
{
    running_ = true;
    if (path_ && !writer_)
        Open();
}

void FilmRecorder::RunEnded()
{
    running_ = false;
    StopRecording();
}

void FilmRecorder::StopRecording() { Close(true); }

void FilmRecorder::Close(bool withLastPicture)
{
    // The film ends on the picture the run ended with.
    if (writer_ && withLastPicture && generation_ && generation_() != lastGeneration_)
        Add();
    if (writer_) {
        std::string error;
        const bool closed = writer_->Close(error);
        // The path is kept even when closing failed, so the window can still name the film.
        lastFilm_ = writer_->Path();
        writer_.reset();
        if (!closed)
            services_.dialogs.show(MessageKind::Error, error);
    }
    // Afterwards the recorder is neither armed nor recording until a new path is chosen.
    path_.reset();
    {
        const QSignalBlocker quiet(button_);
        button_->setChecked(false);
    }
    ShowState();
}

void FilmRecorder::ShowState()
{
    if (writer_)
        state_->setText(QString("%1 frames").arg(frames_));
    else if (path_)
        state_->setText("waits for the run");
    else
        state_->clear();
}

} // namespace platform
