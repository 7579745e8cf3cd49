#pragma once

// The Record toggle of a simulation window: a "Record" button and an "every"
// box. Ticking Record asks for a name (one ending .mp4 is an MP4 film, any
// other name a folder of numbered PNG pictures) and checks at once that it
// can be written. The film then takes what the window shows: at display rate
// (at most the film's 25 frames a second, so it plays at the speed the run
// was watched) when the box says "display", or every N generations. A film
// begun while no run is going starts with the next run's first picture.
// Stopping the run (or unticking Record) closes the film with the last
// picture, and the film plays.
//
// The window gives the recorder its picture (brought up to date: what it
// shows) and its generation count, chains the recorder into its run's hooks
// with Watch, and tells it when a run begins and ends.

#include "film/film_writer.h"
#include "platform/run_loop.h"
#include "platform/services.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QSpinBox;

namespace platform {

class FilmRecorder : public QWidget {
    Q_OBJECT
public:
    // `picture` brings the window's picture up to date and returns it;
    // `generation` is the run's generation (or frame) count.
    FilmRecorder(Services& services, std::function<QImage()> picture, std::function<int64_t()> generation,
                 QWidget* parent = nullptr);
    ~FilmRecorder() override;

    // Puts the film into a run's display and generation hooks.
    RunHooks Watch(RunHooks hooks);
    // A run begins: a chosen film opens with the run's first picture.
    void RunBegun();
    // The run is over: the film takes the last picture and closes; Record goes off.
    void RunEnded();
    // A frame made outside a run loop (a frame timer): filmed when due.
    void FrameMade();

    // A film is open and taking pictures.
    bool Recording() const { return writer_ != nullptr; }
    // A name was chosen and the film waits for a run.
    bool Armed() const { return path_.has_value() && !writer_; }
    int64_t Frames() const { return frames_; }
    // The last film closed: its path and frame count (for the window's hint).
    const std::string& LastFilm() const { return lastFilm_; }

    // Starts recording into `path` without asking (what Record does after
    // its dialog); false, with a message shown, when it cannot be written.
    bool RecordTo(const std::string& path);
    // Closes the film now (Record unticked).
    void StopRecording();

    QPushButton* Button() const { return button_; }
    QSpinBox* EveryBox() const { return every_; }

private:
    void Toggled(bool on);
    bool Open();
    void Add();
    void Close(bool withLastPicture);
    void ShowState();

    Services services_; // references to the program's services
    std::function<QImage()> picture_;
    std::function<int64_t()> generation_;
    QPushButton* button_ = nullptr;
    QSpinBox* every_ = nullptr;
    QLabel* state_ = nullptr;
    std::optional<std::string> path_;
    std::unique_ptr<film::FilmWriter> writer_;
    bool running_ = false;
    int64_t frames_ = 0;
    int64_t lastGeneration_ = -1;
    int64_t lastFrameAt_ = -1000000;
    std::string lastFilm_;
};

} // namespace platform
