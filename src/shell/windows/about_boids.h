#pragma once

// " About Vyre": the program's name and version and a few facts the machine
// reports (memory, memory in use, the system's version), with a button that
// shows our own summary of the machine (processor, memory, system, OpenGL).

#include "app/context.h"
#include "platform/qt/form.h"

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// What /proc/meminfo says, in kilobytes.
struct MemoryFacts {
    int64_t totalKb = 0;
    int64_t availableKb = 0;
};
std::optional<MemoryFacts> ReadMemoryFacts(const std::string& meminfoText);
// "16,318,412 KB"
std::string FormatKilobytes(int64_t kb);
// The memory load in percent, as "45 %".
std::string FormatMemoryLoad(const MemoryFacts& facts);
// "6.1" from a kernel release such as "6.1.0-18-amd64".
std::string MajorMinor(const std::string& release);

class TAboutBoids : public platform::Form {
    Q_OBJECT
public:
    TAboutBoids(app::AppContext& context, platform::FormSpec spec);

    void SystemInformationBtnClick();
    // The links: the contents page of `helpFile`'s pages ("Deruz.hlp",
    // "Plumex.hlp") in the default browser, or, where no browser could be
    // started, in the program's help window.
    void OpenPages(const std::string& helpFile);
    // The machine summary the System Information button shows.
    std::string SystemSummary() const;

protected:
    void FormClose() override;

private:
    app::AppContext& context_;
};

} // namespace shell
