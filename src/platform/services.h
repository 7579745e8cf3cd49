#pragma once

#include <string>

namespace platform {

class Pump;
class Random;
class Clock;
class Dialogs;
class DataErrorSink;

// Opens the program's help: context 0 is the contents page.
class Help {
public:
    virtual ~Help() = default;
    // `helpFile` is the name the window uses ("Deruz.hlp"); the help pages
    // for it live in the program folder.
    virtual void showContext(const std::string& helpFile, int context) = 0;
};

// Opens a file with its default program, or starts a program. False when no
// program could be started for it (no desktop viewer, no such program), so a
// caller can say where the file is instead.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool open(const std::string& file, const std::string& parameters, const std::string& folder,
                      int showMode) = 0;
};

// Plays WAV songs. No audio device is a normal case: available() says so and
// play() then does nothing.
class Sound {
public:
    virtual ~Sound() = default;
    virtual bool available() = 0;
    // Plays the file to its end; returns false when it could not be played.
    virtual bool play(const std::string& wavPath) = 0;
};

class Screen {
public:
    virtual ~Screen() = default;
    virtual int colourDepth() = 0;
};

// The services a window reaches the outside through. Production passes the
// Qt-backed ones, tests pass fakes; nothing in here is owned, and every service
// is always there (a window never checks for a missing one).
struct Services {
    Pump& pump;
    Random& random;
    Clock& clock;
    Dialogs& dialogs;
    DataErrorSink& dataErrors;
    Help& help;
    Shell& shell;
    Sound& sound;
    Screen& screen;
};

} // namespace platform
