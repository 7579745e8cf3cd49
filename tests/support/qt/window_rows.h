#pragma once

// Window tests that need windows to find each other build a small window
// table of their own: a row per window, made with the FormSpec the test chooses
// (no place in the options file unless the test gives one).

#include "app/windows/window_table.h"

#include <string>

namespace testing_support {

template <class T>
app::WindowRow TestRow(std::string name, platform::FormSpec spec)
{
    app::WindowRow row;
    row.name = std::move(name);
    row.caption = spec.caption;
    row.create = [spec](app::AppContext& context, platform::FormSpec) -> platform::Form* {
        return new T(context, spec);
    };
    return row;
}

} // namespace testing_support
