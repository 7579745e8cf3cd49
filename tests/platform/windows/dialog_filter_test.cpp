#include "platform/qt/qt_services.h"

#include <gtest/gtest.h>

// The filter text a file dialog shows: every pattern once, whether or not the
// description already names it.
TEST(DialogFilter, EachPatternIsShownOnce)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Vyre files|*.llf", "Vyre files (*.llf)"},
        {"Birds (*.brd)|*.brd", "Birds (*.brd)"},
        {"Bitmaps (*.bmp)|*.bmp", "Bitmaps (*.bmp)"},
        {"Bitmaps (*.bmp)|*.bmp|PNG pictures (*.png)|*.png", "Bitmaps (*.bmp);;PNG pictures (*.png)"},
        {"A|*.a|B|*.b", "A (*.a);;B (*.b)"},
        {"Vyre files|*.lmf;*.lrf", "Vyre files (*.lmf *.lrf)"},
        {"Pictures (*.bmp;*.png)|*.bmp;*.png", "Pictures (*.bmp;*.png)"},
        {"Pictures (*.bmp *.png)|*.bmp;*.png", "Pictures (*.bmp *.png)"},
        // A description naming some other pattern still gets its own.
        {"Birds (*.txt)|*.brd", "Birds (*.txt) (*.brd)"},
        {"*.lif", "*.lif"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qtFilter(c.given).toStdString(), c.shown) << c.given;
}
