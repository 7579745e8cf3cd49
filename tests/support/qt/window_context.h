#pragma once

// A fixture for window tests: a fresh program folder of the test's own, fake
// services, and an application context on that folder with the default
// settings. The test owns its windows and closes them in CloseWindows, which
// runs before the context goes.

#include "app/context.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

class WindowContextTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        context = std::make_unique<app::AppContext>(dir.string() + "/", fakes.services());
        app::SetDefaults(context->options.settings);
        context->options.settings.ProgramDir = dir.string() + "/";
    }
    void TearDown() override
    {
        CloseWindows();
        context.reset();
        TempFolderTest::TearDown();
    }
    virtual void CloseWindows() = 0;

    // The child `name` of `in`, which the test expects to be there.
    template <class T>
    static T* Find(const QObject* in, const char* name)
    {
        T* w = in->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    FakeServices fakes;
    std::unique_ptr<app::AppContext> context;
};

} // namespace testing_support
