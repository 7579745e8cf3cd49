#pragma once

#include "app/settings.h"
#include "platform/data_error_sink.h"
#include "platform/dialogs.h"

namespace app {

// The program's data-error sink: shows the three-line "Error in data Number: " box.
class DialogDataErrors final : public platform::DataErrorSink {
public:
    explicit DialogDataErrors(platform::Dialogs& dialogs) : dialogs_(dialogs) {}
    void reportDataError(const std::string& text, int position) override { ShowDataError(dialogs_, text, position); }

private:
    platform::Dialogs& dialogs_;
};

} // namespace app
