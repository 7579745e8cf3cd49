#pragma once

// A program context on a temporary folder, with scripted dialogs and a pump
// that lets Qt process events (and, when a test asks, acts after N pumps).

#include "app/context.h"
#include "app/settings.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace ca2d_test {

class WindowFixture : public testing_support::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        fakes.pump.onPump = [this](int calls) {
            QCoreApplication::processEvents();
            if (atPump && calls == atPumpCall) {
                auto act = std::move(atPump);
                atPump = nullptr;
                act();
            }
        };
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        app::SetDefaults(context->options.settings);
        context->options.settings.PatternDir = dir.string() + "/";
    }
    void TearDown() override
    {
        context.reset();
        TempFolderTest::TearDown();
    }
    // Runs `act` once, at the pump call numbered `call` counted from now.
    void AtPump(int call, std::function<void()> act)
    {
        atPumpCall = fakes.pump.calls + call;
        atPump = std::move(act);
    }

    testing_support::FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
    std::function<void()> atPump;
    int atPumpCall = 0;
};

} // namespace ca2d_test
